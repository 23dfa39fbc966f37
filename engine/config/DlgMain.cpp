// The settings utility's main dialog: controls and option set, commands, closing, layout
// and status panel; the decisions themselves live in SettingsFlow and StatusPanel.
#include "engine/config/DlgMain.h"
#include "engine/config/BrowseFile.h"
#include "engine/config/ConfigMain.h"
#include "engine/config/DlgAbout.h"
#include "engine/config/DlgCustomMsg.h"
#include "engine/config/DlgWarningDataLoss.h"
#include "engine/config/MainLayout.h"
#include "engine/config/MessageFilter.h"
#include "engine/entry/Roles.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/res/ConfigRes.h"
#include "engine/res/WarningRes.h"
#include "engine/service/host/ServiceControl.h"
#include "engine/service/session/Signals.h"
#include "foundation/CpuUsage.h"
#include "foundation/SystemApi.h"
#include "foundation/WinVersion.h"
#include "toolkit/CompanyMsg.h"
#include "toolkit/HtmlMarkup.h"
#include "toolkit/Msg.h"
#include "toolkit/MsgEx.h"
#include "toolkit/StringId.h"
#include "toolkit/XmlErrorMsg.h"
#include <initializer_list>
#include <shlobj.h>
#include <stdarg.h>
#include <wchar.h>

namespace {

const UINT_PTR kStatusTimerId = 1;
const UINT kStatusTimerMs = 1000;
const wchar_t kPageUtility[] = L"users-guide_configuration-utility.htm";
const wchar_t kPageWelcome[] = L"users-guide_welcome.htm";

// Child controls enabled under policy-managed settings.
const int kPolicyEnabled[] = {IDC_CFG_MANAGE, IDC_CFG_APPLY, IDOK, IDC_CFG_HELP, IDC_CFG_ABOUT, IDC_CFG_EXPORT,
                              IDC_CFG_MSG_LINK, IDC_CFG_MSG_LOCKED_LINK};

void FormatString(wchar_t* pszBuf, int nBuf, int nFmtId, ...)
{
    va_list args;
    va_start(args, nFmtId);
    FormatTextV(pszBuf, nBuf, StringIdArg(-nFmtId), args);
    va_end(args);
}

void SetChildrenEnabled(HWND hDlg, int bEnable)
{
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        EnableWindow(h, bEnable);
        if (GetDlgCtrlID(h) == 0)
            break;
    }
}

// The system text of dwError; a failure that set no error code still says that it failed
// (with dwFallback's text).
void ShowImpExpError(HWND hWnd, DWORD dwError, DWORD dwFallback)
{
    SetLastError(dwError ? dwError : dwFallback);
    MsgLastError(hWnd, MB_ICONERROR, 0);
}

// The file dialogs' own failure codes are not system error codes.
DWORD FileDialogErrorToSystem(DWORD dwDialogError)
{
    if (dwDialogError == FNERR_INVALIDFILENAME)
        return ERROR_INVALID_NAME;
    if (dwDialogError == FNERR_BUFFERTOOSMALL)
        return ERROR_FILENAME_EXCED_RANGE;
    return ERROR_CAN_NOT_COMPLETE;
}

// The edit control of a number setting, or 0.
int NumberFieldId(const wchar_t* pszSetting)
{
    const SettingInfo* pInfo = MyOpts::FindSetting(pszSetting);
    if (!pInfo)
        return 0;
    if (pInfo->pszName == MyOpts::pszIdleTimeout)
        return IDC_CFG_IDLE_TIMEOUT;
    if (pInfo->pszName == MyOpts::pszMsgTimeout)
        return IDC_CFG_MSG_TIMEOUT;
    if (pInfo->pszName == MyOpts::pszPercentCPU)
        return IDC_CFG_PERCENT_CPU;
    if (pInfo->pszName == MyOpts::pszShutdownTimeout)
        return IDC_CFG_SHUTDOWN_TIMEOUT;
    return 0;
}

} // namespace

// Operations behind the decisions.

int DlgMainFlowOps::Box(UINT uFlags, int nStringId, const wchar_t* pszArg)
{
    if (pszArg)
        return MsgFmt(pDlg->hWnd, uFlags, StringIdArg(-nStringId), pszArg);
    return Msg(pDlg->hWnd, uFlags, StringIdArg(-nStringId));
}

