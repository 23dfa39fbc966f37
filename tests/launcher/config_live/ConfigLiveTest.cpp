// The real settings utility against the real service and the real session monitor of the
// test prefix, driven by window messages from this process: Apply reaches the service and the
// monitor, a key the utility may not write gives the save error, the status panel follows the
// service and the monitor's reports of real input, its link installs the service, and Ctrl+Alt
// with OK removes it.
#include <windows.h>
#include <sddl.h>
#include <wtsapi32.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "HostProcess.h"
#include "RealServiceRig.h"
#include "ServicesLog.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/res/ConfigRes.h"
#include "engine/res/EventMessages.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyConfig.h"
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/standins/wtsapi32/WtsScript.h"
#include "toolkit/MsgExRes.h"

namespace {

const wchar_t kSaved[] = L"The settings have been saved successfully.";
const wchar_t kSaveFailed[] = L"An error occurred while saving the settings.";
const wchar_t kUnloaded[] = L"The Kelvane service has unloaded.";
const wchar_t kNotRunning[] = L"The Kelvane service is <red>NOT running</red>. <a>Start the service...</a>";
const wchar_t kNotEnabled[] =
    L"Kelvane is <red>NOT enabled</red>. Check the <b>Enable Kelvane</b> box and press <b>Apply</b>.";
const wchar_t kMonitoring[] = L"Monitoring this computer.";
const wchar_t kMouse[] = L"Activity detected: Mouse.";
const wchar_t kKeyboard[] = L"Activity detected: Keyboard.";

const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Tessaro\\Kelvane";

const wchar_t* UtilityName() { return sizeof(void*) == 8 ? L"Kelvane64.EXE" : L"Kelvane32.EXE"; }

// The product key's settings and preferences, written and read as the utility does.
struct ProductApp {
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    ProductApp()
    {
        app.SetAppRootKey(kProductRootKey);
        ProductInfo::EnterApp(&app);
    }
    ~ProductApp() { ProductInfo::LeaveApp(&app); }
};

bool WriteSettings(const std::function<void(MyOpts&)>& edit)
{
    ProductApp product;
    MyOpts opts;
    opts.Reset();
    opts.listInclude.RemoveAll();
    opts.listExclude.RemoveAll();  // Wine puts every account in Administrators
    edit(opts);
    return opts.WritePolicy() != 0;
}

void LoadSettings(MyOpts& opts)
{
    ProductApp product;
    opts.Load();
}

void LoadConfig(MyConfig& config)
{
    ProductApp product;
    config.Load();
}

std::wstring Joined(const StrList& list)
{
    std::wstring s;
    for (const CSListNode* p = list.GetHead(); p; p = p->pNext)
        s += std::wstring(s.empty() ? L"" : L"|") + StrList::GetStr(p);
    return s;
}

std::wstring WindowText(HWND hWnd)
{
    wchar_t sz[1024] = L"";
    DWORD_PTR nResult = 0;
    if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(sz), SMTO_ABORTIFHUNG, 5000, &nResult))
        return L"<no answer>";
    return sz;
}

// Presses a button of another process's window: posted, since the handler may run a box.
void Press(HWND hDlg, int nId)
{
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nId)));
}

void Send(HWND hDlg, int nId, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR nResult = 0;
    SendMessageTimeoutW(GetDlgItem(hDlg, nId), uMsg, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &nResult);
}

void SetCheck(HWND hDlg, int nId, bool bOn) { Send(hDlg, nId, BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0); }
void SetText(HWND hDlg, int nId, const wchar_t* psz) { Send(hDlg, nId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(psz)); }

struct FindCtx {
    DWORD dwPid;
    HWND hExcept;
    int nItem;
    HWND hFound;
};

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"";
    GetClassNameW(hWnd, szClass, 32);
    if (dwPid != pCtx->dwPid || hWnd == pCtx->hExcept || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd) ||
        (pCtx->nItem && !GetDlgItem(hWnd, pCtx->nItem)))
        return TRUE;
    pCtx->hFound = hWnd;
    return FALSE;
}

