// The session monitor's window driven by messages in this process: kinds and filtering,
// processor load through the seam, session returns, the end of the session, codes 301 and
// 302, the settings dialog's notification, and the quit event while a warning box is open.
#include "engine/monitor/MonitorWindows.h"
#include "engine/monitor/Monitor_Wnd.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/Signals.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/common/ScratchKey.h"
#include "tests/common/SessionEvents.h"
#include "toolkit/CompanyMsg.h"
#include <gtest/gtest.h>
#include <wtsapi32.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const DWORD kSession = 7301;
const wchar_t kWndClass[] = L"KvMonitorWndTest";

DWORD dwFakeTick = 100000;
DWORD WINAPI FakeTick()
{
    return dwFakeTick;
}
unsigned nFakeLoad = 0;
int nLoadReads = 0;
unsigned FakeLoad()
{
    ++nLoadReads;
    return nFakeLoad;
}

// A window standing in for the settings dialog; collects the activity kinds posted to it.
class FakeDialog {
public:
    FakeDialog()
    {
        hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetSharedDlgMainWnd(hWnd);
    }
    ~FakeDialog()
    {
        SetSharedDlgMainWnd(nullptr);
        DestroyWindow(hWnd);
    }
    std::vector<int> TakeKinds()
    {
        std::vector<int> kinds;
        MSG msg;
        while (PeekMessageW(&msg, hWnd, GetMyCompanyMsg(), GetMyCompanyMsg(), PM_REMOVE)) {
            EXPECT_EQ(static_cast<WPARAM>(KVMSG_ACTIVITY), msg.wParam);
            kinds.push_back(static_cast<int>(msg.lParam));
        }
        return kinds;
    }
    HWND hWnd;
};

class MonitorWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { CSWnd::RegisterClassExW(0, kWndClass); }
    static void TearDownTestSuite() { CSWnd::UnregisterClassW(kWndClass); }

    void SetUp() override
    {
        Monitor_Wnd::pfnTickCount = FakeTick;
        Monitor_Wnd::pfnCpuUsage = FakeLoad;
        nLoadReads = 0;
        nFakeLoad = 0;
        dwFakeTick += 10000;
        wnd.AdoptSignals(events.Duplicates());
    }
    void TearDown() override
    {
        Monitor_Wnd::pfnTickCount = GetTickCount;
        if (wnd.hWnd)
            wnd.Destroy();
    }

    void Create(int bEnable, int bKB, int bMouse, int bCPU, int nPercent)
    {
        wnd.opts.Reset();
        wnd.opts.bEnable = bEnable;
        wnd.opts.bMonitorKB = bKB;
        wnd.opts.bMonitorMouse = bMouse;
        wnd.opts.bMonitorCPU = bCPU;
        wnd.opts.nPercentCPU = nPercent;
        ASSERT_TRUE(wnd.Create(kWndClass, L"", 0, 0, 0, 1, 1, nullptr, nullptr));
        // The test drives the ticks itself.
        wnd.timer.Stop();
    }
    void Tick() { wnd.SendMsg(WM_TIMER, Monitor_Wnd::kTimerId, 0); }

    SessionEvents events{kSession};
    FakeDialog dialog;
    Monitor_Wnd wnd{kSession};
};

TEST_F(MonitorWindow, InputKindsAndTheirOptions)
{
    const struct {
        int bEnable, bKB, bMouse;
        int nKind;
        int bReported;
    } cases[] = {
        {1, 1, 1, ACTIVITY_KEYBOARD, 1}, {1, 1, 1, ACTIVITY_MOUSE, 1},
        {1, 0, 1, ACTIVITY_KEYBOARD, 0}, {1, 0, 1, ACTIVITY_MOUSE, 1},
        {1, 1, 0, ACTIVITY_MOUSE, 0},    {1, 1, 0, ACTIVITY_KEYBOARD, 1},
        {0, 1, 1, ACTIVITY_KEYBOARD, 0}, {0, 1, 1, ACTIVITY_MOUSE, 0},
    };
    Create(1, 1, 1, 0, 25);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Enable " << c.bEnable << " KB " << c.bKB << " Mouse " << c.bMouse
                                        << " kind " << c.nKind);
        wnd.opts.bEnable = c.bEnable;
        wnd.opts.bMonitorKB = c.bKB;
        wnd.opts.bMonitorMouse = c.bMouse;
        dwFakeTick += 5000;
        ActivityHook_CallBack(c.nKind, &wnd);
        EXPECT_EQ(c.bReported, events.idle.IsSet());
        EXPECT_EQ(c.bReported ? std::vector<int>{c.nKind} : std::vector<int>{}, dialog.TakeKinds());
        // A dropped input is not kept for the tick either.
        Tick();
        EXPECT_FALSE(events.idle.IsSet());
    }
}