int DlgMainFlowOps::BoxLastError(UINT uFlags, int nStringId, DWORD dwError)
{
    SetLastError(dwError);
    return MsgLastError(pDlg->hWnd, uFlags, nStringId);
}

void DlgMainFlowOps::ShowSaved(int* pbDontShow)
{
    int nCheck = 0;
    MsgExFmt(pDlg->hWnd, MB_ICONINFORMATION | MB_OK, &nCheck, StringIdArg(-IDS_CFG_SAVED));
    *pbDontShow = nCheck ? 1 : 0;
}

void DlgMainFlowOps::UpdateData()
{
    pDlg->UpdateData();
}

int DlgMainFlowOps::ReadNumberField(const wchar_t* pszSetting, int* pn)
{
    const int nId = NumberFieldId(pszSetting);
    BOOL bTranslated = FALSE;
    const int n = nId ? static_cast<int>(GetDlgItemInt(pDlg->hWnd, nId, &bTranslated, TRUE)) : 0;
    if (!bTranslated)
        return 0;
    *pn = n;
    return 1;
}

void DlgMainFlowOps::FocusSetting(const wchar_t* pszSetting)
{
    const HWND hField = GetDlgItem(pDlg->hWnd, NumberFieldId(pszSetting));
    if (!hField)
        return;
    SendMessageW(pDlg->hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hField), TRUE);
    SendMessageW(hField, EM_SETSEL, 0, -1);
}

int DlgMainFlowOps::BoxRange(int nStringId, int nMin, int nMax)
{
    return MsgFmt(pDlg->hWnd, MB_ICONERROR, StringIdArg(-nStringId), nMin, nMax);
}

int DlgMainFlowOps::StoreConfig(MyConfig& config)
{
    return config.Store();
}

int DlgMainFlowOps::StoreOpts(MyOpts& opts)
{
    return opts.Store();
}

int DlgMainFlowOps::LoadOpts(MyOpts& opts)
{
    return opts.Load();
}

int DlgMainFlowOps::CanDoShutdownAction(int nAction)
{
    return MyOpts::CanDoShutdownAction(nAction);
}

int DlgMainFlowOps::IsServiceRunning()
{
    return ::IsServiceRunning();
}

int DlgMainFlowOps::InstallServiceQuietly()
{
    return InstallService(pDlg->hWnd, 1);
}

int DlgMainFlowOps::IsServiceStateRunning()
{
    DWORD dwState = 0;
    return QueryServiceState(&dwState) && dwState == SERVICE_RUNNING;
}

void DlgMainFlowOps::Pause(DWORD dwMs)
{
    Sleep(dwMs);
}

void DlgMainFlowOps::SetWaitCursor(int bOn)
{
    if (bOn)
        hCursorBefore = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    else
        SetCursor(hCursorBefore ? hCursorBefore : LoadCursorW(nullptr, IDC_ARROW));
}

void DlgMainFlowOps::RefreshStatus()
{
    pDlg->RefreshStatus();
}

void DlgMainFlowOps::SendServiceReload()
{
    SendServiceControl(128);
}

void DlgMainFlowOps::TellMonitorToReload()
{
    SendToMonitorWindows(KVMSG_MONITOR_RELOAD, 0);
}

int DlgMainFlowOps::IsCtrlAltDown()
{
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) < 0;
}

int DlgMainFlowOps::StopAndDeleteService(DWORD* pdwError)
{
    SetLastError(ERROR_SUCCESS);
    const int bDone = ::StopAndDeleteService();
    *pdwError = bDone ? ERROR_SUCCESS : GetLastError();
    return bDone;
}

void DlgMainTargetOps::UpdateData()
{
    pDlg->UpdateData();
}

int DlgMainTargetOps::AskApplyChanges()
{
    return pDlg->AskApplyChanges();
}

void DlgMainTargetOps::LoadOpts(MyOpts& opts)
{
    opts.Load();
}

void DlgMainTargetOps::ShowGPOLoadFailed(HRESULT hr)
{
    if (hr)
        MsgHRESULT(pDlg->hWnd, hr, MB_ICONERROR, -IDS_CFG_GPO_LOAD_FAILED);
    else
        Msg(pDlg->hWnd, MB_ICONERROR, StringIdArg(-IDS_CFG_GPO_LOAD_FAILED));
}

void DlgMainTargetOps::UpdateControls()
{
    pDlg->UpdateControls();
}