// A visible dialog of the process with control nItem (0: any), other than hExcept.
HWND WaitForDialog(DWORD dwPid, HWND hExcept, int nItem, DWORD dwMs)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        FindCtx ctx = {dwPid, hExcept, nItem, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&ctx));
        if (ctx.hFound || GetTickCount() - dwStart > dwMs)
            return ctx.hFound;
        Sleep(50);
    }
}

bool WaitGone(HWND hWnd)
{
    for (int i = 0; i < 200 && IsWindow(hWnd); ++i)
        Sleep(50);
    return !IsWindow(hWnd);
}

// The text of a message box: the extended box's text control or the standard box's static.
std::wstring BoxText(HWND hBox)
{
    HWND hText = GetDlgItem(hBox, IDC_MSGEX_TEXT);
    return WindowText(hText ? hText : GetDlgItem(hBox, 0xFFFF));
}

// The settings utility started as a separate process.
class Utility {
public:
    ~Utility()
    {
        if (pi.hProcess && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(pi.hProcess, 1);
        if (pi.hProcess) {
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }

    // Starts it and waits for its main dialog; null when none came.
    HWND Start()
    {
        std::wstring line = L"\"" + TestFolder() + L"\\" + UtilityName() + L"\"";
        STARTUPINFOW si = {sizeof(si)};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return nullptr;
        hDlg = WaitForDialog(pi.dwProcessId, nullptr, IDC_CFG_MANAGE, 30000);
        return hDlg;
    }

    // The next box (or other dialog) it shows, within dwMs.
    HWND WaitBox(DWORD dwMs = 20000) { return WaitForDialog(pi.dwProcessId, hDlg, 0, dwMs); }

    // Answers the next box with nButton; returns its text ("<no box>" when none came).
    std::wstring Answer(int nButton, DWORD dwMs = 20000)
    {
        HWND hBox = WaitBox(dwMs);
        if (!hBox)
            return L"<no box>";
        std::wstring text = BoxText(hBox);
        PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hBox, nButton)));
        WaitGone(hBox);
        return text;
    }

    // Answers the saved message: its check box ticked when asked, then its first button.
    std::wstring AnswerSaved(bool bTick)
    {
        HWND hBox = WaitBox();
        if (!hBox)
            return L"<no box>";
        if (!GetDlgItem(hBox, IDC_MSGEX_CHECK))
            return L"<no check box> " + BoxText(hBox);
        std::wstring text = BoxText(hBox);
        DWORD_PTR n = 0;
        if (bTick)
            SendMessageTimeoutW(GetDlgItem(hBox, IDC_MSGEX_CHECK), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &n);
        SendMessageTimeoutW(GetDlgItem(hBox, IDC_MSGEX_FIRST), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &n);
        WaitGone(hBox);
        return text;
    }

    // Waits up to dwMs for status line nLine (1 or 2) to satisfy the test; the texts it
    // showed meanwhile are added to pSeen.
    bool WaitLine(int nLine, const std::function<bool(const std::wstring&)>& test, DWORD dwMs,
                  std::vector<std::wstring>* pSeen = nullptr)
    {
        const DWORD dwStart = GetTickCount();
        for (;;) {
            const std::wstring text = Line(nLine);
            if (pSeen && (pSeen->empty() || pSeen->back() != text))
                pSeen->push_back(text);
            if (test(text))
                return true;
            if (GetTickCount() - dwStart > dwMs)
                return false;
            Sleep(50);
        }
    }
    bool WaitLineIs(int nLine, const std::wstring& expected, DWORD dwMs)
    {
        return WaitLine(nLine, [&](const std::wstring& s) { return s == expected; }, dwMs);
    }
    std::wstring Line(int nLine)
    {
        return WindowText(GetDlgItem(hDlg, nLine == 1 ? IDC_CFG_STATUS_LINE1 : IDC_CFG_STATUS_LINE2));
    }

    // Edits one of the two warning texts through its dialog.
    bool EditMessage(int nLink, const wchar_t* pszText)
    {
        Press(hDlg, nLink);
        HWND hEditor = WaitForDialog(pi.dwProcessId, hDlg, IDC_CFG_CUSTOM_MSG_TEXT, 10000);
        if (!hEditor)
            return false;
        SetText(hEditor, IDC_CFG_CUSTOM_MSG_TEXT, pszText);
        Press(hEditor, IDOK);
        return WaitGone(hEditor);
    }

    DWORD WaitExit(DWORD dwMs)
    {
        DWORD dwExit = 0xFFFFFFFE;
        if (WaitForSingleObject(pi.hProcess, dwMs) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, &dwExit);
        return dwExit;
    }

    PROCESS_INFORMATION pi = {};
    HWND hDlg = nullptr;
};

