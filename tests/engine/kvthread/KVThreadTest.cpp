// The per-session thread against a scripted system: the idle clock fed from the tick count,
// the warning routes, log-off, the session's events and how the thread ends.
#include <gtest/gtest.h>
#include <algorithm>
#include <aclapi.h>
#include <sddl.h>
#include "FakeThreadOps.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include "engine/res/EventMessages.h"
#include "foundation/ProductInfo.h"

namespace {

const DWORD kMin = 60000;

class KVThreadTest : public ::testing::Test {
protected:
    FakeThreadOps ops;
    EventRecorder events;
    KVThreadOps* pSaved = nullptr;

    void SetUp() override
    {
        pSaved = KVThread::pOps;
        KVThread::pOps = &ops;
        SetSessionThreadsQuit(0);
    }
    void TearDown() override
    {
        SetSessionThreadsQuit(1);
        EXPECT_TRUE(WaitUntil([] { return KVThread::GetThreadCount() == 0; })) << "every thread ends on quit";
        SetSessionThreadsQuit(0);
        KVThread::pOps = pSaved;
    }

    // As admission does: named, listed, started.
    void Admit(DWORD dwSessionId, const wchar_t* pszUser = L"CORP\\anna")
    {
        KVThread* pThread = new KVThread(dwSessionId);
        wcscpy(pThread->szUserName, pszUser);
        {
            CritSecLock lock(KVThread::critSec);
            KVThread::list.AddTail(pThread);
        }
        ASSERT_TRUE(pThread->Start(0));
    }
    bool Ended() { return WaitUntil([] { return KVThread::GetThreadCount() == 0; }); }
    bool MonitorStarted(int n = 1)
    {
        return WaitUntil([&] { return ops.CountCalls(L"start ") >= n; });
    }
    // Sets the session's idle event as its monitor does, and waits until it was taken.
    void ReportActivity(DWORD dwSessionId)
    {
        ASSERT_TRUE(ops.SetSignal(dwSessionId, KV_SIGNAL_IDLE));
        ops.WaitPolls(3);
    }
    void SetCancel(DWORD dwSessionId) { ASSERT_TRUE(ops.SetSignal(dwSessionId, KV_SIGNAL_CANCEL)); }
    // Moves the clock to dwOffset after the thread's start tick and lets it look.
    void At(DWORD dwOffset)
    {
        ops.SetTick(1000 + dwOffset);
        ops.WaitPolls(3);
    }
    // With local's settings at admission: admits dwSessionId, then moves the clock minute by
    // minute (at most 45); at dwReloadAt the settings become nTimeout and nMessageTimeout and
    // the threads are retimed. Gives the minute at which a call of pszWarning was first seen
    // (a "start " counts after the monitor's) and that of the log-off, 0 for none.
    void StepWithReload(FakeThreadOps& local, DWORD dwSessionId, DWORD dwReloadAt, long nTimeout,
                        long nMessageTimeout, const wchar_t* pszWarning, DWORD* pdwWarnAt, DWORD* pdwLogoffAt)
    {
        *pdwWarnAt = *pdwLogoffAt = 0;
        Admit(dwSessionId);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") == 1; }));
        const int nWarned = local.CountCalls(pszWarning) + 1;
        for (DWORD dwMin = 1; dwMin <= 45 && !*pdwLogoffAt; ++dwMin) {
            local.SetTick(1000 + dwMin * kMin);
            local.WaitPolls(3);
            if (dwMin == dwReloadAt) {
                local.nTimeout = nTimeout;
                local.nMessageTimeout = nMessageTimeout;
                RetimeSessionThreads();
                local.WaitPolls(3);
            }
            if (!*pdwWarnAt && local.CountCalls(pszWarning) == nWarned)
                *pdwWarnAt = dwMin;
            if (local.CountCalls(L"logoff ") == 1)
                *pdwLogoffAt = dwMin;
        }
    }
    std::vector<DWORD> EventIds()
    {
        std::vector<DWORD> ids;
        for (const RecordedEvent& e : events.Events())
            ids.push_back(e.dwEventId);
        return ids;
    }
};

TEST_F(KVThreadTest, StartsTheMonitorWarnsAtTimeoutAndLogsOffMessageTimeoutLater)
{
    ops.warning.nMessageTimeout = 5;
    wcscpy(ops.warning.szMessageText, L"Idle: off in %d min, 100%% sure, %s stays");
    Admit(71001);
    ASSERT_TRUE(MonitorStarted());
    EXPECT_EQ(L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /monitor:71001", ops.Calls()[0]);

    At(10 * kMin - 1000);
    EXPECT_EQ(0, ops.CountCalls(L"message "));
    At(10 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; }));
    EXPECT_EQ(L"message Kelvane|Idle: off in 5 min, 100% sure, %s stays|300", ops.Calls().back());

