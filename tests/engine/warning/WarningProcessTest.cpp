// "/msg" with the real service host executable of this build: it hands the warning to the
// session's monitor (a "/monitor" process) and ends at once, or shows it itself and ends
// when it is closed. The monitor's full-screen window; answering the box is activity of its
// own; a window of another program under the monitor's class is passed over.
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/session/Signals.h"
#include "foundation/RegKey.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/ImpostorWindow.h"
#include "tests/common/MsgExProbe.h"
#include "tests/common/Screenshot.h"
#include "tests/common/SessionEvents.h"
#include "toolkit/CompanyMsg.h"
#include "toolkit/MsgExRes.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <wtsapi32.h>

namespace {

const DWORD kSession = 7303;
const wchar_t kProductKey[] = L"HKLM\\SOFTWARE\\Tessaro\\Kelvane";
const wchar_t* const kHost = sizeof(void*) == 8 ? L"KV64.EXE" : L"KV32.EXE";
const wchar_t kText[] = L"Idle: logged off in %d minute(s). 100%% sure; %s and %1 stay.";
const wchar_t kShown[] = L"Idle: logged off in 4 minute(s). 100% sure; %s and %1 stay.";

std::wstring BinFolder()
{
    wchar_t szPath[MAX_PATH];
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    *wcsrchr(szPath, L'\\') = 0;
    return szPath;
}

class HostProcess : public ChildProcess {
public:
    // bInherit: the new process inherits this one's inheritable handles (the signals that
    // SessionEvents::Args names, as the service hands them over).
    explicit HostProcess(const std::wstring& strArgs, BOOL bInherit = FALSE)
        : ChildProcess(L"\"" + BinFolder() + L"\\" + kHost + L"\" " + strArgs, BinFolder(), bInherit)
    {
    }
    HWND WaitForMonitorWindow(DWORD dwMs = 15000) { return WaitForWindow(kMonitorWndClass, dwMs); }
};

// The warning's settings in the product key; removed again afterwards. Input monitoring is
// off unless Input says otherwise, so that only a signal of the warning itself could set the
// session's events.
class WarningSettings {
public:
    explicit WarningSettings(int bFullScreen)
    {
        Remove();
        RegKey key;
        EXPECT_TRUE(key.Open(kProductKey, nullptr, 1));
        key.PutDword(L"Enable", 1, 0);
        key.PutDword(L"MessageTimeout", 4, 0);
        key.PutDword(L"FullScreen", static_cast<DWORD>(bFullScreen), 0);
        key.PutStr(L"MessageText", kText, 0);
        Input(0, 0, 0);
    }
    ~WarningSettings() { Remove(); }
    // The load counts only when it is all there is ("PercentCPU" 100).
    void Input(int bKB, int bMouse, int bCPU)
    {
        RegKey key;
        EXPECT_TRUE(key.Open(kProductKey, nullptr, 1));
        key.PutDword(L"MonitorKB", static_cast<DWORD>(bKB), 0);
        key.PutDword(L"MonitorMouse", static_cast<DWORD>(bMouse), 0);
        key.PutDword(L"MonitorCPU", static_cast<DWORD>(bCPU), 0);
        key.PutDword(L"PercentCPU", 100, 0);
    }
    static void Remove()
    {
        RegKey key;
        if (!key.Open(kProductKey, nullptr, 1))
            return;
        for (const wchar_t* pszName : {L"Enable", L"MessageTimeout", L"FullScreen", L"MonitorKB", L"MonitorMouse",
                                       L"MonitorCPU", L"PercentCPU", L"MessageText"})
            key.DelValue(pszName);
    }
};

void ExpectTheWarning(const MsgExView& view)
{
    ASSERT_NE(nullptr, view.hDlg);
    EXPECT_EQ(L"Kelvane", view.strCaption);
    EXPECT_EQ(kShown, view.strText);
    EXPECT_EQ(IDI_MSGEX_WARNING, view.nIconId);
    EXPECT_TRUE(view.bTopmost);
    EXPECT_FALSE(view.bCheckVisible);
    ASSERT_EQ(1u, view.buttons.size());
    EXPECT_EQ(L"OK", view.buttons[0].strText);
    EXPECT_TRUE(view.buttons[0].bDefault);
}

// The monitor's window as another process sees it.
struct CoverView {
    RECT rc = {};
    LONG lStyle = 0;
    LONG lExStyle = 0;
    bool bVisible = false;
    bool Restored(LONG lFirstStyle) const
    {
        return !bVisible && rc.right - rc.left == 1 && rc.bottom - rc.top == 1 && !(lExStyle & WS_EX_TOPMOST) &&
               lStyle == lFirstStyle;
    }
};

CoverView ViewCover(HWND hWnd)
{
    CoverView view;
    GetWindowRect(hWnd, &view.rc);
    view.lStyle = GetWindowLongW(hWnd, GWL_STYLE);
    view.lExStyle = GetWindowLongW(hWnd, GWL_EXSTYLE);
    view.bVisible = IsWindowVisible(hWnd) != 0;
    return view;
}

RECT VirtualScreen()
{
    RECT rc = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    rc.right = rc.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rc.bottom = rc.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return rc;
}

TEST(WarningProcess, WithoutAMonitorItShowsTheWarningAndEndsWhenItIsClosed)
{
    WarningSettings settings(1);
    ASSERT_EQ(nullptr, FindWindowW(kMonitorWndClass, nullptr));
    HostProcess warning(L"/msg:" + std::to_wstring(kSession));
    HWND hBox = FindMsgEx(warning.pi.dwProcessId);
    ExpectTheWarning(ReadMsgEx(hBox));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), warning.WaitForExit(1000)) << "the box stays until it is closed";
    CloseMsgEx(hBox, MsgExClose::FirstButton);
    EXPECT_EQ(0u, warning.WaitForExit(10000));
}

