// The real service with scripted sessions: two idle sessions are admitted and get their
// monitor; one is warned about a minute later and logged off a minute after that, the
// other's user works in between (real input, reported by its monitor), which postpones both.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include <string>
#include <vector>
#include "HostProcess.h"
#include "RealServiceRig.h"
#include "ServicesLog.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/res/EventMessages.h"
#include "foundation/RegKey.h"
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

double SecondsSince(DWORD dwStart)
{
    return (GetTickCount() - dwStart) / 1000.0;
}

TEST(EndToEnd, IdleSessionIsWarnedThenLoggedOffAndActivityPostponesBoth)
{
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nComputer = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nComputer));
    ASSERT_TRUE(WtsScript::Reset());
    // Every scripted session shares this desktop, where one monitor runs: bob's comes first,
    // alice logs on when it watches the desktop.
    ASSERT_TRUE(WtsScript::SetSessions({{3, WTSActive, L"bob", szComputer, L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({L"alice", L"bob"}));
    // The service's monitors hook this desktop's input, and Wine reports mouse input when a
    // window opens under the pointer: the pointer waits in the screen's far corner, where
    // the other tests open none, and no other input test runs meanwhile (lock "input").
    ParkPointer();
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    const long long nMark = log.Mark();
    const std::wstring exe = HostExeInFolder(TestFolder());

    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nMark, "/monitor:3", 20000)) << "the monitor of session 3 is started";
    const DWORD dwBobAdmitted = GetTickCount();
    ASSERT_TRUE(WaitForMonitorWindow(20000)) << "and watches the desktop";
    ASSERT_TRUE(WtsScript::AddSession({2, WTSActive, L"alice", szComputer, L""}));
    ASSERT_TRUE(SendControl(128));
    ASSERT_TRUE(WaitForTrace(nMark, "/monitor:2", 20000)) << "the monitor of session 2 is started";
    const DWORD dwAdmitted = GetTickCount();

    while (SecondsSince(dwBobAdmitted) < 25)
        Sleep(200);
    MoveMouse();
    const DWORD dwActivity = GetTickCount();

    // When each warning and log-off was first seen, in seconds after the admission.
    double dWarn[4] = {}, dLogoff[4] = {};
    WtsRecord warning;
    while ((!dLogoff[2] || !dLogoff[3]) && SecondsSince(dwAdmitted) < 240) {
        for (const WtsRecord& r : WtsScript::GetRecords(nullptr)) {
            const DWORD dwSession = r.Session();
            if (dwSession != 2 && dwSession != 3)
                continue;
            if (r.Kind() == L"message" && !dWarn[dwSession]) {
                dWarn[dwSession] = SecondsSince(dwAdmitted);
                if (dwSession == 2)
                    warning = r;
            }
            if (r.Kind() == L"logoff" && !dLogoff[dwSession])
                dLogoff[dwSession] = SecondsSince(dwAdmitted);
        }
        Sleep(200);
    }
    const double dActivity = (dwActivity - dwAdmitted) / 1000.0;
    EXPECT_NEAR(60.0, dWarn[2], 5.0) << "idle session warned after Timeout";
    EXPECT_NEAR(60.0, dLogoff[2] - dWarn[2], 5.0) << "and logged off MessageTimeout later";
    EXPECT_NEAR(60.0, dWarn[3] - dActivity, 5.0) << "activity restarted the clock";
    EXPECT_NEAR(60.0, dLogoff[3] - dWarn[3], 5.0);
    EXPECT_EQ(L"Kelvane", warning.Get(L"title"));
    EXPECT_NE(std::wstring::npos, warning.Get(L"text").find(L"less than 1 minute(s)")) << warning.Get(L"text");
    EXPECT_EQ(L"0x250030", warning.Get(L"style"));
    EXPECT_EQ(L"60", warning.Get(L"timeout"));
    EXPECT_EQ(L"0", warning.Get(L"wait"));
    EXPECT_EQ(2u, WtsScript::GetRecords(L"message").size()) << "one warning per session";
    EXPECT_EQ(2u, WtsScript::GetRecords(L"logoff").size());

    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(false));

    std::vector<std::wstring> admitted, loggedOff;
    for (const TracedEvent& e : log.EventsSince(nMark)) {
        EXPECT_NE(MSG_MONITOR_START_FAILED, e.dwId);
        if (e.dwId == MSG_MONITORING_USER && !e.strings.empty())
            admitted.push_back(e.strings[0]);
        if (e.dwId == MSG_LOGGED_OFF && !e.strings.empty())
            loggedOff.push_back(e.strings[0]);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"bob", L"alice"}), admitted);
    EXPECT_EQ((std::vector<std::wstring>{L"alice", L"bob"}), loggedOff);

    RemoveSettings();
    WtsScript::Reset();
}