TEST_F(MonitorWindow, InputWithinASecondIsMergedIntoOneReportAtTheTick)
{
    Create(1, 1, 1, 0, 25);
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    EXPECT_TRUE(events.idle.IsSet());
    dwFakeTick += 300;
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    dwFakeTick += 100;
    ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
    EXPECT_FALSE(events.idle.IsSet());
    Tick();
    EXPECT_TRUE(events.idle.IsSet());
    EXPECT_EQ((std::vector<int>{ACTIVITY_KEYBOARD, ACTIVITY_KEYBOARD}), dialog.TakeKinds());
    Tick();
    EXPECT_FALSE(events.idle.IsSet());
}

// A burst costs one arming of the tick: input while a report waits, and a session return
// that waits for the same tick, leave the running tick as it is.
TEST_F(MonitorWindow, InputWhileAReportWaitsLeavesTheArmedTickAlone)
{
    Create(1, 1, 1, 0, 25);
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    EXPECT_TRUE(events.idle.IsSet());
    dwFakeTick += 100;
    ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
    ASSERT_TRUE(wnd.timer.IsRunning());
    const unsigned nArmed = wnd.timer.nStarts;
    for (int i = 0; i < 50; ++i) {
        dwFakeTick += 10;
        ActivityHook_CallBack(i % 2 ? ACTIVITY_MOUSE : ACTIVITY_KEYBOARD, &wnd);
    }
    wnd.SendMsg(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, kSession);
    EXPECT_EQ(nArmed, wnd.timer.nStarts) << "the tick was armed again during the burst";
    EXPECT_FALSE(events.idle.IsSet());
    dwFakeTick += 400;
    Tick();
    EXPECT_TRUE(events.idle.IsSet());
    EXPECT_EQ((std::vector<int>{ACTIVITY_KEYBOARD, ACTIVITY_SESSION}), dialog.TakeKinds());
    EXPECT_FALSE(wnd.timer.IsRunning()) << "nothing waits any more";
}

TEST_F(MonitorWindow, ProcessorLoadAtAndAroundPercentCPU)
{
    Create(1, 1, 1, 1, 40);
    const struct {
        unsigned nLoad;
        int bReported;
    } cases[] = {{39, 0}, {40, 1}, {41, 1}, {0, 0}, {100, 1}};
    for (const auto& c : cases) {
        nFakeLoad = c.nLoad;
        Tick();
        EXPECT_EQ(c.bReported, events.idle.IsSet()) << "load " << c.nLoad;
        EXPECT_EQ(c.bReported ? std::vector<int>{ACTIVITY_CPU} : std::vector<int>{}, dialog.TakeKinds());
    }
    EXPECT_EQ(5, nLoadReads);
    // Enable does not stop processor reports; PercentCPU 0 reports every tick.
    wnd.opts.bEnable = 0;
    wnd.opts.nPercentCPU = 0;
    nFakeLoad = 0;
    Tick();
    EXPECT_TRUE(events.idle.IsSet());
    // MonitorCPU 0: the load is not even read.
    wnd.opts.bMonitorCPU = 0;
    Tick();
    EXPECT_FALSE(events.idle.IsSet());
    EXPECT_EQ(6, nLoadReads);
}

