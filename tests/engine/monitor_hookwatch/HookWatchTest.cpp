// The session monitor notices a hook that is gone or was never installed: input the hook
// missed is reported, and the hook is installed again.
#include "engine/monitor/DLL_Loader.h"
#include "engine/monitor/HookWatch.h"
#include "engine/monitor/Monitor_Wnd.h"
#include "tests/common/SessionEvents.h"
#include "toolkit/CompanyMsg.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

const DWORD kSession = 7303;
const wchar_t kWndClass[] = L"KvHookWatchTest";

TEST(HookWatch, DecisionOnTicks)
{
    const struct {
        DWORD dwLastInput, dwLastHookInput;
        int bHooked, bMissed, bReinstall;
        const char* pszWhy;
    } cases[] = {
        {50000, 50000, 1, 0, 0, "the hook delivered the last input"},
        {49000, 50000, 1, 0, 0, "input before the hook's last"},
        {51000, 50000, 1, 0, 0, "within the slack: the hook's report may trail the input"},
        {51001, 50000, 1, 1, 1, "input the hook did not deliver"},
        {110000, 50000, 1, 1, 1, "a minute of input the hook missed"},
        {50000, 50000, 0, 0, 1, "no hook and no input: install it again"},
        {60000, 50000, 0, 1, 1, "no hook, input since its last try"},
        {0x00001000, 0xFFFFF000, 1, 1, 1, "missed across the wrap of the tick counter"},
        {0xFFFFF000, 0x00000100, 1, 0, 0, "input before the wrap, the hook's after it"},
    };
    for (const auto& c : cases) {
        HookCheck check = DecideHookCheck(c.dwLastInput, c.dwLastHookInput, c.bHooked);
        EXPECT_EQ(c.bMissed, check.bMissed) << c.pszWhy;
        EXPECT_EQ(c.bReinstall, check.bReinstall) << c.pszWhy;
    }

    const struct {
        int bEnable, bKB, bMouse, nKind;
    } kinds[] = {
        {1, 1, 1, ACTIVITY_KEYBOARD}, {1, 1, 0, ACTIVITY_KEYBOARD}, {1, 0, 1, ACTIVITY_MOUSE},
        {1, 0, 0, 0},                 {0, 1, 1, 0},
    };
    for (const auto& k : kinds) {
        ActivityFilter filter;
        filter.bEnable = k.bEnable;
        filter.bMonitorKB = k.bKB;
        filter.bMonitorMouse = k.bMouse;
        EXPECT_EQ(k.nKind, MissedInputKind(filter)) << k.bEnable << k.bKB << k.bMouse;
    }
}

// A hook library whose first installation fails.
int nHookCalls = 0, nFailuresLeft = 0;
ActivityCallback pfnInstalled = nullptr;
int WINAPI FlakyDoDllHook(ActivityCallback pfnCallback, void*)
{
    ++nHookCalls;
    if (pfnCallback && nFailuresLeft > 0) {
        --nFailuresLeft;
        SetLastError(ERROR_HOOK_NOT_INSTALLED);
        return 0;
    }
    pfnInstalled = pfnCallback;
    return 1;
}
void CALLBACK IgnoreInput(int, void*) {}

DWORD dwFakeLastInput = 0;
BOOL WINAPI FakeLastInput(PLASTINPUTINFO pInfo)
{
    pInfo->dwTime = dwFakeLastInput;
    return TRUE;
}

TEST(HookWatch, AHookThatCouldNotBeInstalledIsInstalledByTheNextCheck)
{
    HookWatch::pfnGetLastInputInfo = FakeLastInput;
    HookWatch watch;
    nHookCalls = 0;
    nFailuresLeft = 1;
    pfnInstalled = nullptr;
    EXPECT_EQ(0, watch.Install(FlakyDoDllHook, IgnoreInput, nullptr)) << "the failure is seen";
    EXPECT_EQ(0, watch.bHooked);
    dwFakeLastInput = watch.dwLastHookInput;
    EXPECT_EQ(0, watch.OnCheck()) << "no input since";
    EXPECT_EQ(1, watch.bHooked);
    EXPECT_EQ(IgnoreInput, pfnInstalled);
    int nCalls = nHookCalls;
    EXPECT_EQ(0, watch.OnCheck());
    EXPECT_EQ(nCalls, nHookCalls) << "a working hook is left alone";
    dwFakeLastInput = watch.dwLastHookInput + 5000;
    EXPECT_EQ(1, watch.OnCheck()) << "input the hook missed";
    EXPECT_EQ(nCalls + 2, nHookCalls) << "removed and installed again";
    EXPECT_EQ(0, watch.OnCheck()) << "reported once";
    HookWatch::pfnGetLastInputInfo = GetLastInputInfo;
}

