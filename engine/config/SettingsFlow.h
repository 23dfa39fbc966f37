// The settings dialog's store, apply and leave decisions, and the service removal gesture,
// over the dialog's three sets (preferences, settings as saved, settings being edited).
// What they show or touch outside goes through SettingsFlowOps, so that tests put a
// recording fake in its place; the dialog implements it with its message boxes.
#pragma once
#include "engine/settings/MyConfig.h"
#include "engine/settings/MyOpts.h"

class SettingsFlowOps {
public:
    virtual ~SettingsFlowOps() = default;
    // Message box owned by the dialog: string nStringId of the engine library, formatted
    // with pszArg when given. Returns the button.
    virtual int Box(UINT uFlags, int nStringId, const wchar_t* pszArg) = 0;
    // The same with the system text of dwError after the string (Retry/Cancel boxes).
    virtual int BoxLastError(UINT uFlags, int nStringId, DWORD dwError) = 0;
    // String 18 with the check box "Don't show this message again"; *pbDontShow set when ticked.
    virtual void ShowSaved(int* pbDontShow) = 0;
    // Controls into the edited set.
    virtual void UpdateData() = 0;
    // The number in the field of a number setting (by value name); 0 when the field holds
    // no number that reads as one (blank, or not digits alone).
    virtual int ReadNumberField(const wchar_t* pszSetting, int* pn) = 0;
    // Puts the focus on the field of a number setting and selects its text.
    virtual void FocusSetting(const wchar_t* pszSetting) = 0;
    // Error box of string nStringId formatted with the range's two ends.
    virtual int BoxRange(int nStringId, int nMin, int nMax) = 0;
    virtual int StoreConfig(MyConfig& config) = 0;
    virtual int StoreOpts(MyOpts& opts) = 0;
    virtual int LoadOpts(MyOpts& opts) = 0;
    virtual int CanDoShutdownAction(int nAction) = 0;
    virtual int IsServiceRunning() = 0;
    // Installs and starts the service without messages of its own.
    virtual int InstallServiceQuietly() = 0;
    // The service state could be read and is SERVICE_RUNNING.
    virtual int IsServiceStateRunning() = 0;
    virtual void Pause(DWORD dwMs) = 0;
    virtual void SetWaitCursor(int bOn) = 0;
    virtual void RefreshStatus() = 0;
    // Control 128 to the service: reload the settings.
    virtual void SendServiceReload() = 0;
    // "TessaroMessage" code 302 to the session monitor of this session, when there is one.
    virtual void TellMonitorToReload() = 0;
    // Ctrl and Alt are both held down at this moment.
    virtual int IsCtrlAltDown() = 0;
    // Stops and deletes the service; 0 with the error in *pdwError on failure.
    virtual int StopAndDeleteService(DWORD* pdwError) = 0;
};

struct SettingsModel {
    MyConfig& config;
    MyOpts& optsSaved;
    MyOpts& opts;
};

// Leaving the target or closing with changes: 1 to go on, 0 to stay. Yes saves (staying
// when that fails), No drops the changes, Cancel or a box that could not be shown stays.
int AskApplyChanges(SettingsModel& m, SettingsFlowOps& ops);
// Apply: checks, store and verify, and for this computer the running service and the
// reload of service and monitor. 1 when the settings were applied.
int ApplySettings(SettingsModel& m, SettingsFlowOps& ops);
// Every number field holds a number inside its setting's range; else the first one that
// does not gets the focus and a box that says what it takes, and the result is 0.
int CheckNumberFields(SettingsFlowOps& ops);
// Checks the number fields, then stores preferences and settings and reads the settings
// back. 1 when stored and verified; nothing is stored when a field is refused.
int SaveSettings(SettingsModel& m, SettingsFlowOps& ops);
// Removes the service when Ctrl and Alt are held down, reporting the outcome.
void UninstallIfCtrlAlt(SettingsFlowOps& ops);