TEST_F(MonitorWindow, ReturnToTheSessionIsReportedAtTheNextTick)
{
    Create(0, 1, 1, 0, 25);
    const struct {
        WPARAM wCode;
        DWORD dwSession;
        int bReported;
    } cases[] = {
        {WTS_SESSION_UNLOCK, kSession, 1},      {WTS_CONSOLE_CONNECT, kSession, 1},
        {WTS_REMOTE_CONNECT, kSession, 1},      {WTS_SESSION_LOCK, kSession, 0},
        {WTS_SESSION_LOGON, kSession, 0},       {WTS_SESSION_LOGOFF, kSession, 0},
        {WTS_CONSOLE_DISCONNECT, kSession, 0},  {WTS_REMOTE_DISCONNECT, kSession, 0},
        {WTS_SESSION_REMOTE_CONTROL, kSession, 0}, {WTS_SESSION_UNLOCK, kSession + 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.wCode << " session " << c.dwSession);
        wnd.SendMsg(WM_WTSSESSION_CHANGE, c.wCode, c.dwSession);
        EXPECT_FALSE(events.idle.IsSet());
        Tick();
        EXPECT_EQ(c.bReported, events.idle.IsSet());
        EXPECT_EQ(c.bReported ? std::vector<int>{ACTIVITY_SESSION} : std::vector<int>{}, dialog.TakeKinds());
    }
}