    At(15 * kMin - 1000);
    EXPECT_EQ(0, ops.CountCalls(L"logoff "));
    At(15 * kMin);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(1, ops.CountCalls(L"logoff 71001"));
    std::vector<RecordedEvent> log = events.Events();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(MSG_LOGGED_OFF, log[0].dwEventId);
    EXPECT_EQ(std::vector<std::wstring>{L"CORP\\anna"}, log[0].inserts);
}

TEST_F(KVThreadTest, ActivityRestartsTheClockAlsoDuringTheWarning)
{
    Admit(71002);
    ASSERT_TRUE(MonitorStarted());
    At(6 * kMin);
    ReportActivity(71002);  // the clock now counts from 6 min
    At(15 * kMin);
    EXPECT_EQ(0, ops.CountCalls(L"message "));
    At(16 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; }));
    At(18 * kMin);
    ReportActivity(71002);  // during the warning: withdrawn, counts from 18 min
    At(21 * kMin);
    EXPECT_EQ(0, ops.CountCalls(L"logoff "));
    At(28 * kMin - 1000);
    EXPECT_EQ(1, ops.CountCalls(L"message "));
    At(28 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 2; }));
    At(33 * kMin);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(1, ops.CountCalls(L"logoff "));
}

TEST_F(KVThreadTest, WarningRouteFollowsLockAndFullScreen)
{
    struct Row {
        int bLocked;
        int bFullScreen;
        int nStartFailures;  // of the warning process
        const wchar_t* pszExpected;
    } rows[] = {
        // The warning process is told the process of the session's monitor, started first.
        {0, 1, 0, L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /msg:71010 /monitor-pid:4101 /minutes:2"},
        {1, 1, 0, L"message Kelvane|Locked: 2 min|120"},
        {0, 0, 0, L"message Kelvane|Plain: 2 min|120"},
        {0, 1, -1, L"message Kelvane|Plain: 2 min|120"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszExpected);
        FakeThreadOps local;
        local.warning.bFullScreen = row.bFullScreen;
        local.nMessageTimeout = 2;
        wcscpy(local.warning.szMessageText, L"Plain: %d min");
        wcscpy(local.warning.szMessageTextIfLocked, L"Locked: %d min");
        KVThread::pOps = &local;
        Admit(71010);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") >= 1; }));
        local.nStartFailures = row.nStartFailures;
        if (row.bLocked)
            SetSessionLocked(71010, 1);
        local.SetTick(1000 + 10 * kMin);
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<std::wstring> c = local.Calls();
            return !c.empty() && c.back() == row.pszExpected;
        })) << "last call: " << std::string(local.Calls().back().begin(), local.Calls().back().end());
        if (row.nStartFailures < 0) {
            EXPECT_EQ(1 + 11, local.CountCalls(L"start "));
            EXPECT_EQ(10, local.CountCalls(L"pause 1000"));
        }
        SetSessionThreadsQuit(1);
        ASSERT_TRUE(Ended());
        SetSessionThreadsQuit(0);
        KVThread::pOps = &ops;
    }
}

TEST_F(KVThreadTest, BuiltInTextIsUsedWhenTheSettingIsEmpty)
{
    HMODULE hEngine = LoadLibraryExW(sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, hEngine);
    HINSTANCE hSaved = KVModule::hEngine;
    KVModule::hEngine = hEngine;
    ops.nMessageTimeout = 7;
    Admit(71011);
    ASSERT_TRUE(MonitorStarted());
    At(10 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; }));
    const std::wstring msg = ops.Calls().back();
    EXPECT_NE(std::wstring::npos, msg.find(L"less than 7 minute(s)")) << "string 100 of the engine library";
    SetSessionThreadsQuit(1);
    ASSERT_TRUE(Ended());
    KVModule::hEngine = hSaved;
    FreeLibrary(hEngine);
}

TEST_F(KVThreadTest, DisconnectedSessionAtTheThresholdIsLoggedOffWithoutWarning)
{
    ops.bActive = 0;
    Admit(71003);
    ASSERT_TRUE(MonitorStarted());
    At(10 * kMin);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(0, ops.CountCalls(L"message "));
    EXPECT_EQ(1, ops.CountCalls(L"logoff "));
    EXPECT_EQ(std::vector<DWORD>{MSG_LOGGED_OFF}, EventIds());
}

TEST_F(KVThreadTest, EnableOffReportsAtTheThresholdAndRestartsTheClock)
{
    ops.bEnable = 0;
    Admit(71004);
    ASSERT_TRUE(MonitorStarted());
    At(10 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return events.Events().size() == 1; }));
    EXPECT_EQ(MSG_NOT_ENABLED_IDLE, events.Events()[0].dwEventId);
    EXPECT_EQ(std::vector<std::wstring>{L"CORP\\anna"}, events.Events()[0].inserts);
    InterlockedExchange(&ops.bEnable, 1);
    At(19 * kMin);
    EXPECT_EQ(0, ops.CountCalls(L"message ")) << "the clock restarted at 10 min";
    At(20 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; }));
    EXPECT_EQ(1, ops.CountCalls(L"start ")) << "the monitor is started once";
}

