// The main settings dialog run modally in this process, on a scratch root key, driven from
// a second thread by window messages: OK, Apply, Esc, the close command, the data-loss
// warning, the saved message with its check box, restoring the defaults, policy-managed
// settings and resizing.
#include "engine/config/DlgMain.h"
#include "engine/config/MessageFilter.h"
#include "engine/res/ConfigRes.h"
#include "engine/service/session/Signals.h"
#include "foundation/ProductInfo.h"
#include "toolkit/CompanyMsg.h"
#include "toolkit/MsgExRes.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/EngineModule.h"
#include "tests/common/ScratchKey.h"
#include "tests/common/Screenshot.h"
#include "tests/engine/config_common/DlgDriver.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Tessaro\\Kelvane";

void SetCheck(HWND hDlg, int nId, bool bOn)
{
    SendDlgItemMessageW(hDlg, nId, BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
}

const wchar_t kSaved[] = L"The settings have been saved successfully.";

// The saved message (an extended box with the check box): ticks the box when asked, then OK.
std::wstring AnswerSaved(HWND hMain, bool bTick)
{
    HWND hBox = WaitForDialog(IDC_MSGEX_CHECK, hMain);
    if (!hBox)
        return L"<no saved message>";
    wchar_t sz[1024] = L"";
    GetDlgItemTextW(hBox, IDC_MSGEX_TEXT, sz, 1024);
    if (bTick)
        SendDlgItemMessageW(hBox, IDC_MSGEX_CHECK, BM_CLICK, 0, 0);
    SendDlgItemMessageW(hBox, IDC_MSGEX_FIRST, BM_CLICK, 0, 0);
    WaitGone(hBox);
    return sz;
}

bool ReadDword(const ScratchKey& key, const wchar_t* pszName, DWORD* pdw)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(key.Root(), key.RelPath(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD cb = sizeof(*pdw), dwType = 0;
    LONG r = RegQueryValueExW(h, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(pdw), &cb);
    RegCloseKey(h);
    return r == ERROR_SUCCESS && dwType == REG_DWORD;
}

class DlgMainTest : public testing::Test {
protected:
    ScratchKey scratch{L"ConfigMain", true};
    AppInstance app{GetModuleHandleW(nullptr), nullptr};

    void SetUp() override
    {
        ASSERT_TRUE(UseEngineLibrary() != nullptr);
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        ProductInfo::EnterApp(&app);
        app.SetAppRootKey(scratch.Path());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
    }
    void TearDown() override
    {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
        ProductInfo::LeaveApp(&app);
    }

    // Runs the dialog on this thread while the script drives it from another one.
    INT_PTR RunWith(std::function<void(HWND)> script, bool* pbRan) { return RunDlgMainWith(std::move(script), pbRan); }

    void LoadStored(MyOpts& opts) { opts.Load(); }
};

TEST_F(DlgMainTest, OkStoresTheEditedSettingsAndTheSavedMessageCanBeHidden)
{
    std::wstring saved;
    bool bRan = false;
    INT_PTR nResult = RunWith(
        [&](HWND hMain) {
            EXPECT_EQ(hMain, GetSharedDlgMainWnd());
            SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"45");
            SetDlgItemTextW(hMain, IDC_CFG_MSG_TIMEOUT, L"7");
            SetCheck(hMain, IDC_CFG_FULL_SCREEN, false);
            SetCheck(hMain, IDC_CFG_MONITOR_CPU, true);
            SetDlgItemTextW(hMain, IDC_CFG_PERCENT_CPU, L"100");  // the top of its range
            SetCheck(hMain, IDC_CFG_SHUTDOWN, true);
            SetDlgItemTextW(hMain, IDC_CFG_SHUTDOWN_TIMEOUT, L"9999");  // the top of its range
            SendDlgItemMessageW(hMain, IDC_CFG_SHUTDOWN_ACTION, CB_SETCURSEL, 2, 0);
            Press(hMain, IDOK);
            saved = AnswerSaved(hMain, true);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(kSaved, saved);
    MyOpts opts;
    LoadStored(opts);
    EXPECT_EQ(45, opts.nIdleTimeout);
    EXPECT_EQ(7, opts.nMsgTimeout);
    EXPECT_EQ(0, opts.bFullScreen);
    EXPECT_EQ(1, opts.bMonitorCPU);
    EXPECT_EQ(100, opts.nPercentCPU);
    EXPECT_EQ(1, opts.bShutdown);
    EXPECT_EQ(9999, opts.nShutdownTimeout);
    EXPECT_EQ(MyOpts::ActionShutdown, opts.nShutdownAction);
    EXPECT_EQ(nullptr, GetSharedDlgMainWnd());
    MyConfig config;
    config.Load();
    EXPECT_TRUE(config.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG));
    EXPECT_NE(0u, config.wpDlgMain.length);  // the placement is kept between runs

    // The next OK stores again without the message.
    bRan = false;
    nResult = RunWith(
        [&](HWND hMain) {
            EXPECT_EQ(L"45", [&] { wchar_t sz[16]; GetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, sz, 16); return std::wstring(sz); }());
            SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"46");
            Press(hMain, IDOK);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(IDOK, nResult);
    LoadStored(opts);
    EXPECT_EQ(46, opts.nIdleTimeout);
}

TEST_F(DlgMainTest, EscIsIgnoredAndTheCloseCommandAsksFirst)
{
    struct Case {
        int nAnswer;
        INT_PTR nResult;
        int nStored;
    } cases[] = {{IDCANCEL, -2, -1}, {IDNO, IDCANCEL, -1}, {IDYES, IDCANCEL, 33}};
    for (const Case& c : cases) {
        scratch.Remove();
        std::wstring question;
        bool bRan = false;
        INT_PTR nResult = RunWith(
            [&](HWND hMain) {
                PostMessageW(GetDlgItem(hMain, IDC_CFG_IDLE_TIMEOUT), WM_KEYDOWN, VK_ESCAPE, 1);
                Press(hMain, IDCANCEL);
                Sleep(300);
                EXPECT_TRUE(IsWindow(hMain));
                SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"33");
                PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
                question = AnswerBox(hMain, c.nAnswer);
                if (c.nAnswer == IDYES) {
                    EXPECT_EQ(kSaved, AnswerSaved(hMain, false));
                }
                if (c.nAnswer == IDCANCEL) {
                    Sleep(300);
                    EXPECT_TRUE(IsWindow(hMain));
                    // Without changes the close command closes at once.
                    SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"0");
                    MyOpts def;
                    def.Reset();
                    SetDlgItemInt(hMain, IDC_CFG_IDLE_TIMEOUT, static_cast<UINT>(def.nIdleTimeout), TRUE);
                    PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
                }
                EXPECT_TRUE(WaitGone(hMain));
            },
            &bRan);
        EXPECT_TRUE(bRan) << c.nAnswer;
        EXPECT_EQ(L"Do you want to apply the changes?", question) << c.nAnswer;
        EXPECT_EQ(c.nResult == -2 ? IDCANCEL : c.nResult, nResult) << c.nAnswer;
        DWORD dw = 0;
        const bool bHas = ReadDword(scratch, MyOpts::pszIdleTimeout, &dw);
        if (c.nStored < 0) {
            EXPECT_FALSE(bHas) << c.nAnswer;
        } else {
            EXPECT_TRUE(bHas) << c.nAnswer;
            EXPECT_EQ(static_cast<DWORD>(c.nStored), dw) << c.nAnswer;
        }
    }
}