// The monitor gets the session's signals as the service hands them over; an unlock proves
// that they arrive. Then, with each input setting that leaves the user's own click or key
// unmonitored, every way of closing the full-screen warning is reported as activity, once,
// after the box has closed; the cancel event stays clear and the monitor goes on.
TEST(WarningProcess, WithAMonitorItPostsTheRequestAndTheAnswerIsActivity)
{
    WarningSettings settings(1);
    SessionEvents events(kSession);
    HostProcess monitor(L"/monitor:" + std::to_wstring(kSession) + events.Args(), TRUE);
    HWND hMonitor = monitor.WaitForMonitorWindow();
    ASSERT_NE(nullptr, hMonitor);
    SendMessageW(hMonitor, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, kSession);
    ASSERT_TRUE(events.idle.Wait(5000)) << "the monitor's reports reach this process";
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const RECT rcVirtual = VirtualScreen();
    const LONG lFirstStyle = GetWindowLongW(hMonitor, GWL_STYLE);
    const std::wstring strWarning =
        L"/msg:" + std::to_wstring(kSession) + L" /monitor-pid:" + std::to_wstring(monitor.pi.dwProcessId);

    const struct {
        int bKB, bMouse, bCPU;
    } inputs[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    bool bShot = false;
    for (const auto& input : inputs) {
        settings.Input(input.bKB, input.bMouse, input.bCPU);
        SendMyCompanyMsg(hMonitor, KVMSG_MONITOR_RELOAD, 0);
        for (MsgExClose how : {MsgExClose::FirstButton, MsgExClose::Esc, MsgExClose::Enter, MsgExClose::CloseBox}) {
            SCOPED_TRACE(testing::Message() << CloseName(how) << ", MonitorKB " << input.bKB << " MonitorMouse "
                                            << input.bMouse << " MonitorCPU " << input.bCPU);
            HostProcess warning(strWarning);
            EXPECT_EQ(0u, warning.WaitForExit(10000)) << "it hands the warning over and ends";

            HWND hBox = FindMsgEx(monitor.pi.dwProcessId);
            ASSERT_NE(nullptr, hBox);
            EXPECT_EQ(hMonitor, GetWindow(hBox, GW_OWNER));
            Sleep(200);
            RECT rc;
            GetWindowRect(hMonitor, &rc);
            EXPECT_EQ(0, rc.left);
            EXPECT_EQ(0, rc.top);
            EXPECT_EQ(cx, rc.right);
            EXPECT_EQ(cy, rc.bottom);
            EXPECT_TRUE(IsWindowVisible(hMonitor));
            EXPECT_TRUE(GetWindowLongW(hMonitor, GWL_EXSTYLE) & WS_EX_TOPMOST);
            CoverView during = ViewCover(hMonitor);
            EXPECT_EQ(0, during.lStyle & WS_CAPTION) << "no caption while it covers";
            EXPECT_NE(0, during.lStyle & WS_POPUP);
            EXPECT_NE(0, during.lExStyle & WS_EX_TOOLWINDOW) << "no taskbar entry";
            EXPECT_TRUE(EqualRect(&rcVirtual, &during.rc)) << "the whole virtual screen";
            ExpectTheWarning(ReadMsgEx(hBox));
            if (!bShot) {
                RECT rcScreen = {0, 0, cx, cy};
                WritePng(ScreenshotFolder() + (sizeof(void*) == 8 ? L"warning-monitor-64.png" : L"warning-monitor-32.png"),
                         CaptureScreen(rcScreen));
                bShot = true;
            }
            // Wine reports mouse input when a window opens under the pointer, as the cover
            // does: after that has gone out (within the one-second tick), an open box reports
            // nothing for longer than a tick.
            Sleep(1200);
            events.idle.Clear();
            EXPECT_FALSE(events.idle.Wait(1500)) << "nothing is reported while the box is open";

            // Watched from here as closely as this process can: when the box is first seen
            // hidden or gone, the cover has been put back already (the monitor does it on the
            // answer).
            CoverView atBoxGone;
            bool bBoxGoneSeen = false;
            DWORD dwAsked = GetTickCount(), dwRestoredAfter = 0;
            std::thread watcher([&] {
                LONG lFirst = lFirstStyle;
                // Until the box has gone; the time is a hang guard only.
                for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 15000;) {
                    if (!dwRestoredAfter && ViewCover(hMonitor).Restored(lFirst))
                        dwRestoredAfter = GetTickCount() - dwAsked;
                    if (!IsWindow(hBox) || !IsWindowVisible(hBox)) {
                        atBoxGone = ViewCover(hMonitor);
                        bBoxGoneSeen = true;
                        break;
                    }
                    Sleep(1);
                }
            });
            dwAsked = GetTickCount();
            EXPECT_TRUE(CloseMsgEx(hBox, how));
            watcher.join();
            ASSERT_TRUE(bBoxGoneSeen);
            EXPECT_TRUE(atBoxGone.Restored(lFirstStyle))
                << "cover when the box went: visible " << atBoxGone.bVisible << ", "
                << atBoxGone.rc.right - atBoxGone.rc.left << " x " << atBoxGone.rc.bottom - atBoxGone.rc.top
                << ", topmost " << ((atBoxGone.lExStyle & WS_EX_TOPMOST) != 0) << ", style " << std::hex
                << atBoxGone.lStyle << " of first " << lFirstStyle;
            printf("%s: cover put back %lu ms after the close was asked for\n", CloseName(how), dwRestoredAfter);
            EXPECT_TRUE(events.idle.Wait(5000)) << "closing the box is activity";
            EXPECT_FALSE(events.cancel.IsSet());
            GetWindowRect(hMonitor, &rc);
            EXPECT_EQ(1, rc.right - rc.left);
            EXPECT_EQ(1, rc.bottom - rc.top);
            EXPECT_FALSE(IsWindowVisible(hMonitor));
            EXPECT_FALSE(GetWindowLongW(hMonitor, GWL_EXSTYLE) & WS_EX_TOPMOST);
            EXPECT_EQ(lFirstStyle, GetWindowLongW(hMonitor, GWL_STYLE));
            EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), monitor.WaitForExit(0)) << "the monitor goes on";
        }
    }
    PostMyCompanyMsg(hMonitor, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

// Another program has the foreground and the keyboard: the box takes both, with the focus on
// OK, so that the next key answers it.
TEST(WarningProcess, TheBoxTakesTheForegroundAndTheFocusOnOKFromAnotherProgram)
{
    WarningSettings settings(1);
    HostProcess monitor(L"/monitor:" + std::to_wstring(kSession));
    HWND hMonitor = monitor.WaitForMonitorWindow();
    ASSERT_NE(nullptr, hMonitor);
    HWND hOther = CreateWindowExW(0, L"EDIT", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, hOther);
    for (WORD vk : {static_cast<WORD>(VK_RETURN), static_cast<WORD>(VK_SPACE)}) {
        SCOPED_TRACE(vk == VK_RETURN ? "Enter" : "Space");
        SetForegroundWindow(hOther);
        SetFocus(hOther);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        ASSERT_EQ(hOther, GetForegroundWindow());
        PostMyCompanyMsg(hMonitor, KVMSG_SHOW_WARNING, kSession);
        HWND hBox = FindMsgEx(monitor.pi.dwProcessId);
        ASSERT_NE(nullptr, hBox);
        HWND hOK = GetDlgItem(hBox, IDC_MSGEX_FIRST);
        GUITHREADINFO gui = {sizeof(gui)};
        // A hang guard only: the box takes the foreground as it opens.
        for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 5000; Sleep(20)) {
            GetGUIThreadInfo(GetWindowThreadProcessId(hBox, nullptr), &gui);
            if (GetForegroundWindow() == hBox && gui.hwndFocus == hOK)
                break;
        }
        EXPECT_EQ(hBox, GetForegroundWindow());
        EXPECT_EQ(hOK, gui.hwndFocus) << "the focus is on OK";
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        EXPECT_TRUE(WaitGone(hBox, 5000)) << "the key answered the box";
        if (IsWindow(hBox) && IsWindowVisible(hBox))
            CloseMsgEx(hBox, MsgExClose::FirstButton);
        Sleep(300);
    }
    DestroyWindow(hOther);
    PostMyCompanyMsg(hMonitor, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

// A window of the monitor's class made by another program, whose thread never answers: the
// service's monitor runs beside it, the warning goes to the monitor the service named (and
// without a name to the product's own), and the utility's reload is bounded and reaches the
// monitor.
TEST(WarningProcess, AWindowOfTheClassThatNeverAnswersIsPassedOver)
{
    WarningSettings settings(0);
    ImpostorWindow impostor;
    HWND hImpostor = impostor.Wait();
    ASSERT_NE(nullptr, hImpostor);

    SessionEvents events(kSession);
    HostProcess monitor(L"/monitor:" + std::to_wstring(kSession) + events.Args(), TRUE);
    HWND hMonitor = monitor.WaitForMonitorWindow();
    ASSERT_NE(nullptr, hMonitor) << "the service's monitor runs";
    EXPECT_NE(hImpostor, hMonitor);

    for (const std::wstring& strArgs : {L" /monitor-pid:" + std::to_wstring(monitor.pi.dwProcessId), std::wstring()}) {
        SCOPED_TRACE(std::string(strArgs.begin(), strArgs.end()));
        HostProcess warning(L"/msg:" + std::to_wstring(kSession) + strArgs);
        EXPECT_EQ(0u, warning.WaitForExit(10000));
        HWND hBox = FindMsgEx(monitor.pi.dwProcessId);
        ASSERT_NE(nullptr, hBox) << "the warning reaches the real monitor";
        EXPECT_EQ(nullptr, FindMsgEx(warning.pi.dwProcessId, nullptr, 0));
        events.idle.Clear();
        EXPECT_TRUE(CloseMsgEx(hBox, MsgExClose::FirstButton));
        EXPECT_TRUE(events.idle.Wait(5000));
    }

    const ReloadPastImpostor reload = SendReloadPastImpostor(impostor);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), reload.dwWait) << "the reload waits for no hung window";
    EXPECT_EQ(1, reload.nAnswered) << "the monitor answered, the impostor did not";
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), monitor.WaitForExit(0));
    PostMyCompanyMsg(hMonitor, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

// The open box says nMinutes in its text and counts down from them; then it is closed.
void ExpectMinutesAndClose(HWND hBox, int nMinutes)
{
    ASSERT_NE(nullptr, hBox);
    std::wstring strShown = kShown;
    strShown.replace(strShown.find(L"4 minute"), 1, std::to_wstring(nMinutes));
    const MsgExView view = ReadMsgEx(hBox);
    EXPECT_EQ(strShown, view.strText);
    EXPECT_NEAR(60L * nMinutes, CountdownSeconds(view.strLive), 2) << view.strLive.c_str();
    EXPECT_TRUE(CloseMsgEx(hBox, MsgExClose::FirstButton));
}

// The settings changed after the monitor loaded them (a policy, or a reload of the service
// that the monitor never hears of): the box says and counts down the minutes the service
// passes, whoever shows it; a line without usable minutes leaves the monitor's own.
TEST(WarningProcess, TheBoxSaysAndCountsDownTheMinutesTheServicePasses)
{
    WarningSettings settings(0);
    HostProcess monitor(L"/monitor:" + std::to_wstring(kSession));
    HWND hMonitor = monitor.WaitForMonitorWindow();
    ASSERT_NE(nullptr, hMonitor);
    {
        RegKey key;
        ASSERT_TRUE(key.Open(kProductKey, nullptr, 1));
        key.PutDword(L"MessageTimeout", 7, 0);  // the monitor still holds 4
    }
    const std::wstring strPid = L" /monitor-pid:" + std::to_wstring(monitor.pi.dwProcessId);
    const struct {
        std::wstring strArgs;
        int nShown;
    } cases[] = {
        {strPid + L" /minutes:30", 30},
        {strPid + L" /minutes:1", 1},
        {L" /minutes:1000", 1000},
        {strPid, 4},
        {strPid + L" /minutes:10000", 4},
        {strPid + L" /minutes:0", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.strArgs.begin(), c.strArgs.end()));
        HostProcess warning(L"/msg:" + std::to_wstring(kSession) + c.strArgs);
        EXPECT_EQ(0u, warning.WaitForExit(10000)) << "it hands the warning over and ends";
        ExpectMinutesAndClose(FindMsgEx(monitor.pi.dwProcessId), c.nShown);
    }
    PostMyCompanyMsg(hMonitor, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));

    // Without a monitor the warning process shows the box itself, with the settings it reads.
    const struct {
        const wchar_t* pszArgs;
        int nShown;
    } alone[] = {{L" /minutes:30", 30}, {L"", 7}, {L" /minutes:10000", 7}};
    for (const auto& c : alone) {
        SCOPED_TRACE(testing::Message() << "alone:" << std::string(c.pszArgs, c.pszArgs + wcslen(c.pszArgs)));
        HostProcess warning(L"/msg:" + std::to_wstring(kSession) + c.pszArgs);
        ExpectMinutesAndClose(FindMsgEx(warning.pi.dwProcessId), c.nShown);
        EXPECT_EQ(0u, warning.WaitForExit(10000));
    }
}

