// Activity pacing of the session monitor, driven without a clock: scenarios of input,
// ticks and session notifications with the reports each step must make.
#include "engine/monitor/ActivityPacer.h"
#include "engine/service/session/Signals.h"
#include <gtest/gtest.h>
#include <wtsapi32.h>
#include <vector>

namespace {

const DWORD kOwnSession = 3;

enum StepKind { Input, Tick, Change, Ending, Answer };

struct Step {
    StepKind kind;
    DWORD dwAt;       // tick count (Input, Tick, Answer)
    int nArg;         // activity kind (Input), notification code (Change)
    int nReport;      // kind reported by this step, 0 none (Answer too)
    int bReadCpu;     // Tick: processor to be read
    LPARAM lSession;  // Change: the notification's session
};

Step In(DWORD dwAt, int nKind, int nReport) { return {Input, dwAt, nKind, nReport, 0, 0}; }
Step Tk(DWORD dwAt, int nReport, int bReadCpu = 0) { return {Tick, dwAt, 0, nReport, bReadCpu, 0}; }
Step Ch(int nCode, LPARAM lSession = kOwnSession) { return {Change, 0, nCode, 0, 0, lSession}; }
Step End() { return {Ending, 0, 0, 0, 0, 0}; }
Step Ans(DWORD dwAt, int nReport) { return {Answer, dwAt, 0, nReport, 0, 0}; }

ActivityFilter Filter(int bEnable, int bKB, int bMouse, int bCPU = 0)
{
    ActivityFilter f;
    f.bEnable = bEnable;
    f.bMonitorKB = bKB;
    f.bMonitorMouse = bMouse;
    f.bMonitorCPU = bCPU;
    return f;
}

struct Scenario {
    const char* pszName;
    ActivityFilter filter;
    DWORD dwStartTick;  // dwLastSignalTick at the start
    std::vector<Step> steps;
};

TEST(ActivityPacer, Scenarios)
{
    const int K = ACTIVITY_KEYBOARD, M = ACTIVITY_MOUSE, S = ACTIVITY_SESSION;
    const Scenario scenarios[] = {
        {"first input after start is reported at once", Filter(1, 1, 1), 0, {In(5000, K, K)}},
        {"input 0.3 s after a report waits for the tick; more input adds nothing",
         Filter(1, 1, 1), 0,
         {In(5000, K, K), In(5300, K, 0), In(5400, M, 0), In(5900, K, 0), Tk(6000, K), Tk(7000, 0)}},
        {"after a tick's report the next input is spaced from that tick", Filter(1, 1, 1), 0,
         {In(5000, M, M), In(5100, M, 0), Tk(5200, M), In(6100, M, 0), Tk(6200, M), In(7300, K, K)}},
        {"a quiet second lets the next input through at once", Filter(1, 1, 1), 0,
         {In(5000, K, K), In(6000, K, K), In(6999, M, 0), Tk(7100, M)}},
        {"MonitorMouse 0 drops mouse input, keyboard counts", Filter(1, 1, 0), 0,
         {In(5000, M, 0), Tk(5500, 0), In(5600, K, K)}},
        {"MonitorKB 0 drops keyboard input, mouse counts", Filter(1, 0, 1), 0,
         {In(5000, K, 0), Tk(5500, 0), In(5600, M, M)}},
        {"Enable 0 drops input; session returns still count", Filter(0, 1, 1, 1), 0,
         {In(5000, K, 0), In(5000, M, 0), Tk(5500, 0, 1), Ch(WTS_SESSION_UNLOCK), Tk(6500, S)}},
        {"unlock replaces a waiting keyboard kind: one report", Filter(1, 1, 1), 0,
         {In(5000, K, K), In(5300, K, 0), Ch(WTS_SESSION_UNLOCK), Tk(6000, S), Tk(7000, 0)}},
        {"connects count; lock, log-on, disconnect and other sessions do not", Filter(1, 1, 1), 0,
         {Ch(WTS_SESSION_LOCK), Ch(WTS_SESSION_LOGON), Ch(WTS_CONSOLE_DISCONNECT), Ch(WTS_SESSION_UNLOCK, 4),
          Tk(5000, 0), Ch(WTS_CONSOLE_CONNECT), Tk(6000, S), Ch(WTS_REMOTE_CONNECT), Tk(7000, S)}},
        {"a tick that reports input does not read the processor", Filter(1, 1, 1, 1), 0,
         {In(5000, K, K), In(5100, K, 0), Tk(5200, K, 0), Tk(6200, 0, 1)}},
        {"the processor is read only with MonitorCPU", Filter(1, 1, 1, 0), 0, {Tk(5000, 0, 0)}},
        {"once the session ends nothing is reported, a stored kind stays", Filter(1, 1, 1, 1), 0,
         {End(), In(9000, K, 0), Tk(9500, 0, 0), Tk(10500, 0, 0), In(11000, M, 0), Tk(12000, 0, 0)}},
        {"the tick counter's wrap is harmless", Filter(1, 1, 1), 0xFFFFFF00u,
         {In(0x100, K, 0), Tk(0x200, K), In(0x200 + 1000, M, M)}},
        {"the wrap with a full second passed reports at once", Filter(1, 1, 1), 0xFFFFFF00u, {In(0x300, K, K)}},
        {"an answer to the warning is reported at once whatever input is monitored", Filter(0, 0, 0), 0,
         {In(5000, K, 0), In(5000, M, 0), Ans(5000, S), Tk(6000, 0)}},
        {"an answer right after a report still goes out at once", Filter(1, 1, 1), 0,
         {In(5000, K, K), Ans(5100, S), Tk(6100, 0)}},
        {"an answer takes the place of a waiting kind and spaces the next input", Filter(1, 1, 1), 0,
         {In(5000, K, K), In(5300, M, 0), Ans(5400, S), Tk(6000, 0), In(6300, K, 0), Tk(6400, K)}},
        {"once the session ends an answer reports nothing", Filter(1, 1, 1), 0, {End(), Ans(5000, 0)}},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.pszName);
        ActivityPacer pacer;
        pacer.dwLastSignalTick = sc.dwStartTick;
        int nStep = 0;
        for (const Step& step : sc.steps) {
            SCOPED_TRACE(testing::Message() << "step " << nStep++);
            switch (step.kind) {
            case Input:
                EXPECT_EQ(step.nReport, pacer.OnInput(sc.filter, step.nArg, step.dwAt));
                break;
            case Tick: {
                int bReadCpu = -1;
                EXPECT_EQ(step.nReport, pacer.OnTick(sc.filter, step.dwAt, &bReadCpu));
                EXPECT_EQ(step.bReadCpu, bReadCpu);
                break;
            }
            case Change:
                pacer.OnSessionChange(static_cast<WPARAM>(step.nArg), step.lSession, kOwnSession);
                break;
            case Ending:
                pacer.bSessionEnding = 1;
                break;
            case Answer:
                EXPECT_EQ(step.nReport, pacer.OnWarningAnswered(step.dwAt));
                break;
            }
        }
    }
}