TEST_F(DlgMainTest, EnablingShowsTheDataLossWarningAndNothingToMonitorStoresNothing)
{
    std::wstring error;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            // Declined: the box is unchecked again.
            SendDlgItemMessageW(hMain, IDC_CFG_ENABLE, BM_SETCHECK, BST_CHECKED, 0);
            Press(hMain, IDC_CFG_ENABLE);
            HWND hWarn = WaitForDialog(IDC_CFG_DATA_LOSS_AGREE, hMain);
            ASSERT_TRUE(hWarn != nullptr);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hWarn, IDOK)));
            SendDlgItemMessageW(hWarn, IDCANCEL, BM_CLICK, 0, 0);
            WaitGone(hWarn);
            Sleep(200);
            EXPECT_EQ(static_cast<LRESULT>(BST_UNCHECKED), SendDlgItemMessageW(hMain, IDC_CFG_ENABLE, BM_GETCHECK, 0, 0));
            // Accepted.
            SendDlgItemMessageW(hMain, IDC_CFG_ENABLE, BM_SETCHECK, BST_CHECKED, 0);
            Press(hMain, IDC_CFG_ENABLE);
            hWarn = WaitForDialog(IDC_CFG_DATA_LOSS_AGREE, hMain);
            ASSERT_TRUE(hWarn != nullptr);
            SendDlgItemMessageW(hWarn, IDC_CFG_DATA_LOSS_AGREE, BM_CLICK, 0, 0);
            SendDlgItemMessageW(hWarn, IDOK, BM_CLICK, 0, 0);
            WaitGone(hWarn);
            Sleep(200);
            EXPECT_EQ(static_cast<LRESULT>(BST_CHECKED), SendDlgItemMessageW(hMain, IDC_CFG_ENABLE, BM_GETCHECK, 0, 0));
            // Nothing to monitor: string 21, nothing stored.
            for (int nId : {IDC_CFG_MONITOR_KB, IDC_CFG_MONITOR_MOUSE, IDC_CFG_MONITOR_CPU})
                SetCheck(hMain, nId, false);
            Press(hMain, IDC_CFG_APPLY);
            error = AnswerBox(hMain, IDOK);
            // Leave without storing the settings; the preferences are stored on closing.
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            AnswerBox(hMain, IDNO);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(L"You must select at least one of the 'What to monitor' options.\n\nIf you don't want to monitor "
              L"anything, clear the 'Enable Kelvane' option.",
              error);
    DWORD dw = 0;
    EXPECT_FALSE(ReadDword(scratch, MyOpts::pszEnable, &dw));
    MyConfig config;
    config.Load();
    EXPECT_TRUE(config.IsOn(MyConfig::OPTF_WARNING_ACCEPTED));
}