void DlgMainTargetOps::RefreshStatus()
{
    pDlg->RefreshStatus();
}

// The dialog.

DlgMain::DlgMain() : CSDlgMain(-101), status(GetTickCount())
{
    config.Load();
    if (config.szGPOPath[0]) {
        wcscpy(optsSaved.szGPOPath, config.szGPOPath);
        optsSaved.Load();
        if (!optsSaved.szGPOName[0]) {
            config.szGPOPath[0] = 0;
            optsSaved.szGPOPath[0] = 0;
            optsSaved.Load();
        }
    } else {
        optsSaved.Load();
    }
    wInstance = kDlgMainInstance;
    DWORD cch = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(szComputerName, &cch))
        szComputerName[0] = 0;
    LoadStringById(-IDS_WARNING_TEXT, strDefaultMsg, kCustomMsgChars);
    LoadStringById(-IDS_WARNING_TEXT_LOCKED, strDefaultMsgLocked, kCustomMsgChars);
}

DlgMain::~DlgMain()
{
    SetSharedDlgMainWnd(nullptr);
}

LRESULT DlgMain::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Activity reports come from the session's monitor; any program of the session can
    // send one, and it only sets which of four texts shows next.
    if (uMsg == GetMyCompanyMsg() && wParam == KVMSG_ACTIVITY)
        status.OnActivity(lParam, GetTickCount());
    else if (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        bClosingBySystem = 1;
    else if (uMsg == WM_TIMER)
        RefreshStatus();
    else if (uMsg == WM_DESTROY)
        KillTimer(hWnd, kStatusTimerId);
    return CSDlgMain::OnWndMessage(uMsg, wParam, lParam);
}

int DlgMain::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    opts.CopyFrom(&optsSaved);
    opts.CopyGPOFrom(&optsSaved);

    htmlTarget.Init(this, IDC_CFG_TARGET);
    comboConfigured.Init(this, IDC_CFG_CONFIGURED);
    const int configuredIds[] = {IDS_CFG_NOT_CONFIGURED, IDS_CFG_ENABLED, IDS_CFG_DISABLED};
    for (int i = 0; i < 3; ++i) {
        wchar_t sz[64];
        LoadStringById(-configuredIds[i], sz, 64);
        comboConfigured.AddItem(sz, i);
    }
    MoveCtrlToSlot(IDC_CFG_CONFIGURED, IDC_CFG_ENABLE);
    listInclude.Init(this, IDC_CFG_INCLUDE);
    listExclude.Init(this, IDC_CFG_EXCLUDE);
    htmlMsg.Init(this, IDC_CFG_MSG_LINK);
    htmlMsg.SetHTMLText(-IDS_CFG_MSG_LINK, nullptr);
    htmlMsgLocked.Init(this, IDC_CFG_MSG_LOCKED_LINK);
    htmlMsgLocked.SetHTMLText(-IDS_CFG_MSG_LOCKED_LINK, nullptr);
    SetSpinRange(IDC_CFG_IDLE_TIMEOUT_SPIN, 1, 9999);
    SetSpinRange(IDC_CFG_MSG_TIMEOUT_SPIN, 1, 9999);
    SetSpinRange(IDC_CFG_PERCENT_CPU_SPIN, 1, 100);
    comboAction.Init(this, IDC_CFG_SHUTDOWN_ACTION);
    for (int nAction : {MyOpts::ActionSleep, MyOpts::ActionHibernate, MyOpts::ActionShutdown})
        comboAction.AddItem(MyOpts::GetShutdownActionText(nAction), nAction);
    SetSpinRange(IDC_CFG_SHUTDOWN_TIMEOUT_SPIN, 1, 9999);
    htmlStatus1.Init(this, IDC_CFG_STATUS_LINE1);
    htmlStatus2.Init(this, IDC_CFG_STATUS_LINE2);

    EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, &config.wpDlgMain);
    const int nResult = CSDlgMain::OnInitDialog(wParam, lParam);
    RefreshStatus();
    SetTimer(hWnd, kStatusTimerId, kStatusTimerMs, nullptr);
    AllowActivityReports(hWnd);
    SetSharedDlgMainWnd(hWnd);
    return nResult;
}

