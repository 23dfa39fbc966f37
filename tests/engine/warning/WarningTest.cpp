// The log-off warning in this process: its text rule as the box shows it, the full-screen
// monitor window behind it, how each way of closing ends it, and one box at a time.
#include "engine/monitor/LogoffWarning.h"
#include "engine/service/session/Signals.h"
#include "tests/common/EngineModule.h"
#include "tests/common/MsgExProbe.h"
#include "tests/common/Screenshot.h"
#include "toolkit/CSWnd.h"
#include "toolkit/MsgEx.h"
#include "toolkit/MsgExRes.h"
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring BuiltInText(long nMinutes)
{
    wchar_t szTemplate[512] = L"";
    LoadStringW(UseEngineLibrary(), 100, szTemplate, 512);
    std::wstring strText = szTemplate;
    size_t nAt = strText.find(L"%d");
    if (nAt != std::wstring::npos)
        strText.replace(nAt, 2, std::to_wstring(nMinutes));
    return strText;
}

void FillOpts(MyOpts& opts, const wchar_t* pszText, int nMinutes, int bFullScreen)
{
    opts.Reset();
    wcsncpy(opts.szMsgText, pszText, MyOpts::nTextChars - 1);
    opts.szMsgText[MyOpts::nTextChars - 1] = 0;
    opts.nMsgTimeout = nMinutes;
    opts.bFullScreen = bFullScreen;
}

// A window of the monitor's class made as the monitor makes it: a window object, top-level,
// 1 x 1, hidden, no background brush.
class FakeMonitorWindow {
public:
    FakeMonitorWindow()
    {
        CSWnd::RegisterClassExW(0, kMonitorWndClass);
        hWnd = wnd.Create(kMonitorWndClass, kMonitorWndClass, 0, 300, 300, 1, 1, GetDesktopWindow(), nullptr);
    }
    ~FakeMonitorWindow()
    {
        wnd.Destroy();
        CSWnd::UnregisterClassW(kMonitorWndClass);
    }
    CSWnd wnd;
    HWND hWnd;
};

struct WindowState {
    RECT rc = {};
    bool bVisible = false;
    bool bTopmost = false;
};

WindowState StateOf(HWND hWnd)
{
    WindowState state;
    GetWindowRect(hWnd, &state.rc);
    state.bVisible = IsWindowVisible(hWnd) != 0;
    state.bTopmost = (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return state;
}

// The result of the last box, from a seam around the product's box.
int nLastResult = 0;
int RecordingBox(HWND hOwner, UINT uFlags, const wchar_t* pszText)
{
    nLastResult = LogoffWarningBox(hOwner, uFlags, pszText);
    return nLastResult;
}

class Warning : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, UseEngineLibrary());
        pfnLogoffWarningBox = RecordingBox;
    }
    void TearDown() override { pfnLogoffWarningBox = MsgEx; }
};

// Runs ShowLogoffWarning on this thread while pfnWatch looks at the box from another one.
template <class Watch>
void ShowWhile(MyOpts& opts, Watch watch)
{
    std::thread watcher(watch);
    ShowLogoffWarning(&opts, opts.nMsgTimeout);
    watcher.join();
}

