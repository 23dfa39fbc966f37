// The idle clock driven by tick counts: warnings, log-offs, activity, "Enable", wrap, overflow.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/service/session/IdleClock.h"

namespace {

const DWORD kMin = 60000;

// One scripted session: times are milliseconds after the clock's start tick.
struct Script {
    long long nTimeout;
    long long nMessageTimeout;
    DWORD dwStart = 1000;
    std::vector<DWORD> activity;
    int bActive = 1;                   // connect state asked at the threshold
    DWORD dwEnableOffFrom = 0xFFFFFFFF;  // "Enable" off from this offset on
    DWORD dwEnableOffUntil = 0xFFFFFFFF;
    DWORD dwEnd = 60 * kMin;
    // Reloads: at the offset, the clock is retimed with these minutes.
    struct Retime {
        DWORD dwAt;
        long long nTimeout, nMessageTimeout;
    };
    std::vector<Retime> retimes;
};

// Runs the wait loop of a session in one-second steps and writes down what it did, as
// "Warn@<seconds>", "Logoff@…", "Disabled@…", "Overdue@…".
std::vector<std::string> RunSession(const Script& s)
{
    std::vector<std::string> log;
    IdleClock clock(s.nTimeout, s.nMessageTimeout, s.dwStart);
    size_t nextActivity = 0;
    for (DWORD t = 1000; t <= s.dwEnd; t += 1000) {
        const DWORD dwNow = s.dwStart + t;
        for (const Script::Retime& r : s.retimes) {
            if (r.dwAt == t)
                clock.Retime(r.nTimeout, r.nMessageTimeout, dwNow);
        }
        if (nextActivity < s.activity.size() && s.activity[nextActivity] == t) {
            clock.OnActivity(dwNow);
            nextActivity++;
            continue;
        }
        const int bEnable = !(t >= s.dwEnableOffFrom && t < s.dwEnableOffUntil);
        IdleStep step = clock.OnTimeout(dwNow, bEnable);
        const std::string at = "@" + std::to_string(t / 1000);
        if (step == IdleStep::Threshold) {
            step = clock.OnThreshold(dwNow, s.bActive);
            if (step == IdleStep::Wait) {
                log.push_back("Warn" + at + (s.retimes.empty() ? "" : "/" + std::to_string(clock.GetMessageTimeoutMinutes())));
                EXPECT_TRUE(clock.IsWarned());
            }
        }
        if (step == IdleStep::Disabled)
            log.push_back("Disabled" + at);
        if (step == IdleStep::DisabledOverdue)
            log.push_back("Overdue" + at);
        if (step == IdleStep::Logoff) {
            log.push_back("Logoff" + at);
            break;
        }
    }
    return log;
}

using Log = std::vector<std::string>;

TEST(IdleClock, WarnsAtTimeoutAndLogsOffMessageTimeoutLater)
{
    EXPECT_EQ((Log{"Warn@600", "Logoff@900"}), RunSession({10, 5}));
}

TEST(IdleClock, ActivityRestartsTheClockAlsoDuringTheWarning)
{
    Script s{10, 5};
    s.activity = {5 * kMin, 17 * kMin};  // once while watching, once while warned
    EXPECT_EQ((Log{"Warn@900", "Warn@1620", "Logoff@1920"}), RunSession(s));
}

TEST(IdleClock, MessageTimeoutZeroLogsOffAtTheTimeoutWithoutWarning)
{
    EXPECT_EQ((Log{"Logoff@600"}), RunSession({10, 0}));
}

TEST(IdleClock, InactiveSessionAtTheThresholdIsLoggedOffWithoutWarning)
{
    Script s{10, 5};
    s.bActive = 0;
    EXPECT_EQ((Log{"Logoff@600"}), RunSession(s));
}

// Reloads of a running clock ("Timeout" 10 and "MessageTimeout" 5 at the start): due times
// are counted again from the last activity, a warning given keeps the time it told, and each
// warning applies the M it names ("Warn@<seconds>/<M>").
TEST(IdleClock, RetimeCountsAgainFromTheLastActivityAndAWarningKeepsItsTime)
{
    struct Row {
        const char* pszCase;
        std::vector<Script::Retime> retimes;
        std::vector<DWORD> activity;
        Log expected;
    } rows[] = {
        {"Timeout lowered", {{2 * kMin, 5, 5}}, {}, {"Warn@300/5", "Logoff@600"}},
        {"Timeout raised", {{2 * kMin, 20, 5}}, {}, {"Warn@1200/5", "Logoff@1500"}},
        {"Timeout lowered below the idle time: warned at once, not logged off",
         {{8 * kMin, 1, 5}}, {}, {"Warn@480/5", "Logoff@780"}},
        {"counted from the last activity", {{7 * kMin, 5, 5}}, {4 * kMin}, {"Warn@540/5", "Logoff@840"}},
        {"MessageTimeout raised before the warning", {{kMin, 10, 20}}, {}, {"Warn@600/20", "Logoff@1800"}},
        {"MessageTimeout raised while warned", {{11 * kMin, 10, 20}}, {}, {"Warn@600/5", "Logoff@900"}},
        {"MessageTimeout lowered while warned", {{11 * kMin, 10, 1}}, {}, {"Warn@600/5", "Logoff@900"}},
        {"the new MessageTimeout from the next warning on", {{11 * kMin, 10, 2}}, {12 * kMin},
         {"Warn@600/5", "Warn@1320/2", "Logoff@1440"}},
        {"MessageTimeout 0 from a reload: logged off at the timeout", {{kMin, 10, 0}}, {}, {"Logoff@600"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        Script s{10, 5};
        s.retimes = row.retimes;
        s.activity = row.activity;
        EXPECT_EQ(row.expected, RunSession(s));
    }
}

TEST(IdleClock, IdleTimePastTimeoutPlusMessageTimeoutLogsOffAtOnce)
{
    IdleClock clock(10, 5, 5000);
    EXPECT_EQ(IdleStep::Wait, clock.OnTimeout(6000, 1));
    EXPECT_EQ(IdleStep::Logoff, clock.OnTimeout(5000 + 16 * kMin, 1)) << "the computer slept through both";

    IdleClock off(10, 5, 5000);
    EXPECT_EQ(IdleStep::DisabledOverdue, off.OnTimeout(5000 + 16 * kMin, 0));
    EXPECT_EQ(5000 + 16 * kMin, off.GetLastActivity()) << "the clock restarts";
    EXPECT_EQ(IdleStep::Wait, off.OnTimeout(5000 + 17 * kMin, 1));
}

TEST(IdleClock, EnableOffReportsAtEachThresholdAndRestarts)
{
    Script s{10, 5};
    s.dwEnableOffFrom = 0;
    s.dwEnableOffUntil = 25 * kMin;
    EXPECT_EQ((Log{"Disabled@600", "Disabled@1200", "Warn@1800", "Logoff@2100"}), RunSession(s));
}

TEST(IdleClock, CountsAcrossTheWrapOfTheTickCounter)
{
    const DWORD starts[] = {0xFFFFFFFFu - 5 * kMin, 0xFFFFFFFFu - 600000u + 500u, 0xFFFFFFFFu};
    for (DWORD dwStart : starts) {
        SCOPED_TRACE(dwStart);
        Script s{10, 5};
        s.dwStart = dwStart;
        EXPECT_EQ((Log{"Warn@600", "Logoff@900"}), RunSession(s));
    }
}

TEST(IdleClock, HugeAndNegativeMinutesAreComputedIn64Bits)
{
    struct Case {
        long long nTimeout;
        DWORD dwNotYet;    // elapsed ms that must not reach the timeout
        DWORD dwReached;   // elapsed ms that reaches it, 0 for never
    } cases[] = {
        {35792, 35791u * kMin, 35792u * kMin},  // beyond 2^31 ms: was negative in 32 bits
        {40000, 60 * kMin, 40000u * kMin},
        {71582, 71582u * kMin - 1, 71582u * kMin},  // just inside the counter's range
        {71583, 0xFFFFFFFFu, 0},                    // beyond the counter: never
        {1LL << 40, 0xFFFFFFFFu, 0},
        {-5, 0, 0},                                 // negative counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTimeout);
        IdleClock clock(c.nTimeout, 1LL << 40, 100);
        if (c.nTimeout < 0) {
            EXPECT_EQ(IdleStep::Threshold, clock.OnTimeout(100, 1));
            continue;
        }
        EXPECT_EQ(IdleStep::Wait, clock.OnTimeout(100 + c.dwNotYet, 1));
        if (c.dwReached) {
            EXPECT_EQ(IdleStep::Threshold, clock.OnTimeout(100 + c.dwReached, 1));
        }
    }

    IdleClock negMessage(10, -3, 0);
    EXPECT_EQ(IdleStep::Logoff, negMessage.OnTimeout(10 * kMin, 1)) << "negative MessageTimeout is 0";
    EXPECT_EQ(35792ULL * 60000ULL, MinutesToTicks(35792));
    EXPECT_EQ(0ULL, MinutesToTicks(-1));
    EXPECT_EQ(~0ULL, MinutesToTicks(0x7FFFFFFFFFFFFFFFLL));
}

// The next wait of a session's thread: until the next due time, never more than a minute.
TEST(IdleClockWait, NextWaitRunsToTheNextDueTimeAndIsCappedAtAMinute)
{
    const DWORD kNearWrap = 0xFFFFFFFFu - 20000;  // 20 s before the tick count wraps
    const struct Case {
        const char* pszWhat;
        DWORD dwNow;
        DWORD dwLastActivity;
        unsigned long long qwTimeout, qwMessageTimeout;
        int bWarned;
        DWORD dwExpected;
    } cases[] = {
        {"warning far off: capped", 5000, 5000, 10ULL * kMin, 5ULL * kMin, 0, kMaxWaitMs},
        {"warning due inside a capped wait", 5000 + 9 * kMin + 25000, 5000, 10ULL * kMin, 5ULL * kMin, 0, 35000},
        {"warning due in 1 ms", 5000 + 10 * kMin - 1, 5000, 10ULL * kMin, 5ULL * kMin, 0, 1},
        {"warning due now", 5000 + 10 * kMin, 5000, 10ULL * kMin, 5ULL * kMin, 0, 0},
        {"warning overdue (a wait that ran long)", 5000 + 12 * kMin, 5000, 10ULL * kMin, 5ULL * kMin, 0, 0},
        {"warned: the log-off counts from the warning", 7000 + 4 * kMin + 10000, 7000, 10ULL * kMin, 5ULL * kMin, 1,
         50000},
        {"warned, log-off due now", 7000 + 5 * kMin, 7000, 10ULL * kMin, 5ULL * kMin, 1, 0},
        {"warned with MessageTimeout 0", 7000, 7000, 10ULL * kMin, 0, 1, 0},
        {"due time across the wrap, capped", kNearWrap, kNearWrap, 2ULL * kMin, 1ULL * kMin, 0, kMaxWaitMs},
        {"due time across the wrap, inside a capped wait", 70000 - 20001, kNearWrap, 2ULL * kMin, 1ULL * kMin,
         0, 50000},
        {"due time just after the wrap", 9998, kNearWrap, 30000, kMin, 0, 1},
        {"due time just after the wrap, reached", 9999, kNearWrap, 30000, kMin, 0, 0},
        {"timeout beyond the counter's range: never due", 0x7FFFFFFF, 0, 1ULL << 40, kMin, 0, kMaxWaitMs},
        {"timeout beyond the range, after a wrap", 3, 5, 1ULL << 40, kMin, 0, kMaxWaitMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(c.dwExpected, NextIdleWaitMs(c.dwNow, c.dwLastActivity, c.qwTimeout, c.qwMessageTimeout, c.bWarned));
    }
}

// The clock's own wait agrees with its decisions: waiting exactly as long as it says brings
// each due time, never a step sooner or later, also across the wrap.
TEST(IdleClockWait, WaitingAsLongAsTheClockSaysMeetsEveryDueTime)
{
    for (DWORD dwStart : {DWORD(1000), DWORD(0xFFFFFFFFu - 7 * kMin - 12345)}) {
        SCOPED_TRACE(dwStart);
        IdleClock clock(10, 5, dwStart);
        DWORD dwNow = dwStart + 25000;
        clock.OnActivity(dwNow);  // due times no longer fall on whole minutes from the start
        dwNow += 17000;           // a wake-up between two due times
        std::vector<DWORD> waits;
        std::vector<std::string> steps;
        for (int i = 0; i < 40 && steps.size() < 2; ++i) {
            const DWORD dwWait = clock.GetWaitMs(dwNow);
            waits.push_back(dwWait);
            EXPECT_LE(dwWait, kMaxWaitMs);
            if (dwWait > 0) {
                EXPECT_EQ(IdleStep::Wait, clock.OnTimeout(dwNow + dwWait - 1, 1)) << "one millisecond early";
            }
            dwNow += dwWait;
            IdleStep step = clock.OnTimeout(dwNow, 1);
            if (step == IdleStep::Threshold) {
                EXPECT_EQ(IdleStep::Wait, clock.OnThreshold(dwNow, 1));
                steps.push_back("warn+" + std::to_string(static_cast<DWORD>(dwNow - dwStart)));
            } else if (step == IdleStep::Logoff) {
                steps.push_back("logoff+" + std::to_string(static_cast<DWORD>(dwNow - dwStart)));
            } else {
                EXPECT_EQ(IdleStep::Wait, step);
            }
        }
        EXPECT_EQ((std::vector<std::string>{"warn+" + std::to_string(25000 + 10 * kMin),
                                            "logoff+" + std::to_string(25000 + 15 * kMin)}),
                  steps);
        // 17 s after the activity: 43 s to the next whole minute of it, then whole minutes.
        ASSERT_GE(waits.size(), 10u);
        EXPECT_EQ(kMaxWaitMs, waits[0]);
        EXPECT_EQ(43000u, waits[9]) << "the due time falls inside what would be a capped wait";
    }
}

TEST(DueTimeWait, WaitUntilTheDueTimeIsWrapSafeAndCapped)
{
    DueTime due;
    EXPECT_EQ(kMaxWaitMs, due.GetWaitMs(123, kMaxWaitMs)) << "nothing set: the cap";
    due.Set(0xFFFFFFFFu - 999, 3000);
    EXPECT_EQ(3000u, due.GetWaitMs(0xFFFFFFFFu - 999, kMaxWaitMs));
    EXPECT_EQ(1000u, due.GetWaitMs(1000, kMaxWaitMs)) << "after the wrap";
    EXPECT_EQ(0u, due.GetWaitMs(2000, kMaxWaitMs));
    EXPECT_EQ(0u, due.GetWaitMs(2500, kMaxWaitMs)) << "overdue stays due";
    EXPECT_EQ(500u, due.GetWaitMs(0, 500)) << "a shorter cap";
    due.Clear();
    EXPECT_EQ(500u, due.GetWaitMs(2000, 500));
}

}  // namespace