int DlgMain::UpdateControls()
{
    wchar_t szName[MyOpts::nPathChars * 6];
    wchar_t szLabel[MyOpts::nPathChars * 7];
    const int bGPO = IsTargetGPO();
    HtmlEscape(bGPO ? opts.szGPOName : szComputerName, szName, sizeof(szName) / sizeof(szName[0]));
    FormatString(szLabel, sizeof(szLabel) / sizeof(szLabel[0]), bGPO ? IDS_CFG_TARGET_GPO : IDS_CFG_TARGET_COMPUTER,
                 szName);
    htmlTarget.SetHTMLText(szLabel);
    TurnDlgItem(IDC_CFG_CONFIGURED, bGPO);
    TurnDlgItem(IDC_CFG_ENABLE, !bGPO);
    if (bGPO)
        comboConfigured.SetCurSel(opts.nConfigured);
    else
        CheckDlgButton(IDC_CFG_ENABLE, opts.bEnable ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_CFG_IDLE_TIMEOUT, static_cast<UINT>(opts.nIdleTimeout), 1);
    SetDlgItemInt(IDC_CFG_MSG_TIMEOUT, static_cast<UINT>(opts.nMsgTimeout), 1);
    CheckDlgButton(IDC_CFG_FULL_SCREEN, opts.bFullScreen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CFG_MONITOR_KB, opts.bMonitorKB ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CFG_MONITOR_MOUSE, opts.bMonitorMouse ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CFG_MONITOR_CPU, opts.bMonitorCPU ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_CFG_PERCENT_CPU, static_cast<UINT>(opts.nPercentCPU), 1);
    LoadListBox(listInclude, opts.listInclude);
    LoadListBox(listExclude, opts.listExclude);
    CheckDlgButton(IDC_CFG_SHUTDOWN, opts.bShutdown ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_CFG_SHUTDOWN_TIMEOUT, static_cast<UINT>(opts.nShutdownTimeout), 1);
    const int nAction = comboAction.FindItem(opts.nShutdownAction);
    comboAction.SetCurSel(nAction);
    UpdateEnabledState();
    return 1;
}

int DlgMain::UpdateData()
{
    if (IsTargetGPO()) {
        opts.nConfigured = comboConfigured.GetCurSel();
        opts.bEnable = opts.nConfigured == 1;
    } else {
        opts.bEnable = IsDlgButtonChecked(IDC_CFG_ENABLE) ? 1 : 0;
    }
    opts.nIdleTimeout = static_cast<int>(GetDlgItemInt(IDC_CFG_IDLE_TIMEOUT, nullptr, 1));
    opts.nMsgTimeout = static_cast<int>(GetDlgItemInt(IDC_CFG_MSG_TIMEOUT, nullptr, 1));
    opts.bFullScreen = IsDlgButtonChecked(IDC_CFG_FULL_SCREEN) ? 1 : 0;
    opts.bMonitorKB = IsDlgButtonChecked(IDC_CFG_MONITOR_KB) ? 1 : 0;
    opts.bMonitorMouse = IsDlgButtonChecked(IDC_CFG_MONITOR_MOUSE) ? 1 : 0;
    opts.bMonitorCPU = IsDlgButtonChecked(IDC_CFG_MONITOR_CPU) ? 1 : 0;
    opts.nPercentCPU = static_cast<int>(GetDlgItemInt(IDC_CFG_PERCENT_CPU, nullptr, 1));
    StoreListBox(listInclude, opts.listInclude);
    StoreListBox(listExclude, opts.listExclude);
    opts.bShutdown = IsDlgButtonChecked(IDC_CFG_SHUTDOWN) ? 1 : 0;
    opts.nShutdownTimeout = static_cast<int>(GetDlgItemInt(IDC_CFG_SHUTDOWN_TIMEOUT, nullptr, 1));
    opts.nShutdownAction = static_cast<int>(comboAction.GetSelectedItem());
    bDataStored = 1;
    return 1;
}

void DlgMain::UpdateEnabledState()
{
    if (!opts.bPolicy)
        SetChildrenEnabled(hWnd, 1);
    const int bShutdown = IsDlgButtonChecked(IDC_CFG_SHUTDOWN);
    for (int nId : {IDC_CFG_SHUTDOWN_TIMEOUT, IDC_CFG_SHUTDOWN_TIMEOUT_SPIN, IDC_CFG_SHUTDOWN_TEXT2,
                    IDC_CFG_SHUTDOWN_TEXT1, IDC_CFG_SHUTDOWN_ACTION})
        EnableDlgItem(nId, bShutdown);
    const int bCpu = IsDlgButtonChecked(IDC_CFG_MONITOR_CPU);
    for (int nId : {IDC_CFG_PERCENT_CPU, IDC_CFG_PERCENT_CPU_SPIN, IDC_CFG_PERCENT_CPU_UNIT})
        EnableDlgItem(nId, bCpu);
    EnableDlgItem(IDC_CFG_MANAGE, 1);
    if (opts.bPolicy) {
        SetChildrenEnabled(hWnd, 0);
        for (int nId : kPolicyEnabled)
            EnableDlgItem(nId, 1);
    }
}