// The kinds the monitor reported, as the settings dialog sees them.
class ReportSink {
public:
    ReportSink()
    {
        hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetSharedDlgMainWnd(hWnd);
    }
    ~ReportSink()
    {
        SetSharedDlgMainWnd(nullptr);
        DestroyWindow(hWnd);
    }
    // Keeps a report that the pump took from the queue; nonzero when it was one.
    int Keep(const MSG& msg)
    {
        if (msg.hwnd != hWnd || msg.message != GetMyCompanyMsg())
            return 0;
        kinds.push_back(static_cast<int>(msg.lParam));
        return 1;
    }
    std::vector<int> Take()
    {
        std::vector<int> taken;
        taken.swap(kinds);
        return taken;
    }
    HWND hWnd;
    std::vector<int> kinds;
};

DWORD dwFakeTick = 500000;
DWORD WINAPI FakeTick()
{
    return dwFakeTick;
}

// Runs this thread's messages (the hook calls back during their retrieval) for dwMs, or
// with bUntilReport only until the first report has arrived.
void Pump(ReportSink& sink, DWORD dwMs, bool bUntilReport = false)
{
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwMs && !(bUntilReport && !sink.kinds.empty())) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (sink.Keep(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void MoveMouse()
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = 1;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof(INPUT));
}

// A mouse report through the pacer needs a quiet second of its clock first. Waits up to
// dwPumpMs for the report, so that a loaded machine delays it without failing the test.
std::vector<int> InputAndReports(ReportSink& sink, DWORD dwPumpMs)
{
    dwFakeTick += 5000;
    sink.Take();
    MoveMouse();
    Pump(sink, dwPumpMs, true);
    return sink.Take();
}

TEST(HookWatch, AHookRemovedBehindTheMonitorsBackComesBackAndMissedInputIsReported)
{
    DLL_Loader library;
    ASSERT_TRUE(library.Load(KV_HOOK_LIBRARY, 1));
    PfnDoDllHook pfnDoDllHook = reinterpret_cast<PfnDoDllHook>(reinterpret_cast<void*>(library.GetAPI("DoDllHook")));
    ASSERT_TRUE(pfnDoDllHook);

    SessionEvents events(kSession);
    ReportSink sink;
    Monitor_Wnd::pfnTickCount = FakeTick;
    HookWatch::nCheckPeriodMs = 1500;
    CSWnd::RegisterClassExW(0, kWndClass);
    {
        Monitor_Wnd wnd(kSession);
        wnd.AdoptSignals(events.Duplicates());  // a report is made only through the session's event
        wnd.opts.Reset();
        wnd.opts.bEnable = 1;
        wnd.opts.bMonitorKB = 0;  // missed input then counts as mouse, the kind sent here
        wnd.opts.bMonitorMouse = 1;
        ASSERT_TRUE(wnd.hookWatch.Install(pfnDoDllHook, ActivityHook_CallBack, &wnd));
        ASSERT_TRUE(wnd.Create(kWndClass, L"", 0, 0, 0, 1, 1, nullptr, nullptr));
        wnd.timer.Stop();  // the one-second tick is not needed here

        EXPECT_EQ(std::vector<int>{ACTIVITY_MOUSE}, InputAndReports(sink, 3000)) << "the hook works";

        pfnDoDllHook(nullptr, nullptr);  // behind the monitor's back, as the system does
        Pump(sink, HookWatch::nCheckPeriodMs + 500);  // a check without missed input changes nothing
        sink.Take();
        EXPECT_EQ(std::vector<int>{}, InputAndReports(sink, 300)) << "the hook is gone";
        EXPECT_EQ(std::vector<int>{ACTIVITY_MOUSE}, InputAndReports(sink, HookWatch::nCheckPeriodMs + 3000))
            << "the check reports the input the hook missed";
        EXPECT_EQ(1, wnd.hookWatch.bHooked);
        EXPECT_EQ(std::vector<int>{ACTIVITY_MOUSE}, InputAndReports(sink, 3000)) << "the hook is back";

        wnd.hookWatch.Remove();
        wnd.Destroy();
    }
    CSWnd::UnregisterClassW(kWndClass);
    HookWatch::nCheckPeriodMs = 60000;
    Monitor_Wnd::pfnTickCount = GetTickCount;
}

} // namespace