TEST_F(KVThreadTest, OverdueIdleTimeLogsOffAtOnceOrRestartsTheMonitorWhileDisabled)
{
    Admit(71005);
    ASSERT_TRUE(MonitorStarted());
    At(3 * 60 * kMin);  // the computer slept through Timeout and MessageTimeout
    ASSERT_TRUE(Ended());
    EXPECT_EQ(0, ops.CountCalls(L"message "));
    EXPECT_EQ(1, ops.CountCalls(L"logoff "));

    FakeThreadOps off;
    off.bEnable = 0;
    KVThread::pOps = &off;
    Admit(71006);
    ASSERT_TRUE(WaitUntil([&] { return off.CountCalls(L"start ") == 1; }));
    off.SetTick(1000 + 3 * 60 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return off.CountCalls(L"start ") == 2; })) << "the monitor is started again";
    EXPECT_EQ(0, off.CountCalls(L"logoff "));
    EXPECT_EQ(MSG_NOT_ENABLED_IDLE, events.Events().back().dwEventId);
}

TEST_F(KVThreadTest, CancelEventEndsTheThreadWithoutLogoffOrEvent)
{
    Admit(71007);
    ASSERT_TRUE(MonitorStarted());
    At(12 * kMin);  // warned
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; }));
    InterlockedExchange(&ops.bSessionGone, 1);  // the session has ended
    SetCancel(71007);
    ASSERT_TRUE(Ended());
    At(60 * kMin);
    EXPECT_EQ(0, ops.CountCalls(L"logoff "));
    EXPECT_TRUE(events.Events().empty());
}

TEST_F(KVThreadTest, QuitFlagEndsEveryThreadAtItsNextPoll)
{
    Admit(71008);
    Admit(71009);
    ASSERT_TRUE(MonitorStarted(2));
    SetSessionThreadsQuit(1);
    ASSERT_TRUE(WaitUntil([] { return KVThread::GetThreadCount() == 0; }));
    EXPECT_EQ(0, ops.CountCalls(L"logoff "));
    EXPECT_TRUE(events.Events().empty());
}

TEST_F(KVThreadTest, LogoffNotificationEndsTheThreadAndFreesTheSessionIdForTheNextUser)
{
    Admit(71012, L"old");
    ASSERT_TRUE(MonitorStarted());
    At(9 * kMin);  // the old clock is nearly due
    EndSessionMonitoring(71012);
    KVThread* pFound = nullptr;
    KVThread::FindThread(71012, &pFound);
    EXPECT_EQ(nullptr, pFound) << "admission treats an ending thread as absent";

    Admit(71012, L"new");  // the next user of the same session id
    ASSERT_TRUE(MonitorStarted(2)) << "the new thread gets the session's events";
    ASSERT_TRUE(WaitUntil([] { return KVThread::GetThreadCount() == 1; }));
    At(12 * kMin);
    EXPECT_EQ(0, ops.CountCalls(L"message ")) << "the new user has a clock of its own";
    At(19 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; }));
    EXPECT_EQ(0, ops.CountCalls(L"logoff "));
    EXPECT_TRUE(events.Events().empty());
}

TEST_F(KVThreadTest, SecondThreadForASessionEndsSilently)
{
    Admit(71013);
    ASSERT_TRUE(MonitorStarted());
    Admit(71013);
    ASSERT_TRUE(WaitUntil([] { return KVThread::GetThreadCount() == 1; }));
    ops.WaitPolls(3);
    EXPECT_EQ(1, ops.CountCalls(L"start "));
    EXPECT_TRUE(events.Events().empty());
}

// The access list an object was made with, as SDDL; empty when it cannot be read.
std::wstring AccessList(HANDLE h)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    PACL pDacl = nullptr;
    if (GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl, nullptr, &pSD) !=
        ERROR_SUCCESS)
        return std::wstring();
    wchar_t* pszSddl = nullptr;
    std::wstring sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(pSD, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &pszSddl, nullptr)) {
        sddl = pszSddl;
        LocalFree(pszSddl);
    }
    LocalFree(pSD);
    return sddl;
}

// The name of the object, empty for none; "?" when it cannot be read.
std::wstring ObjectName(HANDLE h)
{
    typedef LONG(NTAPI * PfnNtQueryObject)(HANDLE, int, void*, ULONG, ULONG*);
    static PfnNtQueryObject pfn = reinterpret_cast<PfnNtQueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    struct {
        USHORT Length;
        USHORT MaximumLength;
        PWSTR Buffer;
        wchar_t sz[512];
    } name = {};
    if (!pfn || pfn(h, 1, &name, sizeof(name), nullptr) != 0)
        return L"?";
    return std::wstring(name.Buffer ? name.Buffer : L"", name.Length / sizeof(wchar_t));
}