// A session that is disconnected when the service starts is admitted by the real service
// and logged off, without a warning, when its idle time reaches the timeout. A domain user
// whose domain has no reachable controller (none has, in the test prefix) is not decided
// while an excluded group could still hold him, and the other session is watched anyway.
TEST(EndToEnd, SessionDisconnectedAtTheStartIsLoggedOffAtTheTimeout)
{
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nComputer = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nComputer));
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WtsScript::SetSessions({{4, WTSDisconnected, L"carol", szComputer, L""},
                                        {5, WTSActive, L"dave", L"CORP", L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({}, {L"Domain Admins"}));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    const long long nMark = log.Mark();
    const std::wstring exe = HostExeInFolder(TestFolder());

    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nMark, "/monitor:4", 20000)) << "the disconnected session is admitted";
    EXPECT_EQ(std::string::npos, TraceSince(nMark).find("/monitor:5")) << "dave's groups are not known";
    const DWORD dwAdmitted = GetTickCount();
    WtsRecord logoff;
    const bool bLoggedOff = WtsScript::WaitForRecord(L"logoff", 4, 120000, &logoff) != 0;
    const double dLogoff = SecondsSince(dwAdmitted);
    EXPECT_TRUE(bLoggedOff);
    EXPECT_NEAR(60.0, dLogoff, 5.0) << "logged off at the timeout";
    EXPECT_TRUE(WtsScript::GetRecords(L"message").empty()) << "no warning to a disconnected session";

    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(false));
    EXPECT_EQ(std::string::npos, TraceSince(nMark).find("/monitor:5"));
    std::vector<std::wstring> admitted, loggedOff;
    for (const TracedEvent& e : log.EventsSince(nMark)) {
        if (e.dwId == MSG_MONITORING_USER && !e.strings.empty())
            admitted.push_back(e.strings[0]);
        if (e.dwId == MSG_LOGGED_OFF && !e.strings.empty())
            loggedOff.push_back(e.strings[0]);
        EXPECT_FALSE(e.dwId >= MSG_SKIPPED_EXCLUDED_USER && e.dwId <= MSG_SKIPPED_NOT_INCLUDED)
            << "nobody skipped: " << std::hex << e.dwId;
    }
    EXPECT_EQ(std::vector<std::wstring>{L"carol"}, admitted) << "admitted once, the rescan after RUNNING included";
    EXPECT_EQ(std::vector<std::wstring>{L"carol"}, loggedOff);

    RemoveSettings();
    WtsScript::Reset();
}