TEST_F(Warning, TextFollowsOnlyPercentDAndPercentPercentAsTheBoxShowsIt)
{
    std::wstring strLong(505, L'x');
    std::wstring strLongPercent = strLong + L"%d%%";  // 509 characters, 511 once shown
    std::wstring strCut(500, L'y');
    strCut += L"%d%d%d%d";  // too long once the numbers are in: cut, a number never in two
    const struct {
        std::wstring strText;
        int nMinutes;
        std::wstring strShown;
    } kCases[] = {
        {L"", 5, BuiltInText(5)},
        {L"Logged off in %d minutes.", 3, L"Logged off in 3 minutes."},
        {L"No number here.", 3, L"No number here."},
        {L"%s %n %1 %x %ld %5d %", 2, L"%s %n %1 %x %ld %5d %"},
        {L"100%% idle, %%d stays, %d%d", 12, L"100% idle, %d stays, 1212"},
        {L"%%%d%%", 0, L"%0%"},
        {strLongPercent, 10, strLong + L"10%"},
        {strCut, 100, std::wstring(500, L'y') + L"100100100"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text of " << c.strText.size() << " characters, " << c.nMinutes);
        MyOpts opts;
        FillOpts(opts, c.strText.c_str(), c.nMinutes, 0);
        wchar_t szText[512];
        GetLogoffWarningText(opts, opts.nMsgTimeout, szText, 512);
        EXPECT_EQ(c.strShown, szText);
        MsgExView view;
        ShowWhile(opts, [&view] {
            HWND hBox = FindMsgEx(GetCurrentProcessId());
            view = ReadMsgEx(hBox);
            CloseMsgEx(hBox, MsgExClose::FirstButton);
        });
        EXPECT_EQ(c.strShown, view.strText);
        EXPECT_LE(view.strText.size(), 511u);
    }
}

TEST_F(Warning, BoxIsTheWarningWithOneCentredOKTopmost)
{
    MyOpts opts;
        FillOpts(opts, L"", 5, 0);
    MsgExView view;
    ShowWhile(opts, [&view] {
        HWND hBox = FindMsgEx(GetCurrentProcessId());
        view = ReadMsgEx(hBox);
        CloseMsgEx(hBox, MsgExClose::FirstButton);
    });
    ASSERT_NE(nullptr, view.hDlg);
    EXPECT_EQ(L"Kelvane", view.strCaption);
    EXPECT_EQ(IDI_MSGEX_WARNING, view.nIconId);
    EXPECT_TRUE(view.bTopmost);
    EXPECT_FALSE(view.bCheckVisible);
    ASSERT_EQ(1u, view.buttons.size());
    EXPECT_EQ(L"OK", view.buttons[0].strText);
    EXPECT_TRUE(view.buttons[0].bDefault);
    EXPECT_TRUE(view.buttons[0].bFocused);
    int nMid = (view.buttons[0].rc.left + view.buttons[0].rc.right) / 2;
    EXPECT_NEAR((view.rcClient.left + view.rcClient.right) / 2, nMid, 1);
    EXPECT_EQ(IDOK, nLastResult);
}

TEST_F(Warning, FullScreenCoversThePrimaryScreenTopmostWhileTheBoxIsOpen)
{
    FakeMonitorWindow monitor;
    ASSERT_NE(nullptr, monitor.hWnd);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    MyOpts opts;
        FillOpts(opts, L"", 1, 1);
    WindowState during;
    HWND hOwner = nullptr;
    MsgExView view;
    ShowWhile(opts, [&] {
        HWND hBox = FindMsgEx(GetCurrentProcessId());
        Sleep(300);
        during = StateOf(monitor.hWnd);
        hOwner = GetWindow(hBox, GW_OWNER);
        view = ReadMsgEx(hBox);
        RECT rcScreen = {0, 0, cx, cy};
        WritePng(ScreenshotFolder() + L"warning-fullscreen.png", CaptureScreen(rcScreen));
        CloseMsgEx(hBox, MsgExClose::FirstButton);
    });
    EXPECT_EQ(0, during.rc.left);
    EXPECT_EQ(0, during.rc.top);
    EXPECT_EQ(cx, during.rc.right);
    EXPECT_EQ(cy, during.rc.bottom);
    EXPECT_TRUE(during.bVisible);
    EXPECT_TRUE(during.bTopmost);
    EXPECT_EQ(monitor.hWnd, hOwner);
    EXPECT_TRUE(view.bTopmost);
    EXPECT_EQ(IDI_MSGEX_WARNING, view.nIconId) << "the box is seen above the covering window";

    WindowState after = StateOf(monitor.hWnd);
    EXPECT_EQ(1, after.rc.right - after.rc.left);
    EXPECT_EQ(1, after.rc.bottom - after.rc.top);
    EXPECT_FALSE(after.bVisible);
    EXPECT_FALSE(after.bTopmost);
}

TEST_F(Warning, WithoutFullScreenOrWithoutMonitorTheBoxHasNoOwner)
{
    for (int bWithMonitor : {1, 0}) {
        SCOPED_TRACE(bWithMonitor ? "FullScreen off, monitor window present" : "FullScreen on, no monitor window");
        std::unique_ptr<FakeMonitorWindow> monitor(bWithMonitor ? new FakeMonitorWindow : nullptr);
        WindowState before = bWithMonitor ? StateOf(monitor->hWnd) : WindowState();
        MyOpts opts;
        FillOpts(opts, L"text", 1, bWithMonitor ? 0 : 1);
        HWND hOwner = reinterpret_cast<HWND>(1);
        WindowState during;
        ShowWhile(opts, [&] {
            HWND hBox = FindMsgEx(GetCurrentProcessId());
            hOwner = GetWindow(hBox, GW_OWNER);
            if (monitor)
                during = StateOf(monitor->hWnd);
            CloseMsgEx(hBox, MsgExClose::FirstButton);
        });
        EXPECT_EQ(nullptr, hOwner);
        if (monitor) {
            EXPECT_EQ(before.rc.right - before.rc.left, during.rc.right - during.rc.left);
            EXPECT_FALSE(during.bVisible);
            EXPECT_FALSE(during.bTopmost);
        }
        EXPECT_EQ(IDOK, nLastResult);
    }
}

TEST_F(Warning, EachWayOfClosingEndsTheWarning)
{
    FakeMonitorWindow monitor;
    const struct {
        MsgExClose how;
        int nResult;
    } kWays[] = {
        {MsgExClose::FirstButton, IDOK}, {MsgExClose::Enter, IDOK}, {MsgExClose::Esc, IDCANCEL},
        {MsgExClose::CloseBox, IDCANCEL}, {MsgExClose::KeyY, IDYES}, {MsgExClose::KeyN, IDNO},
    };
    for (const auto& way : kWays) {
        SCOPED_TRACE(CloseName(way.how));
        MyOpts opts;
        FillOpts(opts, L"", 2, 1);
        nLastResult = 0;
        bool bGone = false;
        ShowWhile(opts, [&] {
            HWND hBox = FindMsgEx(GetCurrentProcessId());
            bGone = CloseMsgEx(hBox, way.how);
        });
        EXPECT_TRUE(bGone);
        EXPECT_EQ(way.nResult, nLastResult);
        EXPECT_FALSE(IsWindowVisible(monitor.hWnd));
    }
}

// The monitor shows the warning from its window procedure: a request that arrives while a
// box is open runs inside that box's loop.
const UINT kRequest = WM_APP + 4;
MyOpts* pRequestOpts = nullptr;
LRESULT CALLBACK RequestProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kRequest) {
        ShowLogoffWarning(pRequestOpts, pRequestOpts->nMsgTimeout);
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

BOOL CALLBACK CountBox(HWND hWnd, LPARAM lParam)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (dwPid == GetCurrentProcessId() && IsWindowVisible(hWnd) && GetDlgItem(hWnd, IDC_MSGEX_ICON))
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

int CountBoxes()
{
    int n = 0;
    EnumWindows(CountBox, reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST_F(Warning, SecondRequestWaitsForTheOpenBoxThenShowsANewOne)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RequestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvWarningRequests";
    RegisterClassW(&wc);
    HWND hRequests = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hRequests);
    MyOpts opts;
        FillOpts(opts, L"Idle for %d minutes", 4, 0);
    pRequestOpts = &opts;

    // One request, then a second one while its box is open, then a burst of twenty more:
    // the burst adds nothing to the one that already waits.
    for (int nBurst : {1, 20}) {
        SCOPED_TRACE(testing::Message() << nBurst << " further request(s) while the first box is open");
        HWND hFirst = nullptr, hSecond = nullptr, hThird = nullptr;
        int nWhileFirst = 0, nWhileSecond = 0;
        std::atomic<bool> bDone{false};
        std::thread watcher([&] {
            hFirst = FindMsgEx(GetCurrentProcessId());
            for (int i = 0; i < nBurst; ++i)
                PostMessageW(hRequests, kRequest, 0, 0);
            Sleep(700);
            nWhileFirst = CountBoxes();
            CloseMsgEx(hFirst, MsgExClose::FirstButton);
            hSecond = FindMsgEx(GetCurrentProcessId(), hFirst);
            Sleep(300);
            nWhileSecond = CountBoxes();
            CloseMsgEx(hSecond, MsgExClose::Esc);
            hThird = FindMsgEx(GetCurrentProcessId(), hSecond, 1500);
            if (hThird && hThird != hFirst)
                CloseMsgEx(hThird, MsgExClose::FirstButton);
            while (!bDone)
                Sleep(20);
        });
        PostMessageW(hRequests, kRequest, 0, 0);
        MSG msg;
        // This thread's loop plays the monitor's: the first request's box runs inside it.
        for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 15000 && !(hSecond && WaitGone(hSecond, 0));) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 2000;) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        bDone = true;
        watcher.join();
        EXPECT_NE(nullptr, hFirst);
        EXPECT_EQ(1, nWhileFirst);
        ASSERT_NE(nullptr, hSecond);
        EXPECT_NE(hFirst, hSecond);
        EXPECT_EQ(1, nWhileSecond);
        EXPECT_EQ(nullptr, hThird);
        EXPECT_EQ(0, CountBoxes());
        EXPECT_EQ(nullptr, MsgExGetOpenWnd());
    }
    DestroyWindow(hRequests);
}