TEST_F(KVThreadTest, MonitorGetsUnnamedSignalsThatOnlySystemMayOpen)
{
    Admit(71014);
    ASSERT_TRUE(MonitorStarted());
    // The very objects the thread handed to the monitor's start, read back.
    const KVMonitorSignals given = ops.Signals(71014);
    for (HANDLE h : given.ah)
        EXPECT_NE(nullptr, h);
    for (int i : {KV_SIGNAL_IDLE, KV_SIGNAL_CANCEL, KV_SIGNAL_QUIT}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(L"D:(A;;GA;;;SY)", AccessList(given.ah[i])) << "SYSTEM alone";
        EXPECT_EQ(L"", ObjectName(given.ah[i])) << "by no name";
    }
    // The session's events as the thread makes them: not set, auto-reset; the quit event
    // manual-reset.
    HANDLE hIdle = nullptr, hCancel = nullptr;
    ASSERT_TRUE(GetSystemThreadOps().CreateSessionEvents(&hIdle, &hCancel));
    for (HANDLE h : {hIdle, hCancel}) {
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(h, 0)) << "made not set";
        SetEvent(h);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 0));
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(h, 0)) << "auto-reset";
    }
    CloseHandle(hIdle);
    CloseHandle(hCancel);
    EXPECT_EQ(L"D:(A;;GA;;;SY)", AccessList(GetSystemThreadOps().GetQuitEvent())) << "the service's own quit event";
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(given.ah[KV_SIGNAL_QUIT], 0)) << "made not set";
    EXPECT_TRUE(ResetEvent(GetSystemThreadOps().GetQuitEvent())) << "manual-reset";
    // Nothing of this session's monitoring goes by the names of old.
    for (const wchar_t* pszName : {L"Global\\KelvaneEventIdle-71014", L"Global\\KelvaneEventCancel-71014"}) {
        SetLastError(0);
        EXPECT_EQ(nullptr, OpenEventW(SYNCHRONIZE, FALSE, pszName)) << "no such name";
        EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    }
}

TEST_F(KVThreadTest, SignalsThatCannotBeMadeAreReportedOnceAndTriedAgain)
{
    const struct {
        int bNoEvents;
        int bNoQuit;
        const wchar_t* pszUser;
    } rows[] = {
        {1, 0, L"fred"},  // the session's events
        {0, 1, L"gina"},  // the service's quit event
    };
    DWORD dwSession = 71020;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pszUser, row.pszUser + wcslen(row.pszUser)));
        FakeThreadOps local;
        local.nEventFailures = row.bNoEvents ? 0x7FFFFFFF : 0;
        local.bNoQuit = row.bNoQuit;
        KVThread::pOps = &local;
        const size_t nBefore = events.Events().size();
        Admit(++dwSession, row.pszUser);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"pause ") >= 30; })) << "retried, not ended";
        EXPECT_EQ(1, KVThread::GetThreadCount());
        EXPECT_EQ(0, local.CountCalls(L"start "));
        InterlockedExchange(&local.nEventFailures, 0);
        InterlockedExchange(&local.bNoQuit, 0);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") == 1; })) << "the session is watched after all";
        std::vector<RecordedEvent> log = events.Events();
        log.erase(log.begin(), log.begin() + static_cast<long>(nBefore));
        ASSERT_EQ(1u, log.size()) << "reported once, not at every retry";
        EXPECT_EQ(MSG_MONITOR_START_FAILED, log[0].dwEventId);
        EXPECT_EQ((std::vector<std::wstring>{row.pszUser, std::to_wstring(ERROR_NO_SYSTEM_RESOURCES)}), log[0].inserts);
        local.SetTick(1000 + 10 * kMin);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"message ") == 1; })) << "and warned on time";
        SetSessionThreadsQuit(1);
        ASSERT_TRUE(Ended());
        SetSessionThreadsQuit(0);
        KVThread::pOps = &ops;
    }
}

TEST_F(KVThreadTest, MonitorThatCannotStartIsReportedOnceAndEndsTheThread)
{
    ops.nStartFailures = -1;
    Admit(71015, L"carl");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(11, ops.CountCalls(L"start "));
    EXPECT_EQ(10, ops.CountCalls(L"pause 1000"));
    std::vector<RecordedEvent> log = events.Events();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(MSG_MONITOR_START_FAILED, log[0].dwEventId);
    EXPECT_EQ((std::vector<std::wstring>{L"carl", std::to_wstring(ERROR_PRIVILEGE_NOT_HELD)}), log[0].inserts);

    FakeThreadOps noToken;
    noToken.bHasToken = 0;
    KVThread::pOps = &noToken;
    Admit(71016, L"dora");
    ASSERT_TRUE(Ended());
    EXPECT_EQ(11, noToken.CountCalls(L"start "));
    log = events.Events();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(MSG_MONITOR_START_FAILED, log[1].dwEventId);
    EXPECT_EQ((std::vector<std::wstring>{L"dora", std::to_wstring(ERROR_NO_TOKEN)}), log[1].inserts);
}