// "Restore defaults..." asks first; No keeps the edits, Yes puts the defaults on screen and
// brings back the hidden messages, and nothing is stored until Apply or OK.
TEST_F(DlgMainTest, RestoreDefaultsAsksAndStoresNothingByItself)
{
    {
        MyOpts opts;
        opts.Reset();
        opts.nIdleTimeout = 45;
        opts.nMsgTimeout = 7;
        opts.bFullScreen = 1;
        ASSERT_TRUE(opts.Store());
        MyConfig config;
        config.Load();
        config.Set(MyConfig::OPTF_WARNING_ACCEPTED | MyConfig::OPTF_HIDE_SAVED_MSG, 1);
        ASSERT_TRUE(config.Store());
    }
    auto text = [](HWND hDlg, int nId) {
        wchar_t sz[32] = L"";
        GetDlgItemTextW(hDlg, nId, sz, 32);
        return std::wstring(sz);
    };
    std::wstring first, second;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            SetDlgItemTextW(hMain, IDC_CFG_MSG_TIMEOUT, L"8");
            Press(hMain, IDC_CFG_RESTORE_DEFAULTS);
            first = AnswerBox(hMain, IDNO);
            Sleep(200);
            EXPECT_EQ(L"45", text(hMain, IDC_CFG_IDLE_TIMEOUT));
            EXPECT_EQ(L"8", text(hMain, IDC_CFG_MSG_TIMEOUT));
            EXPECT_EQ(static_cast<LRESULT>(BST_CHECKED), SendDlgItemMessageW(hMain, IDC_CFG_FULL_SCREEN, BM_GETCHECK, 0, 0));

            Press(hMain, IDC_CFG_RESTORE_DEFAULTS);
            second = AnswerBox(hMain, IDYES);
            Sleep(200);
            EXPECT_EQ(L"10", text(hMain, IDC_CFG_IDLE_TIMEOUT));
            EXPECT_EQ(L"5", text(hMain, IDC_CFG_MSG_TIMEOUT));
            EXPECT_EQ(static_cast<LRESULT>(BST_UNCHECKED), SendDlgItemMessageW(hMain, IDC_CFG_FULL_SCREEN, BM_GETCHECK, 0, 0));
            // Closing without applying: the settings stay as stored.
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            AnswerBox(hMain, IDNO);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    const std::wstring question = L"This will restore all settings on this window to their original default values. Any "
                                  L"changes you might have made will be discarded!\n\nAre you sure you want to restore "
                                  L"the defaults?";
    EXPECT_EQ(question, first);
    EXPECT_EQ(question, second);
    MyOpts stored;
    stored.Load();
    EXPECT_EQ(45, stored.nIdleTimeout);
    EXPECT_EQ(7, stored.nMsgTimeout);
    MyConfig config;
    config.Load();
    EXPECT_FALSE(config.IsOn(MyConfig::OPTF_WARNING_ACCEPTED));
    EXPECT_FALSE(config.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG));
}