// Real input through SendInput, which the monitor's hook on this desktop reports.
void PressShift()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_SHIFT;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

void HoldKeys(std::initializer_list<WORD> keys, bool bDown)
{
    for (WORD wVk : keys) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = wVk;
        in.ki.dwFlags = bDown ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof(INPUT));
    }
}

// Feeds input with feed() every 400 ms until line 2 shows the text, up to dwMs.
bool InputShows(Utility& utility, const std::function<void()>& feed, const wchar_t* pszText, DWORD dwMs)
{
    const DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwMs) {
        feed();
        if (utility.WaitLineIs(2, pszText, 400))
            return true;
    }
    return false;
}

// A read-only access list on a key of the product key: every account may read it and change
// its access list, nobody may write it. Restored to what it was on destruction.
class ReadOnlyKey {
public:
    explicit ReadOnlyKey(const std::wstring& path) : path(path)
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &h) != ERROR_SUCCESS)
            return;
        DWORD cb = 0;
        RegGetKeySecurity(h, DACL_SECURITY_INFORMATION, nullptr, &cb);
        old.resize(cb);
        if (cb && RegGetKeySecurity(h, DACL_SECURITY_INFORMATION, old.data(), &cb) == ERROR_SUCCESS) {
            PSECURITY_DESCRIPTOR pSd = nullptr;
            if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)(A;;WD;;;WD)", SDDL_REVISION_1,
                                                                     &pSd, nullptr)) {
                bSet = RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, pSd) == ERROR_SUCCESS;
                LocalFree(pSd);
            }
        }
        RegCloseKey(h);
    }
    ~ReadOnlyKey()
    {
        HKEY h = nullptr;
        if (bSet && RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &h) == ERROR_SUCCESS) {
            RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, old.data());
            RegCloseKey(h);
        }
    }
    // The key really refuses a write now.
    bool Refuses() const
    {
        HKEY h = nullptr;
        LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &h);
        if (h)
            RegCloseKey(h);
        return bSet && r == ERROR_ACCESS_DENIED;
    }

private:
    std::wstring path;
    std::vector<BYTE> old;
    bool bSet = false;
};

bool ServiceExists(DWORD* pdwError)
{
    SC_HANDLE hManager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE hService = hManager ? OpenServiceW(hManager, L"Kelvane", SERVICE_QUERY_STATUS) : nullptr;
    *pdwError = hService ? 0 : GetLastError();
    if (hService)
        CloseServiceHandle(hService);
    if (hManager)
        CloseServiceHandle(hManager);
    return hService != nullptr;
}

bool StopService()
{
    SC_HANDLE hManager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE hService = hManager ? OpenServiceW(hManager, L"Kelvane", SERVICE_STOP) : nullptr;
    SERVICE_STATUS status = {};
    bool bOk = hService && ControlService(hService, SERVICE_CONTROL_STOP, &status);
    if (hService)
        CloseServiceHandle(hService);
    if (hManager)
        CloseServiceHandle(hManager);
    return bOk && WaitForRunning(false);
}

// The events with this id written after the mark, by their first insertion string.
std::vector<std::wstring> EventUsers(ServicesLog& log, long long nMark, DWORD dwId)
{
    std::vector<std::wstring> users;
    for (const TracedEvent& e : log.EventsSince(nMark))
        if (e.dwId == dwId)
            users.push_back(e.strings.empty() ? L"" : e.strings[0]);
    return users;
}

