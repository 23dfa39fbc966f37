// The idle power action through a recording fake, and its countdown driven by ticks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/service/power/PowerCountdown.h"

namespace {

const DWORD kMin = 60000;

// Records every call; each result is scripted, failures carry their own error code.
struct FakePower : PowerApi {
    int bPrivilege = 1;
    int bSleepWorks = 1;
    int bHibernateWorks = 1;
    int bShutdownWorks = 1;
    std::vector<std::string> calls;

    int Fail(DWORD dwError)
    {
        SetLastError(dwError);
        return 0;
    }
    int EnableShutdownPrivilege() override
    {
        calls.push_back("enable");
        return bPrivilege ? 1 : Fail(ERROR_NOT_ALL_ASSIGNED);
    }
    void DisableShutdownPrivilege() override { calls.push_back("disable"); }
    int Suspend(int bHibernate) override
    {
        calls.push_back(bHibernate ? "hibernate" : "sleep");
        return (bHibernate ? bHibernateWorks : bSleepWorks) ? 1 : Fail(bHibernate ? 50 : 1);
    }
    int InitiateShutdown() override
    {
        calls.push_back("shutdown");
        return bShutdownWorks ? 1 : Fail(ERROR_ACCESS_DENIED);
    }
    int AbortShutdown() override
    {
        calls.push_back("abort");
        return 1;
    }
};

using Calls = std::vector<std::string>;

struct Expected {
    DWORD dwEventId;
    int bWithError;
    DWORD dwError;
};

TEST(PowerAction, FallsBackFromSleepToHibernateToShutdownWithTheirEvents)
{
    struct Row {
        const char* pszWhat;
        long nAction;
        int bSleep, bHibernate, bShutdown;
        Calls calls;
        std::vector<Expected> events;
        int bResult, bResumed, bShutdownStarted;
    } rows[] = {
        {"sleep", 1, 1, 1, 1, {"enable", "sleep", "disable"}, {{MSG_SUSPEND_INITIATED, 0, 0}}, 1, 1, 0},
        {"hibernate", 2, 1, 1, 1, {"enable", "hibernate", "disable"}, {{MSG_SUSPEND_INITIATED, 0, 0}}, 1, 1, 0},
        {"hibernate unavailable: sleep instead", 2, 1, 0, 1, {"enable", "hibernate", "sleep", "disable"},
         {{MSG_SUSPEND_INITIATED, 0, 0}}, 1, 1, 0},
        {"sleep unavailable: hibernate instead", 1, 0, 1, 1, {"enable", "sleep", "hibernate", "disable"},
         {{MSG_SUSPEND_INITIATED, 0, 0}}, 1, 1, 0},
        {"neither suspend works: shut down", 1, 0, 0, 1, {"enable", "sleep", "hibernate", "shutdown", "disable"},
         {{MSG_SUSPEND_FAILED, 1, 50}, {MSG_SHUTDOWN_INITIATED, 0, 0}}, 1, 0, 1},
        {"shut down", 3, 1, 1, 1, {"enable", "shutdown", "disable"}, {{MSG_SHUTDOWN_INITIATED, 0, 0}}, 1, 0, 1},
        {"shutdown fails", 3, 1, 1, 0, {"enable", "shutdown"}, {{MSG_SHUTDOWN_FAILED, 1, ERROR_ACCESS_DENIED}}, 0,
         0, 0},
        {"everything fails", 2, 0, 0, 0, {"enable", "hibernate", "sleep", "shutdown"},
         {{MSG_SUSPEND_FAILED, 1, 1}, {MSG_SHUTDOWN_FAILED, 1, ERROR_ACCESS_DENIED}}, 0, 0, 0},
        {"unknown action counts as sleep", 7, 1, 1, 1, {"enable", "sleep", "disable"}, {{MSG_SUSPEND_INITIATED, 0, 0}}, 1,
         1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        FakePower api;
        api.bSleepWorks = row.bSleep;
        api.bHibernateWorks = row.bHibernate;
        api.bShutdownWorks = row.bShutdown;
        PowerOutcome out;
        RunPowerAction(1, row.nAction, api, out);
        EXPECT_EQ(row.calls, api.calls);
        ASSERT_EQ(static_cast<int>(row.events.size()), out.nReports);
        for (int i = 0; i < out.nReports; i++) {
            EXPECT_EQ(row.events[i].dwEventId, out.reports[i].dwEventId);
            EXPECT_EQ(row.events[i].bWithError, out.reports[i].bWithError);
            EXPECT_EQ(row.events[i].dwError, out.reports[i].dwError);
        }
        EXPECT_EQ(row.bResult, out.bResult);
        EXPECT_EQ(row.bResumed, out.bResumed);
        EXPECT_EQ(row.bShutdownStarted, out.bShutdownStarted);
    }
}

TEST(PowerAction, DoesNothingWithoutPrivilegeOrWhenSwitchedOff)
{
    FakePower api;
    api.bPrivilege = 0;
    PowerOutcome out;
    RunPowerAction(1, 1, api, out);
    EXPECT_EQ((Calls{"enable"}), api.calls);
    EXPECT_EQ(0, out.bResult);
    EXPECT_EQ(0, out.nReports);

    FakePower off;
    RunPowerAction(0, 3, off, out);
    EXPECT_TRUE(off.calls.empty());
    EXPECT_EQ(1, out.bResult) << "switched off during the countdown counts as done";
    EXPECT_EQ(0, out.nReports);
}

TEST(PowerCountdown, RunsWhileNobodyIsLoggedOn)
{
    PowerCountdown c;
    c.Begin(1000, 0, 10);
    EXPECT_FALSE(c.IsCounting()) << "\"Shutdown\" off";

    c.Begin(1000, 1, 10);
    EXPECT_FALSE(c.TakeDue(1000 + 10 * kMin - 1));
    EXPECT_EQ(0, c.OnLogon()) << "nothing of ours to abort";
    EXPECT_FALSE(c.IsCounting());
    EXPECT_FALSE(c.TakeDue(1000 + 20 * kMin)) << "a logon cancelled it";

    c.Begin(5000, 1, 10);  // the last log-off
    EXPECT_FALSE(c.TakeDue(5000 + 10 * kMin - 1));
    EXPECT_TRUE(c.TakeDue(5000 + 10 * kMin));
    EXPECT_FALSE(c.TakeDue(5000 + 10 * kMin + 1000)) << "due once";
}

TEST(PowerCountdown, ResumedComputerCountsDownAgain)
{
    PowerCountdown c;
    c.Begin(0, 1, 10);
    ASSERT_TRUE(c.TakeDue(10 * kMin));
    FakePower api;
    PowerOutcome out;
    RunPowerAction(1, 1, api, out);
    const DWORD dwResumed = 3 * 60 * kMin;
    c.OnActionDone(out, dwResumed, 1, 10);
    EXPECT_FALSE(c.TakeDue(dwResumed + 10 * kMin - 1));
    EXPECT_TRUE(c.TakeDue(dwResumed + 10 * kMin));
}

TEST(PowerCountdown, LogonAbortsOnlyAShutdownThisServiceStarted)
{
    PowerCountdown c;
    c.Begin(0, 1, 1);
    ASSERT_TRUE(c.TakeDue(kMin));
    FakePower api;
    PowerOutcome out;
    RunPowerAction(1, 3, api, out);
    c.OnActionDone(out, kMin, 1, 1);
    EXPECT_FALSE(c.IsCounting());
    EXPECT_EQ(1, c.OnLogon()) << "our own shutdown is aborted";
    EXPECT_EQ(0, c.OnLogon()) << "once";

    api.bShutdownWorks = 0;
    c.Begin(0, 1, 1);
    ASSERT_TRUE(c.TakeDue(kMin));
    RunPowerAction(1, 3, api, out);
    c.OnActionDone(out, kMin, 1, 1);
    EXPECT_EQ(0, c.OnLogon()) << "a shutdown somebody else started is left alone";
}

TEST(PowerCountdown, DueTimesSurviveTheWrapAndHugeSpans)
{
    struct Case {
        DWORD dwStart;
        long nMinutes;
        DWORD dwNotYet;  // offsets from the start
        DWORD dwDue;     // 0: never
    } cases[] = {
        {0xFFFFFFFFu - 1000, 1, kMin - 1, kMin},       // due after the wrap
        {0xFFFFFFFFu - kMin + 1, 1, kMin - 1, kMin},   // due exactly at tick 0: not "none"
        {0, 0, 0, 1},                                   // no timeout: due at the next look
        {500, 35792, 35791u * kMin, 35792u * kMin},   // beyond 2^31 ms
        {500, 71583, 0xFFFFFFFFu, 0},                 // beyond the counter: never
        {500, -10, 0, 1},                             // negative counts as 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dwStart);
        SCOPED_TRACE(k.nMinutes);
        PowerCountdown c;
        c.Begin(k.dwStart, 1, k.nMinutes);
        if (k.dwNotYet) {
            EXPECT_FALSE(c.TakeDue(k.dwStart + k.dwNotYet));
        }
        if (k.dwDue) {
            EXPECT_TRUE(c.TakeDue(k.dwStart + k.dwDue));
        } else {
            EXPECT_TRUE(c.IsCounting());
        }
    }
}

}  // namespace