TEST_F(KVThreadTest, FailedLogoffIsReportedWithItsErrorCode)
{
    ops.bLogoffWorks = 0;
    ops.nMessageTimeout = 0;
    Admit(71017, L"erik");
    ASSERT_TRUE(MonitorStarted());
    At(10 * kMin);
    ASSERT_TRUE(Ended());
    std::vector<RecordedEvent> log = events.Events();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(MSG_LOGOFF_FAILED, log[0].dwEventId);
    EXPECT_EQ((std::vector<std::wstring>{L"erik", L"5"}), log[0].inserts);
}

TEST_F(KVThreadTest, AThreadAsleepInALongWaitEndsAtOnceOnQuitAndOnItsSessionsLogoff)
{
    ops.bRealWaits = 1;
    Admit(71030);
    Admit(71031);
    Admit(71032);
    ASSERT_TRUE(MonitorStarted(3));
    ASSERT_TRUE(WaitUntil([&] { return ops.Waits().size() >= 3; }));
    for (DWORD dwMs : ops.Waits())
        EXPECT_EQ(60000u, dwMs) << "ten minutes to the warning: a whole minute's wait";

    // The log-off of one session wakes its thread alone: no wait runs out, however long the
    // machine takes (a wait that ran out would have lasted the whole minute).
    EndSessionMonitoring(71030);
    ASSERT_TRUE(WaitUntil([] { return KVThread::GetThreadCount() == 2; }, 30000));
    EXPECT_EQ(0, ops.nWaitsTimedOut) << "woken, not timed out";
    KVThread* pFound = nullptr;
    KVThread::FindThread(71031, &pFound);
    EXPECT_NE(nullptr, pFound);
    // The other sessions are still watched: activity wakes a thread, which waits again.
    const size_t nWaits = ops.Waits().size();
    ASSERT_TRUE(ops.SetSignal(71031, KV_SIGNAL_IDLE));
    ASSERT_TRUE(WaitUntil([&] { return ops.Waits().size() > nWaits; }, 30000));

    // Quit wakes every thread.
    SetSessionThreadsQuit(1);
    ASSERT_TRUE(WaitUntil([] { return KVThread::GetThreadCount() == 0; }, 30000));
    EXPECT_EQ(0, ops.nWaitsTimedOut) << "woken, not timed out";
    EXPECT_EQ(0, ops.CountCalls(L"logoff "));
    EXPECT_EQ(0, ops.CountCalls(L"message "));
    EXPECT_TRUE(events.Events().empty());
}

// Time runs in the fake's waits. The activity at 25 s puts the warning at 10 min 25 s and
// the log-off at 15 min 25 s; from the look at 42 s the thread waits whole minutes until
// what is left is shorter, and then only that.
TEST_F(KVThreadTest, ADueTimeThatFallsWhileACappedWaitRunsIsMet)
{
    const struct {
        const char* pszWhat;
        int bEarly;
    } rows[] = {
        {"waits run as long as asked", 0},
        {"waits end early", 1},
    };
    DWORD dwSession = 71040;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        FakeThreadOps local;
        local.bEarlyWaits = row.bEarly;
        KVThread::pOps = &local;
        Admit(++dwSession);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") == 1; }));
        local.SetTick(1000 + 25000);
        ASSERT_TRUE(local.SetSignal(dwSession, KV_SIGNAL_IDLE));
        local.WaitPolls(3);
        local.SetTick(1000 + 42000);
        local.WaitPolls(3);
        const size_t nBefore = local.Waits().size();
        InterlockedExchange(&local.bVirtualTime, 1);
        ASSERT_TRUE(Ended());
        EXPECT_EQ(1000u + 25000 + 10 * kMin, local.dwMessageTick) << "warned neither early nor late";
        EXPECT_EQ(1000u + 25000 + 15 * kMin, local.dwLogoffTick);
        EXPECT_EQ(1, local.CountCalls(L"message "));
        EXPECT_EQ(1, local.CountCalls(L"logoff "));
        const std::vector<DWORD> waits = local.Waits();
        for (DWORD dwMs : waits)
            EXPECT_LE(dwMs, 60000u);
        if (!row.bEarly) {
            // Whole minutes, the 43 s left before the warning, then the five minutes to the log-off.
            std::vector<DWORD> after(waits.begin() + static_cast<long>(nBefore), waits.end());
            ASSERT_GE(after.size(), 6u);
            const std::vector<DWORD> tail(after.end() - 6, after.end());
            EXPECT_EQ((std::vector<DWORD>{43000, 60000, 60000, 60000, 60000, 60000}), tail);
            after.resize(after.size() - 6);
            for (DWORD dwMs : after)
                EXPECT_EQ(60000u, dwMs);
        }
        KVThread::pOps = &ops;
    }
}