RECT MonitorWorkArea()
{
    MONITORINFO mi = {sizeof(mi)};
    POINT ptOrigin = {0, 0};
    GetMonitorInfoW(MonitorFromPoint(ptOrigin, MONITOR_DEFAULTTOPRIMARY), &mi);
    return mi.rcWork;
}

TEST_F(Warning, CountdownUnderTheTextGoesDownEachSecond)
{
    FakeMonitorWindow monitor;
    MyOpts opts;
    FillOpts(opts, L"", 5, 1);
    MsgExView first, later;
    ShowWhile(opts, [&] {
        HWND hBox = FindMsgEx(GetCurrentProcessId());
        first = ReadMsgEx(hBox);
        Sleep(2000);
        later = ReadMsgEx(hBox);
        CloseMsgEx(hBox, MsgExClose::FirstButton);
    });
    ASSERT_TRUE(first.bLiveVisible);
    const long nFirst = CountdownSeconds(first.strLive), nLater = CountdownSeconds(later.strLive);
    EXPECT_NEAR(300, nFirst, 1) << first.strLive.c_str();
    EXPECT_NEAR(2, nFirst - nLater, 1) << first.strLive.c_str() << " then " << later.strLive.c_str();
    // Under the text, inside the box's frame, above the line over the buttons.
    EXPECT_GE(first.rcLive.top, first.rcText.bottom);
    EXPECT_LE(first.rcLive.bottom, first.rcLine.top);
    EXPECT_GE(first.rcLive.left, first.rcFrame.left);
    EXPECT_LE(first.rcLive.right, first.rcFrame.right);
    EXPECT_EQ(first.rcText.left, first.rcLive.left);
}