class ConfigLive : public testing::Test {
protected:
    void SetUp() override
    {
        GetComputerNameW(szComputer, &nComputer);
        RunHost(HostExeInFolder(TestFolder()), L"/unload-silent");
        ASSERT_TRUE(WaitForRunning(false));
        RemoveSettings();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
        ASSERT_TRUE(WtsScript::Reset());
        ASSERT_TRUE(log.Open());
        // Wine reports mouse input when a window opens under the pointer.
        ParkPointer();
    }
    void TearDown() override
    {
        RunHost(HostExeInFolder(TestFolder()), L"/unload-silent");
        WaitForRunning(false);
        RemoveSettings();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
        WtsScript::Reset();
    }

    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1] = L"";
    DWORD nComputer = MAX_COMPUTERNAME_LENGTH + 1;
    ServicesLog log;
};

// Bob's session is monitored; alice's is not, as she is not in "Apply to". The administrator
// changes every setting but "Enable Kelvane" (which the status panel's test turns off): the
// store is refused while the list's key is read-only, then succeeds; the running service
// reloads (alice is now skipped as excluded), and bob's monitor reloads without a restart
// (it reports the mouse and no longer the keyboard).
TEST_F(ConfigLive, ApplyStoresEverySettingAndTheServiceAndTheMonitorReload)
{
    ASSERT_TRUE(WtsScript::SetSessions(
        {{3, WTSActive, L"bob", szComputer, L""}, {2, WTSActive, L"alice", szComputer, L""}}));
    ASSERT_TRUE(WriteSettings([](MyOpts& o) {
        o.bEnable = 1;
        o.nIdleTimeout = 30;
        o.nMsgTimeout = 5;
        o.bFullScreen = 0;
        o.bMonitorKB = 1;
        o.bMonitorMouse = 0;
        o.bMonitorCPU = 0;
        o.nPercentCPU = 50;
        o.listInclude.Add(L"bob");
        o.bShutdown = 0;
        o.nShutdownTimeout = 60;
        o.nShutdownAction = MyOpts::ActionSleep;
    }));
    const long long nStart = log.Mark();
    ASSERT_EQ(0u, RunHost(HostExeInFolder(TestFolder()), L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nStart, "/monitor:3", 20000));
    ASSERT_TRUE(WaitForMonitorWindow(20000));
    EXPECT_EQ(0, CountProcessStarts(nStart, "/monitor:2")) << "alice is not in Apply to";

    Utility utility;
    HWND hDlg = utility.Start();
    ASSERT_TRUE(hDlg != nullptr);
    EXPECT_TRUE(utility.WaitLineIs(1, kMonitoring, 5000)) << utility.Line(1);

    // The monitor of this session reports real input to the open dialog: the keyboard, which
    // it watches, and not the mouse; then, without input, the idle seconds.
    // The idle seconds: at least five, and no more than have passed since the first input
    // (this run's clock, which the dialog shares).
    const DWORD dwFirstInput = GetTickCount();
    EXPECT_TRUE(InputShows(utility, PressShift, kKeyboard, 8000)) << utility.Line(2);
    std::vector<std::wstring> seen;
    EXPECT_TRUE(utility.WaitLine(2, [](const std::wstring& s) { return s.find(L"No activity for") == 0; }, 30000, &seen))
        << utility.Line(2);
    const DWORD dwPassedSeconds = (GetTickCount() - dwFirstInput) / 1000;
    const std::wstring idle = seen.empty() ? L"" : seen.back();
    int nIdleSeconds = -1;
    EXPECT_EQ(1, swscanf(idle.c_str(), L"No activity for %d seconds.", &nIdleSeconds)) << idle;
    EXPECT_GE(nIdleSeconds, 5) << idle;
    EXPECT_LE(static_cast<DWORD>(nIdleSeconds), dwPassedSeconds) << idle;
    seen.clear();
    for (int i = 0; i < 8; ++i) {
        MoveMouse();
        utility.WaitLine(2, [](const std::wstring&) { return false; }, 400, &seen);
    }
    for (const std::wstring& s : seen)
        EXPECT_NE(kMouse, s) << "the mouse is not watched yet";

    // Every setting changed in the dialog.
    SetText(hDlg, IDC_CFG_IDLE_TIMEOUT, L"77");
    SetText(hDlg, IDC_CFG_MSG_TIMEOUT, L"9");
    SetCheck(hDlg, IDC_CFG_FULL_SCREEN, true);
    SetCheck(hDlg, IDC_CFG_MONITOR_KB, false);
    SetCheck(hDlg, IDC_CFG_MONITOR_MOUSE, true);
    SetCheck(hDlg, IDC_CFG_MONITOR_CPU, true);
    Press(hDlg, IDC_CFG_MONITOR_CPU);
    SetText(hDlg, IDC_CFG_PERCENT_CPU, L"99");
    Send(hDlg, IDC_CFG_INCLUDE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"alice"));
    Send(hDlg, IDC_CFG_EXCLUDE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"alice"));
    SetCheck(hDlg, IDC_CFG_SHUTDOWN, true);
    Press(hDlg, IDC_CFG_SHUTDOWN);
    SetText(hDlg, IDC_CFG_SHUTDOWN_TIMEOUT, L"123");
    Send(hDlg, IDC_CFG_SHUTDOWN_ACTION, CB_SETCURSEL, 2, 0);  // Shutdown
    ASSERT_TRUE(utility.EditMessage(IDC_CFG_MSG_LINK, L"Idle for too long: logging off in %d minute(s)."));
    ASSERT_TRUE(utility.EditMessage(IDC_CFG_MSG_LOCKED_LINK, L"Locked and idle: logging off."));

    // Two ways the save fails, string 19 each time: the dialog stays, no saved message, and
    // the service is not told (alice would be skipped as excluded). A key the utility may not
    // write refuses the store, and the stored list keeps its entry; machine policy that arrives
    // while the dialog is open makes the read-back differ from what was stored.
    struct Refusal {
        const char* pszName;
        const wchar_t* pszStoredList;
        std::function<bool()> arm;  // true when the fault is really in place
        std::function<void()> disarm;
    };
    std::unique_ptr<ReadOnlyKey> readOnly;
    const Refusal refusals[] = {
        {"a read-only Apply to key", L"bob",
         [&] {
             readOnly.reset(new ReadOnlyKey(std::wstring(kProductRootKey + 5) + L"\\" + MyOpts::pszInclude));
             return readOnly->Refuses();
         },
         [&] { readOnly.reset(); }},
        {"machine policy arriving while the dialog is open", L"alice|bob",
         [] {
             HKEY h = nullptr;
             const DWORD dwOne = 1;
             bool bOk = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                                        nullptr) == ERROR_SUCCESS &&
                        RegSetValueExW(h, MyOpts::pszEnable, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne),
                                       sizeof(dwOne)) == ERROR_SUCCESS;
             if (h)
                 RegCloseKey(h);
             return bOk;
         },
         [] { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.pszName);
        const long long nRefused = log.Mark();
        const bool bArmed = r.arm();
        EXPECT_TRUE(bArmed);
        if (bArmed) {
            Press(hDlg, IDC_CFG_APPLY);
            EXPECT_EQ(kSaveFailed, utility.Answer(IDOK));
            EXPECT_EQ(nullptr, utility.WaitBox(1500)) << "no saved message after a failed save";
            EXPECT_TRUE(IsWindowVisible(hDlg));
        }
        r.disarm();
        MyOpts stored;
        LoadSettings(stored);
        EXPECT_EQ(r.pszStoredList, Joined(stored.listInclude));
        Sleep(1000);
        EXPECT_TRUE(EventUsers(log, nRefused, MSG_SKIPPED_EXCLUDED_USER).empty()) << "the service was not told";
    }

    // Nothing in the way: Apply stores, shows string 18 with its check box (ticked here).
    const long long nApply = log.Mark();
    Press(hDlg, IDC_CFG_APPLY);
    // Should this computer refuse the power action, string 2 comes first: Yes goes on.
    HWND hFirst = utility.WaitBox();
    if (hFirst && !GetDlgItem(hFirst, IDC_MSGEX_CHECK)) {
        const std::wstring question = utility.Answer(IDYES);
        EXPECT_NE(std::wstring::npos, question.find(L"is not configured to 'Shutdown'")) << question;
    }
    EXPECT_EQ(kSaved, utility.AnswerSaved(true));

    MyOpts stored;
    LoadSettings(stored);
    EXPECT_EQ(1, stored.bEnable);
    EXPECT_EQ(77, stored.nIdleTimeout);
    EXPECT_EQ(9, stored.nMsgTimeout);
    EXPECT_EQ(1, stored.bFullScreen);
    EXPECT_EQ(0, stored.bMonitorKB);
    EXPECT_EQ(1, stored.bMonitorMouse);
    EXPECT_EQ(1, stored.bMonitorCPU);
    EXPECT_EQ(99, stored.nPercentCPU);
    EXPECT_EQ(L"alice|bob", Joined(stored.listInclude));
    EXPECT_EQ(L"alice", Joined(stored.listExclude));
    EXPECT_EQ(1, stored.bShutdown);
    EXPECT_EQ(123, stored.nShutdownTimeout);
    EXPECT_EQ(MyOpts::ActionShutdown, stored.nShutdownAction);
    EXPECT_STREQ(L"Idle for too long: logging off in %d minute(s).", stored.szMsgText);
    EXPECT_STREQ(L"Locked and idle: logging off.", stored.szMsgTextLocked);
    MyConfig config;
    LoadConfig(config);
    EXPECT_TRUE(config.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG));

    // Control 128: the running service rescans with the new lists, so alice is skipped as
    // excluded, and nobody's monitor is started anew.
    EXPECT_TRUE(WaitForTrace(nApply, "ReportEventW", 10000));
    for (int i = 0; i < 50 && EventUsers(log, nApply, MSG_SKIPPED_EXCLUDED_USER).empty(); ++i)
        Sleep(200);
    EXPECT_EQ(std::vector<std::wstring>{L"alice"}, EventUsers(log, nApply, MSG_SKIPPED_EXCLUDED_USER));
    EXPECT_EQ(0, CountProcessStarts(nApply, "/monitor:"));
    EXPECT_TRUE(FindWindowW(kMonitorWndClass, nullptr) != nullptr);

    // Code 302: bob's monitor, still the same process, now reports the mouse and not the keyboard.
    EXPECT_TRUE(utility.WaitLine(1, [](const std::wstring& s) { return s.find(L"Monitoring this computer. CPU load of this session: ") == 0; },
                                 5000))
        << utility.Line(1);
    EXPECT_TRUE(InputShows(utility, MoveMouse, kMouse, 8000)) << utility.Line(2);
    seen.clear();
    for (int i = 0; i < 8; ++i) {
        PressShift();
        utility.WaitLine(2, [](const std::wstring&) { return false; }, 400, &seen);
    }
    for (const std::wstring& s : seen)
        EXPECT_NE(kKeyboard, s) << "the keyboard is no longer watched";

    // OK stores again without the saved message, and after a restart of the utility Apply
    // does not show it either.
    Press(hDlg, IDOK);
    EXPECT_EQ(0u, utility.WaitExit(20000)) << "no box: " << BoxText(utility.WaitBox(100));
    Utility again;
    HWND hAgain = again.Start();
    ASSERT_TRUE(hAgain != nullptr);
    SetText(hAgain, IDC_CFG_IDLE_TIMEOUT, L"78");
    Press(hAgain, IDC_CFG_APPLY);
    EXPECT_EQ(nullptr, again.WaitBox(3000)) << BoxText(again.WaitBox(100));
    LoadSettings(stored);
    EXPECT_EQ(78, stored.nIdleTimeout);
    PostMessageW(hAgain, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0u, again.WaitExit(20000));
}