TEST(ActivityPacer, ProcessorLoadCountsAtAndAbovePercentCPU)
{
    const struct {
        int nPercent;
        unsigned nLoad;
        int bCounts;
    } cases[] = {
        {25, 24, 0}, {25, 25, 1}, {25, 26, 1}, {25, 100, 1}, {0, 0, 1},
        {100, 99, 0}, {100, 100, 1}, {-1, 100, 0},  // unsigned comparison: never
    };
    for (const auto& c : cases) {
        ActivityFilter filter;
        filter.nPercentCPU = c.nPercent;
        EXPECT_EQ(c.bCounts, ActivityPacer::IsCpuActivity(filter, c.nLoad)) << c.nPercent << "% at " << c.nLoad;
    }
}

// When the window's tick is needed: only for a waiting report (timed from the last one) and
// for "MonitorCPU"; an idle monitor needs none.
TEST(PacingTickDelay, TheTickRunsOnlyForAWaitingReportOrTheProcessorSample)
{
    const struct {
        const char* pszWhat;
        int bCPU;
        int bEnding;
        int nPending;
        DWORD dwLast, dwNow;
        DWORD dwExpected;
    } cases[] = {
        {"idle", 0, 0, 0, 5000, 90000, 0},
        {"idle, right after a report", 0, 0, 0, 5000, 5001, 0},
        {"input 300 ms after a report waits for the rest of the second", 0, 0, ACTIVITY_KEYBOARD, 5000, 5300, 700},
        {"input at the report's tick", 0, 0, ACTIVITY_MOUSE, 5000, 5000, 1000},
        {"a return to the session long after the last report goes at once", 0, 0, ACTIVITY_SESSION, 5000, 9000, 1},
        {"the second after a report, across the wrap", 0, 0, ACTIVITY_MOUSE, 0xFFFFFF00u, 0x00000064u, 644},
        {"MonitorCPU: the sample every second", 1, 0, 0, 5000, 90000, 1000},
        {"MonitorCPU with a waiting report: the report first", 1, 0, ACTIVITY_MOUSE, 5000, 5900, 100},
        {"the session ends: nothing more", 1, 1, ACTIVITY_MOUSE, 5000, 5300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ActivityPacer pacer;
        pacer.bSessionEnding = c.bEnding;
        pacer.nPendingActivity = c.nPending;
        pacer.dwLastSignalTick = c.dwLast;
        EXPECT_EQ(c.dwExpected, pacer.GetTickDelay(Filter(1, 1, 1, c.bCPU), c.dwNow));
    }
}

// The input that the tick delay holds back goes out on that tick, a second after the report.
TEST(PacingTickDelay, ATickAtTheDelayReportsTheHeldInputASecondAfterTheLast)
{
    ActivityPacer pacer;
    const ActivityFilter filter = Filter(1, 1, 1);
    EXPECT_EQ(ACTIVITY_KEYBOARD, pacer.OnInput(filter, ACTIVITY_KEYBOARD, 10000));
    EXPECT_EQ(0u, pacer.GetTickDelay(filter, 10000));
    EXPECT_EQ(0, pacer.OnInput(filter, ACTIVITY_MOUSE, 10250));
    const DWORD dwDelay = pacer.GetTickDelay(filter, 10250);
    EXPECT_EQ(750u, dwDelay);
    int bReadCpu = 1;
    EXPECT_EQ(ACTIVITY_MOUSE, pacer.OnTick(filter, 10250 + dwDelay, &bReadCpu));
    EXPECT_EQ(11000u, pacer.dwLastSignalTick);
    EXPECT_EQ(0u, pacer.GetTickDelay(filter, 11000)) << "nothing waits: the tick stops";
}

} // namespace