// A reload while a session is watched: the thread takes the new "Timeout" and
// "MessageTimeout", counts its due times again from the last activity, and a warning already
// given keeps the time that it told. Times in minutes after the admission; M is 5 until the
// reload.
TEST_F(KVThreadTest, AReloadRetimesTheRunningThreadAndAGivenWarningKeepsItsTime)
{
    struct Row {
        const char* pszCase;
        DWORD dwReloadAt;
        long nTimeout, nMessageTimeout;
        DWORD dwWarnAt, dwLogoffAt;
        const wchar_t* pszText;  // of the warning: the number of minutes and the seconds shown
    } rows[] = {
        {"Timeout lowered before the warning", 1, 2, 5, 2, 7, L"off in 5 min|300"},
        {"Timeout lowered below the idle time so far: warned at once", 5, 1, 5, 5, 10, L"off in 5 min|300"},
        {"MessageTimeout raised before the warning", 1, 10, 30, 10, 40, L"off in 30 min|1800"},
        {"MessageTimeout raised while warned", 12, 10, 30, 10, 15, L"off in 5 min|300"},
        {"MessageTimeout lowered while warned", 12, 10, 1, 10, 15, L"off in 5 min|300"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        FakeThreadOps local;
        local.nTimeout = 10;
        local.nMessageTimeout = 5;
        local.warning.nMessageTimeout = 99;  // what the warning options would say: not used
        wcscpy(local.warning.szMessageText, L"off in %d min");
        KVThread::pOps = &local;
        DWORD dwMessageAt = 0, dwLogoffAt = 0;
        StepWithReload(local, 71020, row.dwReloadAt, row.nTimeout, row.nMessageTimeout, L"message ", &dwMessageAt,
                       &dwLogoffAt);
        EXPECT_EQ(row.dwWarnAt, dwMessageAt);
        EXPECT_EQ(row.dwLogoffAt, dwLogoffAt);
        EXPECT_EQ(1, local.CountCalls(L"message "));
        EXPECT_EQ(1, local.CountCalls(std::wstring(L"message Kelvane|") + row.pszText));
        SetSessionThreadsQuit(1);
        ASSERT_TRUE(Ended());
        SetSessionThreadsQuit(0);
        KVThread::pOps = &ops;
    }
}

// On the full-screen route the warning process is told the minutes that the clock applies,
// also after a reload, and never what the warning options would say. Times in minutes
// after the admission; "Timeout" 10 and "MessageTimeout" 5 until the reload.
TEST_F(KVThreadTest, TheWarningProcessIsToldTheMinutesOfTheClock)
{
    struct Row {
        const char* pszCase;
        DWORD dwReloadAt;  // 0: none
        long nTimeout, nMessageTimeout;
        DWORD dwWarnAt, dwLogoffAt;
        const wchar_t* pszExpected;
    } rows[] = {
        {"no reload", 0, 10, 5, 10, 15,
         L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /msg:71030 /monitor-pid:4101 /minutes:5"},
        {"MessageTimeout raised before the warning", 1, 10, 30, 10, 40,
         L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /msg:71030 /monitor-pid:4101 /minutes:30"},
        {"both lowered before the warning", 1, 2, 1, 2, 3,
         L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /msg:71030 /monitor-pid:4101 /minutes:1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        FakeThreadOps local;
        local.nTimeout = 10;
        local.nMessageTimeout = 5;
        local.warning.bFullScreen = 1;
        local.warning.nMessageTimeout = 99;  // what the warning options would say: not used
        wcscpy(local.warning.szMessageText, L"off in %d min");
        KVThread::pOps = &local;
        DWORD dwWarnAt = 0, dwLogoffAt = 0;
        StepWithReload(local, 71030, row.dwReloadAt, row.nTimeout, row.nMessageTimeout, L"start ", &dwWarnAt,
                       &dwLogoffAt);
        EXPECT_EQ(row.dwWarnAt, dwWarnAt);
        EXPECT_EQ(row.dwLogoffAt, dwLogoffAt);
        EXPECT_EQ(2, local.CountCalls(L"start "));
        const std::vector<std::wstring> calls = local.Calls();
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::wstring(row.pszExpected)));
        EXPECT_EQ(0, local.CountCalls(L"message "));
        SetSessionThreadsQuit(1);
        ASSERT_TRUE(Ended());
        SetSessionThreadsQuit(0);
        KVThread::pOps = &ops;
    }
}

// The monitor's cancel is a hint: while the session is still the one admitted, the thread
// starts a new monitor and its clock runs on as before.
TEST_F(KVThreadTest, CancelEventOfASessionThatStillExistsStartsTheMonitorAgain)
{
    Admit(71021);
    ASSERT_TRUE(MonitorStarted());
    At(3 * kMin);
    SetCancel(71021);
    ASSERT_TRUE(MonitorStarted(2)) << "a new monitor";
    EXPECT_EQ(L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /monitor:71021", ops.Calls().back());
    At(10 * kMin - 1000);
    EXPECT_EQ(0, ops.CountCalls(L"message "));
    At(10 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return ops.CountCalls(L"message ") == 1; })) << "warned on time";
    At(15 * kMin);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(1, ops.CountCalls(L"logoff 71021")) << "and logged off on time";
    EXPECT_EQ(std::vector<DWORD>{MSG_LOGGED_OFF}, EventIds());
}

// A monitor whose process ends without a word: while the session is still the one admitted
// and the service has not told its monitors to quit, a new monitor starts after the retry
// pause and the clock runs on from the last activity; otherwise the thread ends. No case
// writes an event, and no process handle stays open once the thread has ended.
TEST_F(KVThreadTest, AMonitorThatEndsIsStartedAgainOnlyForTheSessionAdmitted)
{
    struct Row {
        const char* pszCase;
        int bGone, bQuitEvent;
        int nStarts;
    } rows[] = {
        {"the session is the one admitted", 0, 0, 2},
        {"the session has gone", 1, 0, 1},
        {"the service told its monitors to quit", 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        FakeThreadOps local;
        KVThread::pOps = &local;
        const size_t nEventsBefore = events.Events().size();
        Admit(71023);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") == 1; }));
        EXPECT_EQ(1, local.MonitorProcessesHeld()) << "the thread holds its monitor's process";
        local.SetTick(1000 + 2 * kMin);
        ASSERT_TRUE(local.SetSignal(71023, KV_SIGNAL_IDLE));
        local.WaitPolls(3);
        local.SetTick(1000 + 5 * kMin);
        local.WaitPolls(3);
        InterlockedExchange(&local.bSessionGone, row.bGone);
        if (row.bQuitEvent)
            SetEvent(local.hQuit);
        ASSERT_TRUE(local.EndMonitor(71023));
        if (row.nStarts == 1) {
            ASSERT_TRUE(Ended());
            EXPECT_EQ(1, local.CountCalls(L"start ")) << "no new monitor";
        } else {
            ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") == 2; })) << "a new monitor";
            const std::vector<std::wstring> calls = local.Calls();
            ASSERT_EQ(3u, calls.size());
            EXPECT_EQ(L"pause 1000", calls[1]) << "after the retry pause";
            EXPECT_EQ(L"start \"C:\\Program Files\\Kelvane\\KV64.EXE\" /monitor:71023", calls[2]);
            local.WaitPolls(3);
            EXPECT_EQ(1, local.MonitorProcessesHeld()) << "the ended monitor's handle is closed";
            // Warned "Timeout" after the activity before the monitor ended, not after the new start.
            local.SetTick(1000 + 12 * kMin - 1000);
            local.WaitPolls(3);
            EXPECT_EQ(0, local.CountCalls(L"message "));
            local.SetTick(1000 + 12 * kMin);
            ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"message ") == 1; })) << "warned on time";
            local.SetTick(1000 + 17 * kMin);
            ASSERT_TRUE(Ended());
            EXPECT_EQ(1, local.CountCalls(L"logoff 71023")) << "and logged off on time";
        }
        EXPECT_EQ(0, local.MonitorProcessesHeld()) << "nothing left open";
        EXPECT_EQ(static_cast<size_t>(row.nStarts - 1), events.Events().size() - nEventsBefore)
            << "no event but the log-off";
        KVThread::pOps = &ops;
    }
}

