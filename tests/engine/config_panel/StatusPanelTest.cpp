// Status panel lines for each state of target, service and settings; activity and idle
// reports of the session monitor over time, tick wrap included.
#include "engine/config/StatusPanel.h"
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class StatusPanelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(UseEngineLibrary() != nullptr); }
};

StatusFacts Monitoring(DWORD dwNow)
{
    StatusFacts f;
    f.bServiceRunning = 1;
    f.bEnable = 1;
    f.bMonitorWindow = 1;
    f.dwNow = dwNow;
    return f;
}

TEST_F(StatusPanelTest, LinesForTargetServiceAndSettings)
{
    const std::wstring kPolicy = L"Use Group Policy on the server to manage the Kelvane settings on this computer.";
    const wchar_t* const kEnded = L"Kelvane has <red>ended all monitoring</red> on this computer. Apply the settings "
                                  L"or restart the service to monitor again.";
    struct Case {
        const char* pszWhat;
        const wchar_t* pszGPO;
        int bRunning, bEnable, bPolicy, bCpu, nCpu, bMonitor;
        const wchar_t* pszLine1;
        std::wstring strLine2;
        int bLink;
        int bEnded = 0;  // the running service has ended all monitoring
    } cases[] = {
        {"GPO, whatever the service", L"LDAP://CN={31B2F340},CN=Policies", 0, 0, 1, 0, 0, 0, L"Managing the GPO:",
         L"LDAP://CN={31B2F340},CN=Policies", 0},
        {"GPO path with a percent sign", L"Lab %s %d GPO", 1, 1, 0, 0, 0, 1, L"Managing the GPO:", L"Lab %s %d GPO", 0},
        {"service stopped", nullptr, 0, 1, 0, 0, 0, 1,
         L"The Kelvane service is <red>NOT running</red>. <a>Start the service...</a>", L"", 1},
        {"service stopped, not enabled", L"", 0, 0, 0, 0, 0, 0,
         L"The Kelvane service is <red>NOT running</red>. <a>Start the service...</a>", L"", 1},
        {"service stopped, policy-managed", nullptr, 0, 1, 1, 0, 0, 0, L"The Kelvane service is <red>NOT running</red>. ",
         kPolicy, 0},
        {"not enabled", nullptr, 1, 0, 0, 1, 50, 1,
         L"Kelvane is <red>NOT enabled</red>. Check the <b>Enable Kelvane</b> box and press <b>Apply</b>.", L"", 0},
        {"not enabled, policy-managed", nullptr, 1, 0, 1, 0, 0, 1, L"Kelvane is <red>NOT enabled</red>. ", kPolicy, 0},
        {"monitoring, own session excluded", nullptr, 1, 1, 0, 0, 0, 0, L"Monitoring this computer.",
         L"Not monitoring the current user because it's excluded in the settings.", 0},
        {"monitoring with the CPU box", nullptr, 1, 1, 0, 1, 37, 1, L"Monitoring this computer. CPU load of this session: 37%", L"", 0},
        {"monitoring, policy-managed", nullptr, 1, 1, 1, 0, 0, 1, L"Monitoring this computer.", L"", 0},
        {"monitoring ended", nullptr, 1, 1, 0, 1, 37, 1, kEnded, L"", 0, 1},
        {"monitoring ended, not enabled", nullptr, 1, 0, 1, 0, 0, 0, kEnded, L"", 0, 1},
        {"monitoring ended, GPO target", L"LDAP://CN={31B2F340}", 1, 1, 0, 0, 0, 0, L"Managing the GPO:",
         L"LDAP://CN={31B2F340}", 0, 1},
    };
    for (const Case& c : cases) {
        StatusPanel panel(1000);
        StatusFacts f;
        f.pszGPOPath = c.pszGPO;
        f.bServiceRunning = c.bRunning;
        f.bMonitoringEnded = c.bEnded;
        f.bEnable = c.bEnable;
        f.bPolicy = c.bPolicy;
        f.bCpuChecked = c.bCpu;
        f.nCpuLoad = c.nCpu;
        f.bMonitorWindow = c.bMonitor;
        f.dwNow = 2000;
        panel.Refresh(f);
        EXPECT_EQ(std::wstring(c.pszLine1), panel.szLine1) << c.pszWhat;
        EXPECT_EQ(c.strLine2, panel.szLine2) << c.pszWhat;
        EXPECT_EQ(c.bLink, panel.bLine1Link) << c.pszWhat;
    }
}

