// The real service with scripted sessions that change while they are watched: a reload
// retimes every running session, sessions that leave the list without a notification are
// never logged off, and a monitor that another program tells the session ends is started again.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include <algorithm>
#include <string>
#include <vector>
#include "HostProcess.h"
#include "RealServiceRig.h"
#include "ServicesLog.h"
#include "engine/res/EventMessages.h"
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

double SecondsSince(DWORD dwStart)
{
    return (GetTickCount() - dwStart) / 1000.0;
}

std::wstring ComputerName()
{
    wchar_t sz[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(sz, &n) ? sz : L"";
}

void SleepUntil(DWORD dwStart, double dSeconds)
{
    while (SecondsSince(dwStart) < dSeconds)
        Sleep(100);
}

// Seconds after dwStart at which the first record of the kind for the session came, waited
// for up to dMaxSeconds after dwStart; 0 when none came.
double FirstRecordAt(const wchar_t* pszKind, DWORD dwSession, DWORD dwStart, double dMaxSeconds,
                     WtsRecord* pOut = nullptr)
{
    while (SecondsSince(dwStart) < dMaxSeconds) {
        for (const WtsRecord& r : WtsScript::GetRecords(pszKind)) {
            if (r.Session() == dwSession) {
                if (pOut)
                    *pOut = r;
                return SecondsSince(dwStart);
            }
        }
        Sleep(200);
    }
    return 0;
}

int CountRecords(const wchar_t* pszKind, DWORD dwSession)
{
    int n = 0;
    for (const WtsRecord& r : WtsScript::GetRecords(pszKind))
        n += r.Session() == dwSession;
    return n;
}

// The first insertion strings of the events with the id, in order.
std::vector<std::wstring> EventUsers(ServicesLog& log, long long nMark, DWORD dwId)
{
    std::vector<std::wstring> users;
    for (const TracedEvent& e : log.EventsSince(nMark)) {
        if (e.dwId == dwId && !e.strings.empty())
            users.push_back(e.strings[0]);
    }
    return users;
}

class SessionChanges : public ::testing::Test {
protected:
    ServicesLog log;
    long long nMark = 0;
    std::wstring exe;
    std::wstring computer = ComputerName();

    void SetUp() override
    {
        ASSERT_TRUE(WtsScript::Reset());
        ParkPointer();
        ASSERT_TRUE(log.Open());
        nMark = log.Mark();
        exe = HostExeInFolder(TestFolder());
    }
    void TearDown() override
    {
        EXPECT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
        EXPECT_TRUE(WaitForRunning(false));
        RemoveSettings();
        WtsScript::Reset();
    }
    // Starts the service and waits until the monitor of each session was started.
    void StartAndWaitForMonitors(const std::vector<DWORD>& sessions)
    {
        ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
        ASSERT_TRUE(WaitForRunning(true));
        for (DWORD dwSession : sessions)
            ASSERT_TRUE(WaitForTrace(nMark, "/monitor:" + std::to_string(dwSession), 20000)) << dwSession;
    }
};

// "Timeout" 5 at admission, 1 from a reload twenty seconds later: the warning comes a minute
// after the last activity. "MessageTimeout" raised while the warning is up: the log-off
// comes when the warning said.
TEST_F(SessionChanges, AReloadRetimesTheRunningSessionAndAWarningKeepsItsTime)
{
    ASSERT_TRUE(WtsScript::SetSessions({{6, WTSActive, L"hana", computer, L""}}));
    ASSERT_TRUE(WriteSettings({}, 5, 1));
    StartAndWaitForMonitors({6});
    const DWORD dwAdmitted = GetTickCount();

    SleepUntil(dwAdmitted, 20);
    ASSERT_TRUE(WriteSettings({}, 1, 1));
    ASSERT_TRUE(SendControl(128));
    WtsRecord warning;
    const double dWarn = FirstRecordAt(L"message", 6, dwAdmitted, 150, &warning);
    EXPECT_NEAR(60.0, dWarn, 5.0) << "warned a minute after the admission, not after five";
    EXPECT_NE(std::wstring::npos, warning.Get(L"text").find(L"less than 1 minute(s)")) << warning.Get(L"text");
    EXPECT_EQ(L"60", warning.Get(L"timeout"));

    ASSERT_TRUE(WriteSettings({}, 1, 3));
    ASSERT_TRUE(SendControl(128));
    const double dLogoff = FirstRecordAt(L"logoff", 6, dwAdmitted, 240);
    EXPECT_NEAR(60.0, dLogoff - dWarn, 5.0) << "logged off when the warning said";
    EXPECT_EQ(1, CountRecords(L"message", 6));
    EXPECT_EQ(std::vector<std::wstring>{L"hana"}, EventUsers(log, nMark, MSG_LOGGED_OFF));
}

// Sessions that leave the list without a notification: their threads find them gone before
// the warning and before the log-off, with no rescan to end them.
TEST_F(SessionChanges, SessionsThatLeftTheListWithoutANotificationAreNeverWarnedOrLoggedOff)
{
    ASSERT_TRUE(WtsScript::SetSessions({{6, WTSActive, L"erin", computer, L""}, {7, WTSActive, L"gina", computer, L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({}));
    StartAndWaitForMonitors({6, 7});
    const DWORD dwAdmitted = GetTickCount();

    SleepUntil(dwAdmitted, 10);
    ASSERT_TRUE(WtsScript::RemoveSession(6));
    ASSERT_TRUE(WtsScript::RemoveSession(7));

    // Past the warning (60 s) and the log-off (120 s) that were due.
    SleepUntil(dwAdmitted, 130);
    EXPECT_EQ(0, CountRecords(L"message", 6) + CountRecords(L"message", 7)) << "nobody warned at the due time";
    EXPECT_EQ(0, CountRecords(L"logoff", 6) + CountRecords(L"logoff", 7)) << "nobody logged off";
    EXPECT_TRUE(EventUsers(log, nMark, MSG_LOGGED_OFF).empty());
}

// An id that comes back with another user: the rescan ends the old thread and admits the new
// logon, timed from its own admission.
TEST_F(SessionChanges, AReusedIdIsANewSessionTimedFromItsOwnAdmission)
{
    ASSERT_TRUE(WtsScript::SetSessions({{7, WTSActive, L"gina", computer, L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({}));
    StartAndWaitForMonitors({7});
    const DWORD dwAdmitted = GetTickCount();

    SleepUntil(dwAdmitted, 10);
    ASSERT_TRUE(WtsScript::RemoveSession(7));
    Sleep(50);  // the next logon has a later logon time
    ASSERT_TRUE(WtsScript::AddSession({7, WTSActive, L"frank", computer, L""}));
    SleepUntil(dwAdmitted, 20);
    ASSERT_TRUE(SendControl(128));
    const DWORD dwRescan = GetTickCount();

    // gina's warning would come 40 s after the rescan, frank's comes after 60 s.
    const double dWarn = FirstRecordAt(L"message", 7, dwRescan, 150);
    const double dLogoff = FirstRecordAt(L"logoff", 7, dwRescan, 210);
    EXPECT_NEAR(60.0, dWarn, 5.0) << "frank is timed from his own admission";
    EXPECT_NEAR(120.0, dLogoff, 5.0);
    EXPECT_EQ(1, CountRecords(L"message", 7)) << "one warning, frank's";
    EXPECT_EQ(1, CountRecords(L"logoff", 7));

    std::vector<std::wstring> admitted = EventUsers(log, nMark, MSG_MONITORING_USER);
    std::sort(admitted.begin(), admitted.end());
    EXPECT_EQ((std::vector<std::wstring>{L"frank", L"gina"}), admitted);
    EXPECT_EQ(std::vector<std::wstring>{L"frank"}, EventUsers(log, nMark, MSG_LOGGED_OFF));
}

// WM_ENDSESSION from another program makes the monitor say that the session ends; the
// session is still listed, so it is watched on: warned and logged off on time, with its
// monitor started again.
TEST_F(SessionChanges, EndSessionSentToTheMonitorByAnotherProgramDoesNotEndTheWatch)
{
    ASSERT_TRUE(WtsScript::SetSessions({{6, WTSActive, L"ivan", computer, L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({}));
    StartAndWaitForMonitors({6});
    const DWORD dwAdmitted = GetTickCount();
    HWND hMonitor = WaitForMonitorWindow(20000);
    ASSERT_TRUE(hMonitor) << "the monitor watches the desktop";

    SleepUntil(dwAdmitted, 10);
    DWORD_PTR dwResult = 0;
    SendMessageTimeoutW(hMonitor, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &dwResult);
    const DWORD dwStart = GetTickCount();
    while (CountProcessStarts(nMark, "/monitor:6") < 2 && SecondsSince(dwStart) < 30)
        Sleep(200);
    EXPECT_EQ(2, CountProcessStarts(nMark, "/monitor:6")) << "the monitor is started again";
    EXPECT_TRUE(WaitForMonitorWindow(20000)) << "and watches the desktop";

    const double dWarn = FirstRecordAt(L"message", 6, dwAdmitted, 150);
    const double dLogoff = FirstRecordAt(L"logoff", 6, dwAdmitted, 210);
    EXPECT_NEAR(60.0, dWarn, 5.0) << "still warned on time";
    EXPECT_NEAR(120.0, dLogoff, 5.0) << "and logged off on time";
    EXPECT_EQ(std::vector<std::wstring>{L"ivan"}, EventUsers(log, nMark, MSG_LOGGED_OFF));
}

}  // namespace