// A monitor that ends again at once every time it is started: each new start waits for the
// retry pause first, and nothing is reported for any of them.
TEST_F(KVThreadTest, AMonitorThatKeepsEndingIsStartedOncePerRetryPause)
{
    Admit(71024);
    ASSERT_TRUE(MonitorStarted());
    const int kEnds = 6;
    for (int n = 1; n <= kEnds; ++n) {
        ASSERT_TRUE(ops.EndMonitor(71024));
        ASSERT_TRUE(MonitorStarted(n + 1));
    }
    const std::vector<std::wstring> calls = ops.Calls();
    ASSERT_EQ(static_cast<size_t>(2 * kEnds + 1), calls.size());
    for (size_t i = 1; i < calls.size(); i += 2) {
        EXPECT_EQ(L"pause 1000", calls[i]) << i;
        EXPECT_EQ(0u, calls[i + 1].find(L"start ")) << i;
    }
    ops.WaitPolls(3);
    EXPECT_EQ(1, ops.MonitorProcessesHeld()) << "only the running monitor's handle";
    EXPECT_TRUE(events.Events().empty());
}

// A monitor started again while "Enable" is off, beside the one before that still runs: the
// new one ends (it finds its predecessor's window), and the thread waits on the earlier one
// again without a new start; when that one ends too, a new monitor starts after the pause.
TEST_F(KVThreadTest, AMonitorThatEndsBesideItsRunningPredecessorLeavesTheWatchToIt)
{
    FakeThreadOps off;
    off.bEnable = 0;
    KVThread::pOps = &off;
    Admit(71025);
    ASSERT_TRUE(WaitUntil([&] { return off.CountCalls(L"start ") == 1; }));
    off.SetTick(1000 + 3 * 60 * kMin);
    ASSERT_TRUE(WaitUntil([&] { return off.CountCalls(L"start ") == 2; })) << "started again while disabled";
    off.WaitPolls(3);
    EXPECT_EQ(2, off.MonitorProcessesHeld()) << "the earlier monitor still runs";

    ASSERT_TRUE(off.EndMonitorNumber(1));
    off.WaitPolls(6);
    EXPECT_EQ(2, off.CountCalls(L"start ")) << "no new monitor while the earlier one runs";
    EXPECT_EQ(0, off.CountCalls(L"pause "));
    EXPECT_EQ(1, off.MonitorProcessesHeld()) << "the ended one is closed";

    ASSERT_TRUE(off.EndMonitorNumber(0));
    ASSERT_TRUE(WaitUntil([&] { return off.CountCalls(L"start ") == 3; })) << "a new monitor once both ended";
    EXPECT_EQ(L"pause 1000", off.Calls()[off.Calls().size() - 2]);
    off.WaitPolls(3);
    EXPECT_EQ(1, off.MonitorProcessesHeld());
    SetSessionThreadsQuit(1);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(0, off.MonitorProcessesHeld()) << "nothing left open";
    SetSessionThreadsQuit(0);
    KVThread::pOps = &ops;
}