TEST_F(Warning, CountdownAtZeroStaysAndAThousandMinutesFitTheLine)
{
    const struct {
        int nMinutes;
        const wchar_t* pszShown;
        long nSeconds;
    } kCases[] = {
        {0, L"Log off in 0:00", 0},
        {1000, L"Log off in 16:40:00", 60000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nMinutes);
        MyOpts opts;
        FillOpts(opts, L"", c.nMinutes, 0);
        MsgExView first, later;
        SIZE sizeText = {};
        RECT rcLive = {};
        ShowWhile(opts, [&] {
            HWND hBox = FindMsgEx(GetCurrentProcessId());
            first = ReadMsgEx(hBox);
            HWND hLive = GetDlgItem(hBox, IDC_MSGEX_LIVE);
            GetClientRect(hLive, &rcLive);
            HDC hdc = GetDC(hLive);
            HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageW(hLive, WM_GETFONT, 0, 0)));
            GetTextExtentPoint32W(hdc, first.strLive.c_str(), static_cast<int>(first.strLive.size()), &sizeText);
            SelectObject(hdc, hOld);
            ReleaseDC(hLive, hdc);
            Sleep(1300);
            later = ReadMsgEx(hBox);
            CloseMsgEx(hBox, MsgExClose::FirstButton);
        });
        EXPECT_NEAR(c.nSeconds, CountdownSeconds(first.strLive), 1) << first.strLive.c_str();
        if (!c.nSeconds) {
            EXPECT_EQ(std::wstring(c.pszShown), first.strLive);
            EXPECT_EQ(std::wstring(c.pszShown), later.strLive) << "stays at 0:00";
        }
        EXPECT_GT(sizeText.cx, 0);
        EXPECT_LE(sizeText.cx, rcLive.right - rcLive.left) << "the line fits its control";
        EXPECT_LE(sizeText.cy, rcLive.bottom - rcLive.top);
    }
}