void DlgMain::OnButtonClicked(int nId)
{
    switch (nId) {
    case IDC_CFG_ENABLE:
        if (IsDlgButtonChecked(IDC_CFG_ENABLE) && !config.IsOn(MyConfig::OPTF_WARNING_ACCEPTED)) {
            if (ConfirmDataLossWarning(hWnd))
                config.Set(MyConfig::OPTF_WARNING_ACCEPTED, 1);
            else
                CheckDlgButton(IDC_CFG_ENABLE, BST_UNCHECKED);
        }
        break;
    case IDC_CFG_HELP:
        OnHelp(nullptr);
        break;
    case IDC_CFG_RESTORE_DEFAULTS:
        if (Msg(hWnd, MB_ICONEXCLAMATION | MB_YESNO, StringIdArg(-IDS_CFG_RESTORE_DEFAULTS)) == IDYES) {
            opts.Reset();
            config.RestoreHiddenMsg();
            UpdateControls();
        }
        break;
    case IDC_CFG_MSG_LINK:
        EditCustomMsg(hWnd, opts.szMsgText, strDefaultMsg, opts.bPolicy);
        break;
    case IDC_CFG_MSG_LOCKED_LINK:
        EditCustomMsg(hWnd, opts.szMsgTextLocked, strDefaultMsgLocked, opts.bPolicy);
        break;
    case IDC_CFG_STATUS_LINE1:
        StartService();
        break;
    case IDC_CFG_IMPORT:
        ImportSettings();
        break;
    case IDC_CFG_EXPORT:
        ExportSettings();
        break;
    case IDC_CFG_ABOUT:
        OnAbout();
        break;
    case IDC_CFG_APPLY:
        ApplySettings();
        RefreshStatus();
        break;
    case IDC_CFG_SHUTDOWN:
        if (IsDlgButtonChecked(IDC_CFG_SHUTDOWN) && !WinVista()) {
            Msg(hWnd, MB_ICONINFORMATION, StringIdArg(-IDS_CFG_NEEDS_VISTA));
            CheckDlgButton(IDC_CFG_SHUTDOWN, BST_UNCHECKED);
        }
        UpdateEnabledState();
        break;
    case IDC_CFG_MONITOR_CPU:
        UpdateEnabledState();
        break;
    default:
        // The target menu and switches and the two lists' "+" and "-".
        targets.OnCommand(hWnd, Model(), nId);
        break;
    }
}

const wchar_t* DlgMain::GetHtmlPage(int nDialogId)
{
    return (nDialogId == IDD_CFG_MAIN || nDialogId == 0) ? kPageUtility : kPageWelcome;
}

int DlgMain::OnAbout()
{
    return ShowAboutBox(hWnd);
}

int DlgMain::ChooseImpExpFile(int bSave, wchar_t* pszPath)
{
    wchar_t szDocuments[MAX_PATH] = L"";
    if (!config.szImpExpPath[0] &&
        FAILED(SystemApi::SHGetFolderPathW(hWnd, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, szDocuments)))
        szDocuments[0] = 0;
    GetImpExpStartPath(config.szImpExpPath, szDocuments, pszPath);
    wchar_t szTitle[64];
    LoadStringById(-(bSave ? IDS_CFG_EXPORT_TITLE : IDS_CFG_IMPORT_TITLE), szTitle, 64);
    DWORD dwError = 0;
    const int nResult = BrowseForFile(hWnd, bSave, szTitle, pszPath, &dwError);
    if (nResult == BrowseFailed)
        ShowImpExpError(hWnd, FileDialogErrorToSystem(dwError), 0);
    return nResult == BrowseChosen;
}