TEST_F(MonitorWindow, EndOfSessionSetsTheCancelEventAndStopsReports)
{
    Create(1, 1, 1, 1, 0);
    // Called off by another program: nothing changes.
    wnd.SendMsg(WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(events.cancel.IsSet());
    ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
    EXPECT_TRUE(events.idle.IsSet());

    wnd.SendMsg(WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(events.cancel.IsSet());
    dwFakeTick += 5000;
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    Tick();
    wnd.SendMsg(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, kSession);
    Tick();
    EXPECT_FALSE(events.idle.IsSet());
    EXPECT_EQ(0, nLoadReads);
}

TEST_F(MonitorWindow, MissingEventsLoseTheReportQuietly)
{
    Create(1, 1, 1, 0, 25);
    wnd.idle.Close();
    wnd.cancel.Close();
    EXPECT_EQ(0, wnd.SignalActivity(ACTIVITY_KEYBOARD));
    EXPECT_TRUE(dialog.TakeKinds().empty());
    wnd.SendMsg(WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(1, wnd.pacer.bSessionEnding);
}

// The settings dialog's thread is stuck: the report must neither wait for it nor get lost.
TEST_F(MonitorWindow, HungSettingsDialogNeverHoldsTheMonitorUp)
{
    Create(1, 1, 1, 0, 25);
    struct Stuck {
        HANDLE hCreated = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE hRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND hDlg = nullptr;
        std::vector<int> kinds;
    } stuck;
    std::thread dialogThread([&stuck] {
            Stuck* s = &stuck;
            s->hDlg = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            SetEvent(s->hCreated);
            WaitForSingleObject(s->hRelease, INFINITE);
            MSG msg;
            while (PeekMessageW(&msg, s->hDlg, GetMyCompanyMsg(), GetMyCompanyMsg(), PM_REMOVE))
                s->kinds.push_back(static_cast<int>(msg.lParam));
            DestroyWindow(s->hDlg);
        });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(stuck.hCreated, 5000));
    SetSharedDlgMainWnd(stuck.hDlg);
    // Reported from a second thread, so that a monitor that waits for the dialog fails here
    // instead of hanging the test.
    HANDLE hSignalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int nFirst = 0, nSecond = 0;
    std::thread signaller([&] {
        nFirst = wnd.SignalActivity(ACTIVITY_MOUSE);
        nSecond = wnd.SignalActivity(ACTIVITY_KEYBOARD);
        SetEvent(hSignalled);
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hSignalled, 3000));
    EXPECT_TRUE(events.idle.IsSet());
    SetEvent(stuck.hRelease);
    signaller.join();
    CloseHandle(hSignalled);
    EXPECT_EQ(1, nFirst);
    EXPECT_EQ(1, nSecond);
    dialogThread.join();
    EXPECT_EQ((std::vector<int>{ACTIVITY_MOUSE, ACTIVITY_KEYBOARD}), stuck.kinds);
    // A handle that names no window any more: nothing is sent, the report still counts.
    SetSharedDlgMainWnd(stuck.hDlg);
    EXPECT_EQ(1, wnd.SignalActivity(ACTIVITY_MOUSE));
    CloseHandle(stuck.hCreated);
    CloseHandle(stuck.hRelease);
}

TEST_F(MonitorWindow, Code301DestroysTheWindowAndPostsQuit)
{
    Create(1, 1, 1, 0, 25);
    HWND hWnd = wnd.hWnd;
    SendMyCompanyMsg(hWnd, KVMSG_MONITOR_QUIT, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(nullptr, wnd.hWnd);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);
    // Codes the monitor does not know change nothing.
    Create(1, 1, 1, 0, 25);
    SendMyCompanyMsg(wnd.hWnd, KVMSG_ACTIVITY, ACTIVITY_MOUSE);
    SendMyCompanyMsg(wnd.hWnd, 999, 0);
    EXPECT_TRUE(IsWindow(wnd.hWnd));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// What the warning's box ended with, for the seam: 1 answered by the user, 0 gone without an
// answer. Input settings seen while it was open, for the check that the box ran.
int nBoxAnswer = 0;
int nBoxesShown = 0;
int nMinutesShown = 0;
int AnsweredWarning(MyOpts*, int nMinutes)
{
    ++nBoxesShown;
    nMinutesShown = nMinutes;
    return nBoxAnswer;
}

// Answering the warning keeps the session like an unlock, whatever input is monitored: one
// report at once, as a session activity. A box that went without an answer reports nothing.
TEST_F(MonitorWindow, AnsweringTheWarningIsActivityWhateverInputIsMonitored)
{
    int (*pfnSaved)(MyOpts*, int) = Monitor_Wnd::pfnShowWarning;
    Monitor_Wnd::pfnShowWarning = AnsweredWarning;
    const struct {
        int bEnable, bKB, bMouse, bCPU;
        int nAnswer;
        int bReported;
    } cases[] = {
        {1, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 1}, {1, 1, 0, 0, 1, 1}, {1, 0, 0, 1, 1, 1},
        {1, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 1}, {1, 0, 0, 1, 0, 0}, {1, 1, 1, 0, 0, 0},
    };
    Create(1, 1, 1, 0, 25);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Enable " << c.bEnable << " KB " << c.bKB << " Mouse " << c.bMouse
                                        << " CPU " << c.bCPU << " answer " << c.nAnswer);
        wnd.opts.bEnable = c.bEnable;
        wnd.opts.bMonitorKB = c.bKB;
        wnd.opts.bMonitorMouse = c.bMouse;
        wnd.opts.bMonitorCPU = c.bCPU;
        nFakeLoad = 0;
        dwFakeTick += 5000;
        // The user's click and key on the box reach the monitor first (held input goes out at
        // the tick): after them, only the answer could set the event.
        ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
        ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
        Tick();
        events.idle.Clear();
        dialog.TakeKinds();
        nBoxAnswer = c.nAnswer;
        const int nShown = nBoxesShown;
        SendMyCompanyMsg(wnd.hWnd, KVMSG_SHOW_WARNING, kSession);
        EXPECT_EQ(nShown + 1, nBoxesShown);
        EXPECT_EQ(c.bReported, events.idle.IsSet());
        EXPECT_EQ(c.bReported ? std::vector<int>{ACTIVITY_SESSION} : std::vector<int>{}, dialog.TakeKinds());
        // Reported once: the next tick has nothing left.
        wnd.opts.bMonitorCPU = 0;
        Tick();
        EXPECT_FALSE(events.idle.IsSet());
    }
    // Once the session ends, an answer reports nothing either.
    wnd.SendMsg(WM_ENDSESSION, TRUE, 0);
    nBoxAnswer = 1;
    SendMyCompanyMsg(wnd.hWnd, KVMSG_SHOW_WARNING, kSession);
    EXPECT_FALSE(events.idle.IsSet());
    Monitor_Wnd::pfnShowWarning = pfnSaved;
}

// Any program can send WM_CLOSE: the window stays and goes on reporting.
TEST_F(MonitorWindow, CloseRequestsAreIgnored)
{
    Create(1, 1, 1, 0, 25);
    HWND hWnd = wnd.hWnd;
    EXPECT_EQ(0, SendMessageW(hWnd, WM_CLOSE, 0, 0));
    PostMessageW(hWnd, WM_CLOSE, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(hWnd, wnd.hWnd);
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    EXPECT_TRUE(events.idle.IsSet());
    dwFakeTick += 300;
    ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
    EXPECT_TRUE(wnd.timer.IsRunning()) << "the held input has its tick";
}

// However the window goes, the loop ends: without a quit message, quit event or service.
HWND hToDestroy = nullptr;
int bGuardFired = 0;
void CALLBACK DestroyFromTimer(HWND, UINT, UINT_PTR, DWORD)
{
    DestroyWindow(hToDestroy);
}
void CALLBACK GuardFromTimer(HWND, UINT, UINT_PTR, DWORD)
{
    bGuardFired = 1;
    PostQuitMessage(7);
}

TEST_F(MonitorWindow, TheLoopEndsOnceTheWindowIsGone)
{
    Create(1, 1, 1, 0, 25);
    wnd.quit.Close();
    CloseHandle(wnd.hService);
    wnd.hService = nullptr;
    hToDestroy = wnd.hWnd;
    bGuardFired = 0;
    const UINT_PTR idTimer = SetTimer(nullptr, 0, 100, DestroyFromTimer);
    // Ends a loop that fails to see it.
    const UINT_PTR idGuard = SetTimer(nullptr, 0, 20000, GuardFromTimer);
    RunMonitorLoop(wnd);
    KillTimer(nullptr, idTimer);
    KillTimer(nullptr, idGuard);
    EXPECT_FALSE(IsWindow(hToDestroy));
    EXPECT_EQ(nullptr, wnd.hWnd);
    EXPECT_FALSE(bGuardFired) << "the loop went on without its window";
}

// Events written while a test looks.
std::vector<std::vector<std::wstring>> foreignReports;
void RecordEvent(DWORD dwEventId, WORD, WORD nStrings, const wchar_t* const* ppszStrings)
{
    EXPECT_EQ(MSG_FOREIGN_MONITOR_WINDOW, dwEventId);
    std::vector<std::wstring> strings;
    for (WORD i = 0; i < nStrings; ++i)
        strings.push_back(ppszStrings[i]);
    foreignReports.push_back(strings);
}

// This test program is not the product's host executable: its window of the monitor's class
// is another program's. A monitor of the service passes it over and reports it once; one
// started by hand leaves the desktop to it, as to any monitor before it.
TEST_F(MonitorWindow, AnotherProgramsWindowUnderTheClassIsPassedOverAndReportedOnce)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kMonitorWndClass;
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND hImpostor = CreateWindowExW(0, kMonitorWndClass, kMonitorWndClass, 0, 0, 0, 1, 1, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(hImpostor);
    EXPECT_FALSE(IsOwnProgramsWindow(hImpostor));
    wchar_t szOurs[MAX_PATH];
    GetModuleFileNameW(nullptr, szOurs, MAX_PATH);

    MonitorWindowCensus census = CountMonitorWindows();
    EXPECT_EQ(0, census.nOwn);
    EXPECT_EQ(1, census.nForeign);
    EXPECT_EQ(hImpostor, census.hForeign);
    EXPECT_EQ(nullptr, FindMonitorWindow(0)) << "no window of the product's program";
    EXPECT_EQ(hImpostor, FindMonitorWindow(GetCurrentProcessId()));
    EXPECT_EQ(nullptr, FindMonitorWindow(GetCurrentProcessId() + 4));

    foreignReports.clear();
    EventLog::SetSink(RecordEvent);
    const KVMonitorSignals ofTheService = events.Duplicates();
    EXPECT_TRUE(WaitForNoMonitor(ofTheService));
    ASSERT_EQ(1u, foreignReports.size());
    ASSERT_EQ(2u, foreignReports[0].size());
    EXPECT_FALSE(foreignReports[0][0].empty()) << "the session's user";
    EXPECT_EQ(0, _wcsicmp(szOurs, foreignReports[0][1].c_str())) << "the window's program";
    const KVMonitorSignals byHand;
    EXPECT_FALSE(WaitForNoMonitor(byHand));
    EXPECT_EQ(1u, foreignReports.size()) << "only a monitor of the service reports";
    EventLog::SetSink(nullptr);
    for (HANDLE h : ofTheService.ah)
        CloseHandle(h);

    DestroyWindow(hImpostor);
    UnregisterClassW(kMonitorWndClass, GetModuleHandleW(nullptr));
    EXPECT_TRUE(WaitForNoMonitor(byHand));
}

TEST_F(MonitorWindow, Code302ReloadsTheOptions)
{
    ScratchKey key(L"MonitorWindow");
    AppInstance app(GetModuleHandleW(nullptr), nullptr);
    app.SetAppRootKey(key.Path());
    ProductInfo::EnterApp(&app);
    {
        RegKey reg;
        ASSERT_TRUE(reg.Open(key.Path(), nullptr, 1));
        reg.PutDword(L"Enable", 1, 0);
        reg.PutDword(L"MonitorKB", 0, 0);
        reg.PutStr(L"MessageText", L"Save your work", 0);
        reg.PutStr(L"MessageTextIfLocked", L"not for the monitor", 0);
    }
    Create(0, 1, 1, 0, 25);
    SendMyCompanyMsg(wnd.hWnd, KVMSG_MONITOR_RELOAD, 0);
    EXPECT_EQ(1, wnd.opts.bEnable);
    EXPECT_EQ(0, wnd.opts.bMonitorKB);
    EXPECT_EQ(1, wnd.opts.bMonitorMouse);
    EXPECT_STREQ(L"Save your work", wnd.opts.szMsgText);
    EXPECT_STREQ(L"", wnd.opts.szMsgTextLocked);
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    EXPECT_FALSE(events.idle.IsSet());
    ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
    EXPECT_TRUE(events.idle.IsSet());
    // A key that cannot be read leaves the defaults: monitoring off.
    key.Remove();
    SendMyCompanyMsg(wnd.hWnd, KVMSG_MONITOR_RELOAD, 0);
    EXPECT_EQ(0, wnd.opts.bEnable);
    EXPECT_EQ(1, wnd.opts.bMonitorKB);
    ProductInfo::LeaveApp(&app);
}

// The warning shows the minutes that the request brings when "MessageTimeout" allows them,
// else the monitor's own; the request without minutes keeps its meaning for every sender.
TEST_F(MonitorWindow, TheWarningShowsTheMinutesOfTheRequestOrItsOwn)
{
    int (*pfnSaved)(MyOpts*, int) = Monitor_Wnd::pfnShowWarning;
    Monitor_Wnd::pfnShowWarning = AnsweredWarning;
    const struct {
        WPARAM wCode;
        LPARAM lValue;
        int nShown;
    } cases[] = {
        {KVMSG_SHOW_WARNING_MINUTES, 30, 30},
        {KVMSG_SHOW_WARNING_MINUTES, 9999, 9999},
        {KVMSG_SHOW_WARNING_MINUTES, 0, 5},
        {KVMSG_SHOW_WARNING_MINUTES, 10000, 5},
        {KVMSG_SHOW_WARNING_MINUTES, -1, 5},
        {KVMSG_SHOW_WARNING, kSession, 5},
        {KVMSG_SHOW_WARNING, 30, 5},
    };
    Create(1, 1, 1, 0, 25);
    wnd.opts.nMsgTimeout = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.wCode << ", value " << c.lValue);
        const int nShown = nBoxesShown;
        nMinutesShown = -1;
        SendMyCompanyMsg(wnd.hWnd, c.wCode, c.lValue);
        EXPECT_EQ(nShown + 1, nBoxesShown);
        EXPECT_EQ(c.nShown, nMinutesShown);
        EXPECT_EQ(5, wnd.opts.nMsgTimeout) << "the monitor's own setting stays";
    }
    Monitor_Wnd::pfnShowWarning = pfnSaved;
}