// "Timeout" 0 and "MessageTimeout" 0 written straight into the product key do not log a
// user off at once: the service clamps both to a minute, says so in a warning event per
// value, and warns and logs off on the clamped times.
TEST(EndToEnd, ZeroTimeoutsAreClampedToTheirRange)
{
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nComputer = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nComputer));
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WtsScript::SetSessions({{6, WTSActive, L"erin", szComputer, L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({L"erin"}));
    {
        RegKey product;
        ASSERT_TRUE(product.Open(kProductRootKey, nullptr, 1));
        ASSERT_TRUE(product.PutDword(L"Timeout", 0, 0));
        ASSERT_TRUE(product.PutDword(L"MessageTimeout", 0, 0));
    }
    ParkPointer();
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    const long long nMark = log.Mark();
    const std::wstring exe = HostExeInFolder(TestFolder());

    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nMark, "/monitor:6", 20000)) << "the session is admitted";
    const DWORD dwAdmitted = GetTickCount();

    double dWarn = 0, dLogoff = 0;
    while (!dLogoff && SecondsSince(dwAdmitted) < 240) {
        for (const WtsRecord& r : WtsScript::GetRecords(nullptr)) {
            if (r.Session() != 6)
                continue;
            if (r.Kind() == L"message" && !dWarn)
                dWarn = SecondsSince(dwAdmitted);
            if (r.Kind() == L"logoff" && !dLogoff)
                dLogoff = SecondsSince(dwAdmitted);
        }
        Sleep(200);
    }
    EXPECT_GE(dWarn, 55.0) << "not warned before the clamped Timeout of a minute";
    EXPECT_GE(dLogoff - dWarn, 55.0) << "not logged off before the clamped MessageTimeout";
    EXPECT_GT(dLogoff, 0.0) << "logged off in the end";

    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(false));

    int nTimeout = 0, nMsgTimeout = 0;
    for (const TracedEvent& e : log.EventsSince(nMark)) {
        if (e.dwId != MSG_SETTING_OUT_OF_RANGE)
            continue;
        ASSERT_EQ(3u, e.strings.size());
        EXPECT_EQ(L"0", e.strings[1]);
        EXPECT_EQ(L"1", e.strings[2]);
        nTimeout += e.strings[0] == L"Timeout";
        nMsgTimeout += e.strings[0] == L"MessageTimeout";
    }
    EXPECT_GE(nTimeout, 1) << "the warning event is written";
    EXPECT_EQ(nTimeout, nMsgTimeout) << "one event per value and reload";

    RemoveSettings();
    WtsScript::Reset();
}

// Settings that come only from the machine policy key, the product key gone (a clean-up
// script, an image captured without it): the policy still applies and the session is
// monitored.
TEST(EndToEnd, MachinePolicyKeyAloneIsApplied)
{
    const wchar_t kPolicyKey[] = L"HKLM\\SOFTWARE\\Policies\\Tessaro\\Kelvane";
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nComputer = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nComputer));
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WtsScript::SetSessions({}));
    {
        RegKey policy;
        ASSERT_TRUE(policy.Open(kPolicyKey, nullptr, 1));
        ASSERT_TRUE(policy.PutDword(L"Enable", 1, 0));
        ASSERT_TRUE(policy.PutDword(L"Timeout", 1, 0));
        ASSERT_TRUE(policy.PutDword(L"MessageTimeout", 1, 0));
        RegKey applyTo, exclude;
        ASSERT_TRUE(applyTo.Open(kPolicyKey, L"ApplyTo", 1));
        ASSERT_TRUE(applyTo.PutStr(L"1", L"frank", 0));
        ASSERT_TRUE(exclude.Open(kPolicyKey, L"Exclude", 1));  // empty: Wine puts everyone in Administrators
    }
    ParkPointer();
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    const long long nMark = log.Mark();
    const std::wstring exe = HostExeInFolder(TestFolder());

    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    RemoveSettings();
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaro\\Kelvane")) << "no product key";
    ASSERT_TRUE(WtsScript::AddSession({7, WTSActive, L"frank", szComputer, L""}));
    ASSERT_TRUE(SendControl(128));
    EXPECT_TRUE(WaitForTrace(nMark, "/monitor:7", 20000)) << "the session is monitored by the policy";

    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(false));
    std::vector<std::wstring> admitted;
    for (const TracedEvent& e : log.EventsSince(nMark)) {
        EXPECT_NE(MSG_NOT_ENABLED_RESCAN, e.dwId) << "the policy's Enable is seen";
        if (e.dwId == MSG_MONITORING_USER && !e.strings.empty())
            admitted.push_back(e.strings[0]);
    }
    EXPECT_EQ(std::vector<std::wstring>{L"frank"}, admitted);

    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Tessaro\\Kelvane");
    WtsScript::Reset();
}

}  // namespace