void DlgMain::ExportSettings()
{
    UpdateData();
    wchar_t szPath[MAX_PATH];
    if (!ChooseImpExpFile(1, szPath))
        return;
    if (!opts.Export(hWnd, szPath)) {
        ShowImpExpError(hWnd, GetLastError(), ERROR_WRITE_FAULT);
        return;
    }
    wcscpy(config.szImpExpPath, szPath);
}

void DlgMain::ImportSettings()
{
    // Policy-managed settings are not replaced, whoever sends the command.
    if (opts.bPolicy)
        return;
    wchar_t szPath[MAX_PATH];
    if (!ChooseImpExpFile(0, szPath))
        return;
    MyOpts::RefusedValue refused;
    if (!opts.Import(hWnd, szPath, &refused)) {
        if (refused.pInfo)
            MsgFmt(hWnd, MB_ICONERROR, StringIdArg(-IDS_CFG_IMPORT_REFUSED), refused.pInfo->pszName, refused.szHeld,
                   refused.pInfo->nMin, refused.pInfo->nMax);
        else if (refused.parse.nStringId)
            MsgXmlParseError(hWnd, refused.parse);
        else
            ShowImpExpError(hWnd, GetLastError(), ERROR_INVALID_DATA);
        return;
    }
    wcscpy(config.szImpExpPath, szPath);
    UpdateControls();
}

void DlgMain::OnResize(int dx, int dy)
{
    CtrlMove moves[kMainResizeMoves];
    const int n = GetMainResizeMoves(dx, dy, moves);
    for (int i = 0; i < n; ++i)
        MoveResizeCtrl(moves[i].nId, moves[i].dx, moves[i].dy, moves[i].dw, moves[i].dh, 1);
}

int DlgMain::OnOK()
{
    if (!opts.bPolicy) {
        if (!ApplySettings())
            return 1;
        UninstallIfCtrlAlt();
    }
    if (!bDataStored)
        UpdateData();
    CloseDialog(IDOK, 1);
    return 1;
}

int DlgMain::OnCancel()
{
    // Esc and the Cancel command do not close the dialog: only OK or the close command.
    if (!bClosingBySystem)
        return 1;
    bClosingBySystem = 0;
    UpdateData();
    if (!AskApplyChanges())
        return 1;
    config.Store();
    UninstallIfCtrlAlt();
    CloseDialog(IDCANCEL, 0);
    return 1;
}

int DlgMain::AskApplyChanges()
{
    SettingsModel m = Model();
    return ::AskApplyChanges(m, flowOps);
}

int DlgMain::ApplySettings()
{
    SettingsModel m = Model();
    return ::ApplySettings(m, flowOps);
}

int DlgMain::SaveSettings()
{
    SettingsModel m = Model();
    return ::SaveSettings(m, flowOps);
}

void DlgMain::UninstallIfCtrlAlt()
{
    ::UninstallIfCtrlAlt(flowOps);
}

void DlgMain::StartService()
{
    DWORD dwState = 0;
    if (!QueryServiceState(&dwState) || dwState != SERVICE_RUNNING)
        InstallService(hWnd, 0);
    RefreshStatus();
}

void DlgMain::RefreshStatus()
{
    StatusFacts facts;
    wchar_t szPath[MyConfig::nPathChars * 6] = L"";
    if (IsTargetGPO()) {
        HtmlEscape(config.szGPOPath, szPath, sizeof(szPath) / sizeof(szPath[0]));
        facts.pszGPOPath = szPath;
    }
    DWORD dwState = 0;
    facts.bServiceRunning = QueryServiceState(&dwState) && dwState == SERVICE_RUNNING;
    facts.bMonitoringEnded = facts.bServiceRunning && IsServiceMonitoringEnded();
    facts.bEnable = opts.bEnable;
    facts.bPolicy = opts.bPolicy;
    facts.bCpuChecked = IsDlgButtonChecked(IDC_CFG_MONITOR_CPU);
    if (facts.bCpuChecked)
        facts.nCpuLoad = static_cast<int>(GetOwnSessionCpuUsage());
    facts.bMonitorWindow = FindWindowW(kMonitorWndClass, nullptr) != nullptr;
    facts.dwNow = GetTickCount();
    status.Refresh(facts);
    htmlStatus1.SetHTMLText(status.szLine1);
    htmlStatus2.SetHTMLText(status.szLine2);
}

int RunDlgMain(const wchar_t*)
{
    DlgMain dlg;
    dlg.Modal(-IDD_CFG_MAIN, nullptr, nullptr);
    return 0;
}