// One refresh a second: the activity text shows once, the idle time at 5, 10, 15 seconds.
TEST_F(StatusPanelTest, ActivityShowsOnceThenIdleEveryFiveSeconds)
{
    const DWORD t0 = 50000;
    StatusPanel panel(t0);
    panel.OnActivity(1, t0);
    std::wstring seen[17];
    for (int s = 0; s <= 16; ++s) {
        panel.Refresh(Monitoring(t0 + s * 1000 + 20));
        seen[s] = panel.szLine2;
    }
    EXPECT_EQ(L"Activity detected: Mouse.", seen[0]);
    for (int s = 1; s <= 16; ++s) {
        const std::wstring expected = s % 5 == 0 ? L"No activity for " + std::to_wstring(s) + L" seconds." : L"";
        EXPECT_EQ(expected, seen[s]) << s;
    }
    // A new report starts the count again.
    panel.OnActivity(2, t0 + 16500);
    panel.Refresh(Monitoring(t0 + 17000));
    EXPECT_STREQ(L"Activity detected: Keyboard.", panel.szLine2);
    panel.Refresh(Monitoring(t0 + 21000));
    EXPECT_STREQ(L"", panel.szLine2);
    panel.Refresh(Monitoring(t0 + 21500));
    EXPECT_STREQ(L"No activity for 5 seconds.", panel.szLine2);
}

TEST_F(StatusPanelTest, DelayedRefreshShowsTheElapsedTimeAndSkipsAhead)
{
    StatusPanel panel(7000);
    panel.Refresh(Monitoring(11000));
    EXPECT_STREQ(L"", panel.szLine2);
    panel.Refresh(Monitoring(19000));
    EXPECT_STREQ(L"No activity for 12 seconds.", panel.szLine2);
    EXPECT_EQ(15u, panel.nNextIdleReport);
    panel.Refresh(Monitoring(21000));
    EXPECT_STREQ(L"", panel.szLine2);
    panel.Refresh(Monitoring(22000));
    EXPECT_STREQ(L"No activity for 15 seconds.", panel.szLine2);
    EXPECT_EQ(20u, panel.nNextIdleReport);
}

TEST_F(StatusPanelTest, IdleTimeAcrossTheTickCountWrap)
{
    const DWORD t0 = 0xFFFFF000u;  // 4096 ms before the wrap
    StatusPanel panel(t0);
    panel.OnActivity(3, t0);
    panel.Refresh(Monitoring(t0));
    EXPECT_STREQ(L"Activity detected: CPU.", panel.szLine2);
    panel.Refresh(Monitoring(t0 + 6000));  // wrapped
    EXPECT_STREQ(L"No activity for 6 seconds.", panel.szLine2);
    EXPECT_EQ(10u, panel.nNextIdleReport);
}

TEST_F(StatusPanelTest, ActivityKinds)
{
    EXPECT_STREQ(L"Activity detected: Mouse.", StatusPanel::ActivityText(1));
    EXPECT_STREQ(L"Activity detected: Keyboard.", StatusPanel::ActivityText(2));
    EXPECT_STREQ(L"Activity detected: CPU.", StatusPanel::ActivityText(3));
    EXPECT_STREQ(L"Activity detected: User session change.", StatusPanel::ActivityText(4));
    // An unknown kind from the monitor (or anyone sending the message) shows nothing, but
    // still counts as activity for the idle time.
    for (LPARAM nKind : {LPARAM(0), LPARAM(5), LPARAM(-1), LPARAM(0x7FFFFFFF)}) {
        StatusPanel panel(1000);
        panel.OnActivity(nKind, 9000);
        EXPECT_EQ(nullptr, panel.pszActivity);
        panel.Refresh(Monitoring(13000));
        EXPECT_STREQ(L"", panel.szLine2);
        panel.Refresh(Monitoring(14000));
        EXPECT_STREQ(L"No activity for 5 seconds.", panel.szLine2);
    }
}

} // namespace