// The warning box shown for code 304 runs its own loop on the monitor's thread.
const wchar_t kBoxCaption[] = L"Kelvane test warning";
int ShowTestWarning(MyOpts*, int)
{
    HWND hOwner = FindWindowW(kWndClass, nullptr);
    MessageBoxW(hOwner, L"idle", kBoxCaption, MB_OK);
    return 0;
}

TEST_F(MonitorWindow, QuitEventClosesAnOpenWarningAndEndsTheMonitor)
{
    int (*pfnSaved)(MyOpts*, int) = Monitor_Wnd::pfnShowWarning;
    Monitor_Wnd::pfnShowWarning = ShowTestWarning;
    Monitor_Wnd::pfnTickCount = GetTickCount;
    Create(1, 1, 1, 0, 25);
    wnd.timer.Start(wnd.hWnd, Monitor_Wnd::kTimerPeriod, nullptr, Monitor_Wnd::kTimerId);
    ASSERT_TRUE(wnd.quit.CreateOrOpen(nullptr, 0, TRUE, FALSE, nullptr));
    struct Watch {
        HANDLE hQuit;
        int bBoxSeen = 0;
        int bForced = 0;
    } watch{wnd.quit};
    std::thread watchThread([&watch] {
            Watch* w = &watch;
            HWND hBox = nullptr;
            for (int i = 0; i < 100 && !hBox; ++i, Sleep(50))
                hBox = FindWindowW(L"#32770", kBoxCaption);
            w->bBoxSeen = hBox != nullptr;
            Sleep(300);
            SetEvent(w->hQuit);
            // The monitor must close the box itself; only a failing monitor needs this.
            for (int i = 0; i < 300 && IsWindow(hBox); ++i)
                Sleep(50);
            if (IsWindow(hBox)) {
                w->bForced = 1;
                PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            }
        });
    PostMyCompanyMsg(wnd.hWnd, KVMSG_SHOW_WARNING, kSession);
    MSG msg;
    DWORD dwStart = GetTickCount();
    int bQuit = 0;
    while (!bQuit && GetTickCount() - dwStart < 30000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                bQuit = 1;
                break;
            }
            DispatchMessageW(&msg);
        }
        if (!bQuit)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    watchThread.join();
    Monitor_Wnd::pfnShowWarning = pfnSaved;
    EXPECT_TRUE(watch.bBoxSeen);
    EXPECT_TRUE(bQuit);
    EXPECT_FALSE(watch.bForced);
    EXPECT_EQ(nullptr, wnd.hWnd);
    EXPECT_EQ(nullptr, FindWindowW(L"#32770", kBoxCaption));
}

