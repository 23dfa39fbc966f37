// "/msg" with the real service host executable of this build: it hands the warning to the
// session's monitor (a "/monitor" process) and ends at once, or shows it itself and ends
// when it is closed. The monitor's full-screen window, and that closing signals nothing.
#include "engine/service/session/Signals.h"
#include "foundation/RegKey.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/MsgExProbe.h"
#include "tests/common/Screenshot.h"
#include "tests/common/SessionEvents.h"
#include "toolkit/CompanyMsg.h"
#include "toolkit/MsgExRes.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>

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
    explicit HostProcess(const std::wstring& strArgs)
        : ChildProcess(L"\"" + BinFolder() + L"\\" + kHost + L"\" " + strArgs, BinFolder())
    {
    }
    HWND WaitForMonitorWindow(DWORD dwMs = 15000) { return WaitForWindow(kMonitorWndClass, dwMs); }
};

// The warning's settings in the product key; removed again afterwards. Input monitoring is
// off, so that only a signal of the warning itself could set the session's events.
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
        key.PutDword(L"MonitorKB", 0, 0);
        key.PutDword(L"MonitorMouse", 0, 0);
        key.PutDword(L"MonitorCPU", 0, 0);
        key.PutStr(L"MessageText", kText, 0);
    }
    ~WarningSettings() { Remove(); }
    static void Remove()
    {
        RegKey key;
        if (!key.Open(kProductKey, nullptr, 1))
            return;
        for (const wchar_t* pszName :
             {L"Enable", L"MessageTimeout", L"FullScreen", L"MonitorKB", L"MonitorMouse", L"MonitorCPU", L"MessageText"})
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

TEST(WarningProcess, WithAMonitorItPostsTheRequestAndTheMonitorShowsItFullScreen)
{
    WarningSettings settings(1);
    SessionEvents events(kSession);
    HostProcess monitor(L"/monitor:" + std::to_wstring(kSession));
    HWND hMonitor = monitor.WaitForMonitorWindow();
    ASSERT_NE(nullptr, hMonitor);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const RECT rcVirtual = VirtualScreen();
    const LONG lFirstStyle = GetWindowLongW(hMonitor, GWL_STYLE);

    for (MsgExClose how : {MsgExClose::FirstButton, MsgExClose::Esc, MsgExClose::Enter, MsgExClose::CloseBox}) {
        SCOPED_TRACE(CloseName(how));
        events.idle.Clear();
        events.cancel.Clear();
        DWORD dwStart = GetTickCount();
        HostProcess warning(L"/msg:" + std::to_wstring(kSession));
        EXPECT_EQ(0u, warning.WaitForExit(5000));
        EXPECT_LT(GetTickCount() - dwStart, 5000u);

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
        if (how == MsgExClose::FirstButton) {
            RECT rcScreen = {0, 0, cx, cy};
            WritePng(ScreenshotFolder() + (sizeof(void*) == 8 ? L"warning-monitor-64.png" : L"warning-monitor-32.png"),
                     CaptureScreen(rcScreen));
        }

        // Watched from here as closely as this process can: when the box is first seen hidden
        // or gone, the cover has been put back already (the monitor does it on the answer).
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
            << ", topmost " << ((atBoxGone.lExStyle & WS_EX_TOPMOST) != 0) << ", style " << std::hex << atBoxGone.lStyle
            << " of first " << lFirstStyle;
        printf("%s: cover put back %lu ms after the close was asked for\n", CloseName(how), dwRestoredAfter);
        // The monitor puts its window back after the box's loop has ended.
        auto bRestored = [hMonitor] {
            RECT rcNow;
            GetWindowRect(hMonitor, &rcNow);
            return !IsWindowVisible(hMonitor) && rcNow.right - rcNow.left == 1 &&
                   !(GetWindowLongW(hMonitor, GWL_EXSTYLE) & WS_EX_TOPMOST);
        };
        for (DWORD dwWait = GetTickCount(); GetTickCount() - dwWait < 5000 && !bRestored();)
            Sleep(50);
        GetWindowRect(hMonitor, &rc);
        EXPECT_EQ(1, rc.right - rc.left);
        EXPECT_EQ(1, rc.bottom - rc.top);
        EXPECT_FALSE(IsWindowVisible(hMonitor));
        EXPECT_FALSE(GetWindowLongW(hMonitor, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(lFirstStyle, GetWindowLongW(hMonitor, GWL_STYLE));
        Sleep(1500);  // longer than the monitor's one-second tick
        EXPECT_FALSE(events.idle.IsSet()) << "closing the box is no activity report";
        EXPECT_FALSE(events.cancel.IsSet());
        EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), monitor.WaitForExit(0)) << "the monitor goes on";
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