// Any program of the session can post code 304: a burst of them, whatever their value, gives
// the open box and one more after it, and the monitor goes on.
TEST(WarningProcess, BurstOfRequestsGivesOneMoreBoxAndTheMonitorGoesOn)
{
    WarningSettings settings(0);
    HostProcess monitor(L"/monitor:" + std::to_wstring(kSession));
    HWND hMonitor = monitor.WaitForMonitorWindow();
    ASSERT_NE(nullptr, hMonitor);
    PostMyCompanyMsg(hMonitor, KVMSG_SHOW_WARNING, kSession);
    HWND hFirst = FindMsgEx(monitor.pi.dwProcessId);
    ASSERT_NE(nullptr, hFirst);
    for (int i = 0; i < 50; ++i)
        PostMyCompanyMsg(hMonitor, KVMSG_SHOW_WARNING, i % 2 ? static_cast<LPARAM>(0xDEADBEEF) : -1);
    Sleep(1000);
    EXPECT_EQ(nullptr, FindMsgEx(monitor.pi.dwProcessId, hFirst, 0)) << "one box at a time";
    CloseMsgEx(hFirst, MsgExClose::FirstButton);
    HWND hSecond = FindMsgEx(monitor.pi.dwProcessId, hFirst);
    ASSERT_NE(nullptr, hSecond);
    ExpectTheWarning(ReadMsgEx(hSecond));
    CloseMsgEx(hSecond, MsgExClose::Esc);
    ASSERT_TRUE(WaitGone(hSecond));
    HWND hThird = FindMsgEx(monitor.pi.dwProcessId, hSecond, 1500);
    EXPECT_EQ(nullptr, hThird);
    if (hThird)
        CloseMsgEx(hThird, MsgExClose::FirstButton);
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), monitor.WaitForExit(0));
    EXPECT_EQ(hMonitor, FindWindowW(kMonitorWndClass, nullptr));
    PostMyCompanyMsg(hMonitor, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

} // namespace