// Runs the window's messages for dwMs of real time; counts the timer messages it gets by id.
struct TimerCount {
    int nTick = 0;       // Monitor_Wnd::kTimerId
    int nHookCheck = 0;  // HookWatch::kTimerId
    int nOther = 0;
};
TimerCount PumpFor(HWND hWnd, DWORD dwMs)
{
    TimerCount count;
    const DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == hWnd) {
                if (msg.wParam == Monitor_Wnd::kTimerId)
                    ++count.nTick;
                else if (msg.wParam == HookWatch::kTimerId)
                    ++count.nHookCheck;
                else
                    ++count.nOther;
            }
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return count;
}

// Runs the window's messages until a reference timer of this thread, armed now for dwRefMs,
// goes off, or until nStopAfter of the window's ticks came first. Timers of one thread go off
// in the order they are due, however late the thread runs: the window's ticks that come
// first were due sooner. onTick runs after each tick was handled.
int TicksBefore(HWND hWnd, DWORD dwRefMs, int nStopAfter, const std::function<void()>& onTick)
{
    const UINT_PTR idRef = SetTimer(nullptr, 0, dwRefMs, nullptr);
    int nTicks = 0;
    bool bRef = false;
    while (!bRef && nTicks < nStopAfter) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0)
            break;
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == idRef) {
            bRef = true;
            continue;
        }
        DispatchMessageW(&msg);
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == Monitor_Wnd::kTimerId) {
            ++nTicks;
            if (onTick)
                onTick();
        }
    }
    KillTimer(nullptr, idRef);
    return nTicks;
}