// Before a warning or a log-off the thread asks who is in its session: a session that has
// gone, or whose id now belongs to another logon, is neither warned nor logged off, and its
// thread ends without an event.
TEST_F(KVThreadTest, ASessionThatIsNoLongerTheOneAdmittedIsNeitherWarnedNorLoggedOff)
{
    struct Row {
        const char* pszCase;
        int bGone;
        const wchar_t* pszUser;
        long long llLogonTime;
        DWORD dwChangeAt;  // minutes after the admission
        int nMessages, nLogoffs;
    } rows[] = {
        {"gone before the warning", 1, L"anna", 5000, 5, 0, 0},
        {"another user before the warning", 0, L"bert", 6000, 5, 0, 0},
        {"the same user, another logon", 0, L"ANNA", 6000, 5, 0, 0},
        {"gone during the warning", 1, L"anna", 5000, 12, 1, 0},
        {"another user during the warning", 0, L"bert", 6000, 12, 1, 0},
        {"still the one admitted (user in other case)", 0, L"ANNA", 5000, 5, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        FakeThreadOps local;
        KVThread::pOps = &local;
        const size_t nEventsBefore = events.Events().size();
        Admit(71022);
        ASSERT_TRUE(WaitUntil([&] { return local.CountCalls(L"start ") == 1; }));
        for (DWORD dwMin = 1; dwMin <= 16; ++dwMin) {
            if (dwMin == row.dwChangeAt) {
                local.SetIdentity(row.pszUser, row.llLogonTime);
                InterlockedExchange(&local.bSessionGone, row.bGone);
            }
            local.SetTick(1000 + dwMin * kMin);
            local.WaitPolls(3);
        }
        ASSERT_TRUE(Ended());
        EXPECT_EQ(row.nMessages, local.CountCalls(L"message "));
        EXPECT_EQ(row.nLogoffs, local.CountCalls(L"logoff "));
        EXPECT_EQ(static_cast<size_t>(row.nLogoffs), events.Events().size() - nEventsBefore) << "no other event";
        KVThread::pOps = &ops;
    }
}

// Who counts as the session admitted: user and domain ignoring case, the logon time where
// both sides give one; an identity that could not be read at admission matches any session.
TEST(SessionIdentity, SameSessionRule)
{
    struct Side {
        const wchar_t* pszDomain;
        const wchar_t* pszUser;
        long long llLogon;
    };
    struct Row {
        Side admitted, now;
        int bSame;
    } rows[] = {
        {{L"CORP", L"anna", 5}, {L"CORP", L"anna", 5}, 1},
        {{L"CORP", L"anna", 5}, {L"corp", L"ANNA", 5}, 1},
        {{L"CORP", L"anna", 5}, {L"CORP", L"anna", 6}, 0},
        {{L"CORP", L"anna", 0}, {L"CORP", L"anna", 6}, 1},
        {{L"CORP", L"anna", 5}, {L"CORP", L"anna", 0}, 1},
        {{L"CORP", L"anna", 5}, {L"CORP", L"bert", 5}, 0},
        {{L"CORP", L"anna", 5}, {L"PC1", L"anna", 5}, 0},
        {{L"CORP", L"anna", 5}, {L"", L"", 0}, 0},
        {{L"", L"", 0}, {L"CORP", L"bert", 9}, 1},
    };
    for (const Row& row : rows) {
        KVSessionIdentity a, n;
        wcscpy(a.szDomain, row.admitted.pszDomain);
        wcscpy(a.szUser, row.admitted.pszUser);
        a.llLogonTime = row.admitted.llLogon;
        wcscpy(n.szDomain, row.now.pszDomain);
        wcscpy(n.szUser, row.now.pszUser);
        n.llLogonTime = row.now.llLogon;
        EXPECT_EQ(row.bSame, IsSameSession(a, n)) << static_cast<int>(&row - rows);
    }
}

}  // namespace