// In this process, as the monitor does: the cover's style and place while the box is open,
// the box centred on the primary monitor's work area, and the first style afterwards.
TEST_F(Warning, CoverIsACaptionlessToolPopupOverTheVirtualScreenWithTheBoxOnThePrimary)
{
    FakeMonitorWindow monitor;
    const LONG lFirstStyle = GetWindowLongW(monitor.hWnd, GWL_STYLE);
    const LONG lFirstExStyle = GetWindowLongW(monitor.hWnd, GWL_EXSTYLE);
    const RECT rcVirtual = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const RECT rcWork = MonitorWorkArea();
    MyOpts opts;
    FillOpts(opts, L"", 3, 1);
    LONG lStyle = 0, lExStyle = 0;
    RECT rcCover = {}, rcBox = {};
    ShowWhile(opts, [&] {
        HWND hBox = FindMsgEx(GetCurrentProcessId());
        lStyle = GetWindowLongW(monitor.hWnd, GWL_STYLE);
        lExStyle = GetWindowLongW(monitor.hWnd, GWL_EXSTYLE);
        GetWindowRect(monitor.hWnd, &rcCover);
        GetWindowRect(hBox, &rcBox);
        CloseMsgEx(hBox, MsgExClose::FirstButton);
    });
    EXPECT_EQ(0, lStyle & WS_CAPTION);
    EXPECT_EQ(0, lStyle & (WS_THICKFRAME | WS_SYSMENU | WS_BORDER));
    EXPECT_NE(0, lStyle & WS_POPUP);
    EXPECT_NE(0, lExStyle & WS_EX_TOOLWINDOW) << "no taskbar entry";
    EXPECT_NE(0, lExStyle & WS_EX_TOPMOST);
    EXPECT_EQ(rcVirtual.left, rcCover.left);
    EXPECT_EQ(rcVirtual.top, rcCover.top);
    EXPECT_EQ(rcVirtual.right, rcCover.right);
    EXPECT_EQ(rcVirtual.bottom, rcCover.bottom);
    EXPECT_NEAR((rcWork.left + rcWork.right) / 2, (rcBox.left + rcBox.right) / 2, 1);
    EXPECT_NEAR((rcWork.top + rcWork.bottom) / 2, (rcBox.top + rcBox.bottom) / 2, 1);
    EXPECT_EQ(lFirstStyle, GetWindowLongW(monitor.hWnd, GWL_STYLE));
    EXPECT_EQ(lFirstExStyle, GetWindowLongW(monitor.hWnd, GWL_EXSTYLE));
}

} // namespace
