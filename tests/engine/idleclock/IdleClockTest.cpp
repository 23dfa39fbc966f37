// The idle clock driven by tick counts: warnings, log-offs, activity, "Enable", wrap, overflow.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/service/IdleClock.h"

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
                log.push_back("Warn" + at);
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

}  // namespace