// Real timers and the real clock: an idle monitor gets no timer message (its hook check comes
// once a minute); held input brings one tick, a second after the last report; "MonitorCPU"
// ticks every second until it is switched off.
TEST_F(MonitorWindow, AnIdleMonitorGetsNoTimerMessageUntilSomethingWaits)
{
    Monitor_Wnd::pfnTickCount = GetTickCount;
    wnd.opts.Reset();
    wnd.opts.bEnable = 1;
    wnd.opts.bMonitorCPU = 0;
    ASSERT_TRUE(wnd.Create(kWndClass, L"", 0, 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_FALSE(wnd.timer.IsRunning());
    TimerCount idle = PumpFor(wnd.hWnd, 2500);
    EXPECT_EQ(0, idle.nTick);
    EXPECT_EQ(0, idle.nHookCheck);
    EXPECT_EQ(0, idle.nOther);

    // A burst: the first input at once, the rest merged into one report at one tick, due a
    // second after the first: later than a reference of half that, sooner than one of twice.
    const DWORD dwSpacing = ActivityPacer::kMinReportSpacing;
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    EXPECT_TRUE(events.idle.IsSet());
    const DWORD dwFirst = wnd.pacer.dwLastSignalTick;
    ActivityHook_CallBack(ACTIVITY_MOUSE, &wnd);
    ActivityHook_CallBack(ACTIVITY_KEYBOARD, &wnd);
    EXPECT_TRUE(wnd.timer.IsRunning());
    bool bReported = false;
    auto seeReport = [&] { bReported = bReported || events.idle.IsSet(); };
    EXPECT_EQ(0, TicksBefore(wnd.hWnd, dwSpacing / 2, 1, seeReport)) << "no tick before half a second";
    EXPECT_FALSE(bReported);
    TicksBefore(wnd.hWnd, 2 * dwSpacing, 2, seeReport);
    ASSERT_TRUE(bReported) << "the held input was reported before two seconds";
    EXPECT_GE(wnd.pacer.dwLastSignalTick - dwFirst, dwSpacing) << "at most one report a second";
    TimerCount after = PumpFor(wnd.hWnd, 2500);
    EXPECT_EQ(0, after.nTick) << "nothing waits: the tick was stopped";
    EXPECT_FALSE(wnd.timer.IsRunning());
    EXPECT_FALSE(events.idle.IsSet());
    EXPECT_EQ(0, nLoadReads);

    // The processor sample runs only while MonitorCPU is on, every second: each tick comes
    // before a reference of a second and a half, armed with the tick before; none sooner than
    // half a second.
    wnd.opts.bMonitorCPU = 1;
    wnd.opts.nPercentCPU = 101;
    wnd.ArmTimer(0);
    EXPECT_EQ(0, TicksBefore(wnd.hWnd, dwSpacing / 2, 1, nullptr)) << "no sample before half a second";
    int nCpuTicks = 0;
    for (int i = 0; i < 3; ++i)
        nCpuTicks += TicksBefore(wnd.hWnd, dwSpacing + dwSpacing / 2, 1, nullptr);
    EXPECT_EQ(3, nCpuTicks) << "a sample every second";
    EXPECT_EQ(nCpuTicks, nLoadReads);
    wnd.opts.bMonitorCPU = 0;
    PumpFor(wnd.hWnd, 1200);
    const int nReads = nLoadReads;
    TimerCount off = PumpFor(wnd.hWnd, 2000);
    EXPECT_EQ(0, off.nTick);
    EXPECT_EQ(nReads, nLoadReads);
    EXPECT_FALSE(wnd.timer.IsRunning());
}

} // namespace
