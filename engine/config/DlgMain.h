// DlgMain: the settings utility's main dialog (template 102) for this computer or a Group
// Policy Object: edits the option set, applies it, and shows the status panel.
#pragma once
#include "engine/config/CustomMsgText.h"
#include "engine/config/DlgMainTargets.h"
#include "engine/config/SettingsFlow.h"
#include "engine/config/StatusPanel.h"
#include "engine/config/Targets.h"
#include "engine/settings/MyConfig.h"
#include "engine/settings/MyOpts.h"
#include "toolkit/CSComboBase.h"
#include "toolkit/CSDlgMain.h"
#include "toolkit/CSListBox.h"
#include "toolkit/CSStaticHTML.h"

class DlgMain;

// The dialog's side of the store and apply decisions: its message boxes, its controls and
// the service and monitor calls.
class DlgMainFlowOps : public SettingsFlowOps {
public:
    explicit DlgMainFlowOps(DlgMain* pDialog) : pDlg(pDialog) {}
    int Box(UINT uFlags, int nStringId, const wchar_t* pszArg) override;
    int BoxLastError(UINT uFlags, int nStringId, DWORD dwError) override;
    void ShowSaved(int* pbDontShow) override;
    void UpdateData() override;
    int ReadNumberField(const wchar_t* pszSetting, int* pn) override;
    void FocusSetting(const wchar_t* pszSetting) override;
    int BoxRange(int nStringId, int nMin, int nMax) override;
    int StoreConfig(MyConfig& config) override;
    int StoreOpts(MyOpts& opts) override;
    int LoadOpts(MyOpts& opts) override;
    int CanDoShutdownAction(int nAction) override;
    int IsServiceRunning() override;
    int InstallServiceQuietly() override;
    int IsServiceStateRunning() override;
    void Pause(DWORD dwMs) override;
    void SetWaitCursor(int bOn) override;
    void RefreshStatus() override;
    void SendServiceReload() override;
    void TellMonitorToReload() override;
    int IsCtrlAltDown() override;
    int StopAndDeleteService(DWORD* pdwError) override;

private:
    DlgMain* pDlg;
    HCURSOR hCursorBefore = nullptr;
};

// The dialog's side of the target switches: its controls, its question and its message box.
class DlgMainTargetOps : public TargetOps {
public:
    explicit DlgMainTargetOps(DlgMain* pDialog) : pDlg(pDialog) {}
    void UpdateData() override;
    int AskApplyChanges() override;
    void LoadOpts(MyOpts& opts) override;
    void ShowGPOLoadFailed(HRESULT hr) override;
    void UpdateControls() override;
    void RefreshStatus() override;

private:
    DlgMain* pDlg;
};

class DlgMain : public CSDlgMain {
public:
    wchar_t szComputerName[MAX_COMPUTERNAME_LENGTH + 1] = {};
    MyConfig config;
    MyOpts optsSaved;
    MyOpts opts;
    CSStaticHTML htmlTarget;
    CSListBox listInclude;
    CSListBox listExclude;
    CSComboList comboConfigured;
    CSComboList comboAction;
    CSStaticHTML htmlMsg;
    CSStaticHTML htmlMsgLocked;
    CSStaticHTML htmlStatus1;
    CSStaticHTML htmlStatus2;
    StatusPanel status;
    wchar_t strDefaultMsg[kCustomMsgChars] = {};
    wchar_t strDefaultMsgLocked[kCustomMsgChars] = {};
    int bClosingBySystem = 0;

    // Loads the preferences and the settings of the target they name.
    DlgMain();
    ~DlgMain() override;

    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int UpdateControls() override;
    int UpdateData() override;
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    int OnOK() override;
    int OnCancel() override;
    void OnButtonClicked(int nId) override;
    const wchar_t* GetHtmlPage(int nDialogId) override;
    void OnResize(int dx, int dy) override;
    int OnAbout() override;

    int AskApplyChanges();
    int ApplySettings();
    int SaveSettings();
    void UpdateEnabledState();
    void RefreshStatus();
    void UninstallIfCtrlAlt();

private:
    friend class DlgMainFlowOps;
    DlgMainFlowOps flowOps{this};
    DlgMainTargetOps targetOps{this};
    // The target menu, the target switches and the "+" and "-" of the two lists.
    DlgMainTargets targets{targetOps, listInclude, listExclude, szComputerName};
    SettingsModel Model() { return SettingsModel{config, optsSaved, opts}; }
    int IsTargetGPO() const { return config.IsGPO(); }
    void StartService();
    // Export and Import through the file dialogs; the path is remembered on success.
    void ExportSettings();
    void ImportSettings();
    int ChooseImpExpFile(int bSave, wchar_t* pszPath);
};

// Runs the main dialog modally with no owner; the utility's result (0).
int RunDlgMain(const wchar_t* pszCmdLine);