// The status panel follows the service: not installed, its link installs and starts it, stopped,
// running again, monitoring turned off and applied; then Ctrl+Alt held with OK removes it.
TEST_F(ConfigLive, StatusPanelFollowsTheServiceAndCtrlAltWithOkRemovesIt)
{
    ASSERT_TRUE(WtsScript::SetSessions({{3, WTSActive, L"bob", szComputer, L""}}));
    ASSERT_TRUE(WriteSettings([](MyOpts& o) {
        o.bEnable = 1;
        o.nIdleTimeout = 30;
        o.listInclude.Add(L"bob");
    }));
    DWORD dwError = 0;
    ASSERT_FALSE(ServiceExists(&dwError));

    Utility utility;
    HWND hDlg = utility.Start();
    ASSERT_TRUE(hDlg != nullptr);
    EXPECT_TRUE(utility.WaitLineIs(1, kNotRunning, 5000)) << utility.Line(1);
    EXPECT_EQ(L"", utility.Line(2));

    // The link installs and starts the service; its own messages are answered with OK.
    const long long nLink = log.Mark();
    Press(hDlg, IDC_CFG_STATUS_LINE1);
    std::vector<std::wstring> boxes;
    for (HWND hBox; (hBox = utility.WaitBox(5000)) != nullptr;)
        boxes.push_back(utility.Answer(IDOK, 100));
    for (const std::wstring& text : boxes)
        EXPECT_EQ(std::wstring::npos, text.find(L"Cannot")) << text;
    EXPECT_TRUE(WaitForRunning(true));
    EXPECT_TRUE(utility.WaitLineIs(1, kMonitoring, 5000)) << utility.Line(1);
    EXPECT_TRUE(WaitForTrace(nLink, "/monitor:3", 20000)) << "the service the link started monitors bob";
    EXPECT_TRUE(WaitForMonitorWindow(20000));

    // Stopped, then running again.
    ASSERT_TRUE(StopService());
    EXPECT_TRUE(utility.WaitLineIs(1, kNotRunning, 5000)) << utility.Line(1);
    ASSERT_TRUE(StartServiceAgain());
    ASSERT_TRUE(WaitForRunning(true));
    EXPECT_TRUE(utility.WaitLineIs(1, kMonitoring, 5000)) << utility.Line(1);

    // Unchecking the box changes nothing until Apply; then the service, told with control 128,
    // reports that it is not enabled, and the panel asks to enable it.
    SetCheck(hDlg, IDC_CFG_ENABLE, false);
    Sleep(1500);
    EXPECT_EQ(kMonitoring, utility.Line(1));
    const long long nApply = log.Mark();
    Press(hDlg, IDC_CFG_APPLY);
    EXPECT_EQ(kSaved, utility.AnswerSaved(false));
    EXPECT_TRUE(utility.WaitLineIs(1, kNotEnabled, 5000)) << utility.Line(1);
    for (int i = 0; i < 50 && EventUsers(log, nApply, MSG_NOT_ENABLED_RESCAN).empty(); ++i)
        Sleep(200);
    EXPECT_EQ(1u, EventUsers(log, nApply, MSG_NOT_ENABLED_RESCAN).size());

    // Ctrl+Alt held while OK is pressed: the settings are applied (string 18), then the
    // service is removed (string 13).
    SetForegroundWindow(hDlg);
    HoldKeys({VK_CONTROL, VK_MENU}, true);
    Sleep(300);
    Press(hDlg, IDOK);
    EXPECT_EQ(kSaved, utility.AnswerSaved(false));
    EXPECT_EQ(kUnloaded, utility.Answer(IDOK, 30000));
    HoldKeys({VK_MENU, VK_CONTROL}, false);
    EXPECT_EQ(0u, utility.WaitExit(20000));
    EXPECT_FALSE(ServiceExists(&dwError));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST), dwError);
    EXPECT_TRUE(WaitForNoMonitorWindow(20000));
}

}  // namespace