TEST_F(DlgMainTest, PolicyManagedSettingsEnableOnlyTheListedControls)
{
    ASSERT_TRUE(SetMachinePolicyEnable(scratch));

    std::set<int> enabled;
    std::wstring error;
    bool bRan = false;
    INT_PTR nResult = RunWith(
        [&](HWND hMain) {
            for (HWND h = GetWindow(hMain, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
                if (IsWindowEnabled(h))
                    enabled.insert(GetDlgCtrlID(h));
            Press(hMain, IDC_CFG_APPLY);
            error = AnswerBox(hMain, IDOK);
            Press(hMain, IDOK);  // closes without storing or asking
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ((std::set<int>{IDOK, IDC_CFG_MANAGE, IDC_CFG_APPLY, IDC_CFG_HELP, IDC_CFG_ABOUT, IDC_CFG_EXPORT,
                             IDC_CFG_MSG_LINK, IDC_CFG_MSG_LOCKED_LINK}),
              enabled);
    EXPECT_EQ(L"Use Group Policy on the server to manage the Kelvane settings on this computer.", error);
    DWORD dw = 0;
    EXPECT_FALSE(ReadDword(scratch, MyOpts::pszIdleTimeout, &dw));
}

TEST_F(DlgMainTest, WideningGivesTheOddPixelToTheRightHandList)
{
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            RECT rcInc0, rcExc0, rcMain;
            GetWindowRect(GetDlgItem(hMain, IDC_CFG_INCLUDE), &rcInc0);
            GetWindowRect(GetDlgItem(hMain, IDC_CFG_EXCLUDE), &rcExc0);
            GetWindowRect(hMain, &rcMain);
            SetWindowPos(hMain, nullptr, 0, 0, rcMain.right - rcMain.left + 7, rcMain.bottom - rcMain.top + 4,
                         SWP_NOMOVE | SWP_NOZORDER);
            RECT rcInc, rcExc;
            GetWindowRect(GetDlgItem(hMain, IDC_CFG_INCLUDE), &rcInc);
            GetWindowRect(GetDlgItem(hMain, IDC_CFG_EXCLUDE), &rcExc);
            EXPECT_EQ(3, (rcInc.right - rcInc.left) - (rcInc0.right - rcInc0.left));
            EXPECT_EQ(4, (rcExc.right - rcExc.left) - (rcExc0.right - rcExc0.left));
            EXPECT_EQ(4, (rcExc.bottom - rcExc.top) - (rcExc0.bottom - rcExc0.top));
            // Activity reports of any kind from any sender are taken without harm.
            for (LPARAM nKind : {LPARAM(1), LPARAM(99), LPARAM(-5)})
                SendMyCompanyMsg(hMain, KVMSG_ACTIVITY, nKind);
            EXPECT_TRUE(IsWindow(hMain));
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
}

struct FilterCall {
    HWND hWnd;
    UINT uMsg;
    DWORD dwAction;
    void* pChangeFilter;
    DWORD dwThread;
};
std::vector<FilterCall> filterCalls;
BOOL bFilterResult = TRUE;

BOOL WINAPI RecordFilter(HWND hWnd, UINT uMsg, DWORD dwAction, void* pChangeFilter)
{
    filterCalls.push_back({hWnd, uMsg, dwAction, pChangeFilter, GetCurrentThreadId()});
    return bFilterResult;
}

// Wine does not isolate processes by privilege, so the filter is watched where it is set.
TEST_F(DlgMainTest, TheDialogLetsOnlyTheActivityMessageThroughToItself)
{
    filterCalls.clear();
    bFilterResult = TRUE;
    SetMessageFilterExForTests(RecordFilter);
    HWND hSeen = nullptr;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            hSeen = hMain;
            EXPECT_EQ(hMain, GetSharedDlgMainWnd());
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    SetMessageFilterExForTests(nullptr);
    EXPECT_TRUE(bRan);
    ASSERT_EQ(1u, filterCalls.size());
    EXPECT_EQ(hSeen, filterCalls[0].hWnd);
    EXPECT_EQ(GetMyCompanyMsg(), filterCalls[0].uMsg);
    EXPECT_EQ(1u, filterCalls[0].dwAction);  // MSGFLT_ALLOW
    EXPECT_EQ(nullptr, filterCalls[0].pChangeFilter);
    EXPECT_EQ(GetCurrentThreadId(), filterCalls[0].dwThread);
}

TEST(ActivityFilter, ResultOfTheFilterAndOfTheSystemsCall)
{
    HWND hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    for (BOOL bResult : {TRUE, FALSE}) {
        filterCalls.clear();
        bFilterResult = bResult;
        SetMessageFilterExForTests(RecordFilter);
        EXPECT_EQ(bResult ? 1 : 0, AllowActivityReports(hWnd));
        EXPECT_EQ(0, AllowActivityReports(nullptr));
        SetMessageFilterExForTests(nullptr);
        ASSERT_EQ(1u, filterCalls.size());
        EXPECT_EQ(hWnd, filterCalls[0].hWnd);
    }
    // The system's own call, which Wine has and accepts.
    EXPECT_EQ(1, AllowActivityReports(hWnd));
    DestroyWindow(hWnd);
}

} // namespace

// Apply refuses each number field that is blank or outside its range: it says what the field
// takes, the field has the focus, and nothing is stored.
TEST_F(DlgMainTest, ApplyRefusesNumbersOutsideTheirRanges)
{
    const std::wstring kNotSaved = L"\n\nThe settings were not saved.";
    const std::wstring kIdle = L"Enter the idle time before a log off as a whole number of minutes from 1 to 9999." + kNotSaved;
    const std::wstring kMsg =
        L"Enter how long the message is shown before the log off as a whole number of minutes from 1 to 9999." + kNotSaved;
    const std::wstring kCpu = L"Enter the CPU load that counts as activity as a whole percentage from 1 to 100." + kNotSaved;
    const std::wstring kShutdown =
        L"Enter the time without any logged-on user as a whole number of minutes from 1 to 9999." + kNotSaved;
    struct Case {
        int nField;
        const wchar_t* pszText;
        const std::wstring* pstrMessage;
    };
    std::vector<Case> cases;
    for (const wchar_t* pszText : {L"", L"0", L"10000"}) {
        cases.push_back({IDC_CFG_IDLE_TIMEOUT, pszText, &kIdle});
        cases.push_back({IDC_CFG_MSG_TIMEOUT, pszText, &kMsg});
        cases.push_back({IDC_CFG_SHUTDOWN_TIMEOUT, pszText, &kShutdown});
    }
    for (const wchar_t* pszText : {L"", L"0", L"-5", L"101"})
        cases.push_back({IDC_CFG_PERCENT_CPU, pszText, &kCpu});

    struct Seen {
        std::wstring strMessage;
        HWND hFocus = nullptr;
        HWND hField = nullptr;
    };
    std::vector<Seen> seen(cases.size());
    LONG_PTR nPercentStyle = 0;
    bool bRan = false;
    const DWORD dwDialogThread = GetCurrentThreadId();
    RunWith(
        [&](HWND hMain) {
            nPercentStyle = GetWindowLongPtrW(GetDlgItem(hMain, IDC_CFG_PERCENT_CPU), GWL_STYLE);
            SetCheck(hMain, IDC_CFG_MONITOR_CPU, true);
            SetCheck(hMain, IDC_CFG_SHUTDOWN, true);
            Press(hMain, IDC_CFG_SHUTDOWN);  // the handler enables the fields of a ticked box
            Press(hMain, IDC_CFG_MONITOR_CPU);
            for (size_t i = 0; i < cases.size(); ++i) {
                for (int nId : {IDC_CFG_IDLE_TIMEOUT, IDC_CFG_MSG_TIMEOUT, IDC_CFG_PERCENT_CPU, IDC_CFG_SHUTDOWN_TIMEOUT})
                    SetDlgItemTextW(hMain, nId, L"20");
                SetDlgItemTextW(hMain, cases[i].nField, cases[i].pszText);
                Press(hMain, IDC_CFG_APPLY);
                seen[i].hField = GetDlgItem(hMain, cases[i].nField);
                if (cases[i].nField == IDC_CFG_IDLE_TIMEOUT && wcscmp(cases[i].pszText, L"0") == 0) {
                    // The whole screen with the refusal up, for the record.
                    WaitForDialog(0, hMain);
                    Sleep(300);
                    const RECT rcScreen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
                    const ScreenImage shot = CaptureScreen(rcScreen);
                    EXPECT_FALSE(shot.pixels.empty());
                    EXPECT_TRUE(WritePng(ScreenshotFolder() + L"apply-refuses-timeout-0.png", shot));
                }
                seen[i].strMessage = AnswerBox(hMain, IDOK);
                // The box gone, the dialog gives the focus back to where it was put.
                for (int nTry = 0; nTry < 100 && seen[i].hFocus != seen[i].hField; ++nTry) {
                    GUITHREADINFO gti = {sizeof(gti)};
                    if (GetGUIThreadInfo(dwDialogThread, &gti))
                        seen[i].hFocus = gti.hwndFocus;
                    if (seen[i].hFocus != seen[i].hField)
                        Sleep(20);
                }
            }
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            AnswerBox(hMain, IDNO);  // the edits are dropped
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_NE(0, nPercentStyle & ES_NUMBER);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "field " << cases[i].nField << " \""
                                        << std::string(cases[i].pszText, cases[i].pszText + wcslen(cases[i].pszText))
                                        << "\"");
        EXPECT_EQ(*cases[i].pstrMessage, seen[i].strMessage);
        EXPECT_EQ(seen[i].hField, seen[i].hFocus);
    }
    DWORD dw = 0;
    for (const wchar_t* pszName : {MyOpts::pszIdleTimeout, MyOpts::pszMsgTimeout, MyOpts::pszPercentCPU,
                                   MyOpts::pszShutdownTimeout, MyOpts::pszEnable})
        EXPECT_FALSE(ReadDword(scratch, pszName, &dw)) << "stored: " << std::string(pszName, pszName + wcslen(pszName));
}

// With the machine policy key alone (no product key at all) the policy applies: the dialog
// shows the policy's values as managed by policy.
TEST_F(DlgMainTest, PolicyKeyAloneIsShownAsManagedByPolicy)
{
    scratch.Remove();
    HKEY hPolicy = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &hPolicy, nullptr));
    const DWORD dwOne = 1, dwTimeout = 33;
    RegSetValueExW(hPolicy, MyOpts::pszEnable, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne), sizeof(dwOne));
    RegSetValueExW(hPolicy, MyOpts::pszIdleTimeout, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwTimeout),
                   sizeof(dwTimeout));
    RegCloseKey(hPolicy);

    std::wstring idle;
    bool bIdleEnabled = true, bApplyEnabled = false;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            idle = ItemText(hMain, IDC_CFG_IDLE_TIMEOUT);
            bIdleEnabled = IsWindowEnabled(GetDlgItem(hMain, IDC_CFG_IDLE_TIMEOUT)) != 0;
            bApplyEnabled = IsWindowEnabled(GetDlgItem(hMain, IDC_CFG_APPLY)) != 0;
            Press(hMain, IDOK);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(L"33", idle);
    EXPECT_FALSE(bIdleEnabled);
    EXPECT_TRUE(bApplyEnabled);
    MyOpts loaded;
    EXPECT_EQ(1, loaded.Load());
    EXPECT_EQ(1, loaded.bPolicy);
    EXPECT_EQ(1, loaded.bEnable);
    EXPECT_EQ(33, loaded.nIdleTimeout);
}
