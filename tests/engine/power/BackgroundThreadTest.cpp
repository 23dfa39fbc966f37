// The background thread's power countdown driven by a tick seam, with a recording power
// fake in place of the system's and a fake host link: no test reaches a real power call.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "engine/service/power/BackgroundThread.h"
#include "engine/service/session/DueTime.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/session/ServiceLink.h"
#include "engine/service/host/ServiceHost.h"
#include "foundation/CritSec.h"

// Freed objects of the background thread's size are poisoned and kept out of reach while
// bGuardFreed is set: each gets pages of its own, which are filled with 0xDD when it is freed
// and then made inaccessible, never to be reused. A late touch faults; the handler counts it
// and lets it read the poison.
namespace {

struct GuardedBlock {
    void* p;
    std::size_t cb;
};
const LONG kMaxGuarded = 4096;
GuardedBlock aGuarded[kMaxGuarded];
volatile LONG nGuarded = 0;
volatile LONG bGuardFreed = 0;
volatile LONG nLateTouches = 0;

const GuardedBlock* FindGuarded(const void* p)
{
    const LONG n = nGuarded < kMaxGuarded ? nGuarded : kMaxGuarded;
    for (LONG i = 0; i < n; ++i) {
        const BYTE* pBlock = static_cast<const BYTE*>(aGuarded[i].p);
        if (pBlock && static_cast<const BYTE*>(p) >= pBlock && static_cast<const BYTE*>(p) < pBlock + aGuarded[i].cb)
            return &aGuarded[i];
    }
    return nullptr;
}

void* Allocate(std::size_t cb)
{
    if (bGuardFreed && cb == sizeof(KVThreadBkg)) {
        const LONG i = InterlockedIncrement(&nGuarded) - 1;
        if (i < kMaxGuarded) {
            void* p = VirtualAlloc(nullptr, cb, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
            aGuarded[i].cb = cb;
            InterlockedExchangePointer(&aGuarded[i].p, p);
            if (p)
                return p;
        }
    }
    return std::malloc(cb ? cb : 1);
}

void Release(void* p)
{
    if (!p)
        return;
    if (const GuardedBlock* pBlock = FindGuarded(p)) {
        DWORD dwOld = 0;
        std::memset(pBlock->p, 0xDD, pBlock->cb);
        VirtualProtect(pBlock->p, pBlock->cb, PAGE_NOACCESS, &dwOld);
        return;
    }
    std::free(p);
}

LONG CALLBACK CountLateTouch(EXCEPTION_POINTERS* pInfo)
{
    if (pInfo->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
        pInfo->ExceptionRecord->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const GuardedBlock* pBlock =
        FindGuarded(reinterpret_cast<const void*>(pInfo->ExceptionRecord->ExceptionInformation[1]));
    if (!pBlock)
        return EXCEPTION_CONTINUE_SEARCH;
    InterlockedIncrement(&nLateTouches);
    DWORD dwOld = 0;
    VirtualProtect(pBlock->p, pBlock->cb, PAGE_READWRITE, &dwOld);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void* operator new(std::size_t cb)
{
    void* p = Allocate(cb);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new(std::size_t cb, const std::nothrow_t&) noexcept
{
    return Allocate(cb);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

namespace {

const DWORD kMin = 60000;
volatile LONG dwFakeTick = 0;
volatile LONG nTickReads = 0;

DWORD FakeTick()
{
    InterlockedIncrement(&nTickReads);
    return static_cast<DWORD>(dwFakeTick);
}

volatile LONG nActiveSessions = 0;

CritSec recordLock;
std::vector<std::string> record;  // power calls and events, in order

void Record(const std::string& s)
{
    CritSecLock lock(recordLock);
    record.push_back(s);
}

std::vector<std::string> Recorded()
{
    CritSecLock lock(recordLock);
    return record;
}

void RecordEvent(DWORD dwEventId, WORD, WORD nStrings, const wchar_t* const* ppszStrings)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "event %08lX", static_cast<unsigned long>(dwEventId));
    std::string s = sz;
    for (WORD i = 0; i < nStrings; i++) {
        std::wstring w = ppszStrings[i];
        s += " " + std::string(w.begin(), w.end());
    }
    Record(s);
}

// The host as the background thread sees it: an option set of its own, the active sessions
// the test sets, and the rescans asked of it recorded in order.
struct FakeLink : ServiceLink {
    SharedOpts opts;
    SharedOpts& GetOpts() override { return opts; }
    const wchar_t* GetThisComputerName() override { return L"PC1"; }
    void RescanAllSessions(int bForceReload) override { Record(bForceReload ? "rescan forced" : "rescan"); }
    void RescanAllSessionsIn(DWORD) override { Record("rescan later"); }
    int CountActiveSessions() override { return static_cast<int>(nActiveSessions); }
    void OnSessionLeft() override { Record("session left"); }
};

// Outlives every background thread of this program, as the host's link does.
FakeLink link;

struct FakePower : PowerApi {
    int bSleepWorks = 1;
    int bShutdownWorks = 1;
    int EnableShutdownPrivilege() override { return 1; }
    void DisableShutdownPrivilege() override {}
    int Suspend(int bHibernate) override
    {
        Record(bHibernate ? "hibernate" : "sleep");
        if (!bSleepWorks)
            SetLastError(ERROR_NOT_SUPPORTED);
        return bSleepWorks;
    }
    int InitiateShutdown() override
    {
        Record("shutdown");
        if (!bShutdownWorks)
            SetLastError(ERROR_ACCESS_DENIED);
        return bShutdownWorks;
    }
    int AbortShutdown() override
    {
        Record("abort");
        return 1;
    }
};

bool WaitUntil(bool (*pred)(), DWORD dwMs = 10000)
{
    const DWORD dwStart = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - dwStart > dwMs)
            return false;
        Sleep(5);
    }
    return true;
}

class BackgroundThreadTest : public ::testing::Test {
protected:
    FakePower power;
    PowerApi* pSavedPower = nullptr;

    void SetUp() override
    {
        pSavedPower = KVThreadBkg::pPower;
        KVThreadBkg::pPower = &power;
        KVThreadBkg::pfnGetTickCount = FakeTick;
        KVThreadBkg::dwPollMs = 5;
        nActiveSessions = 0;
        dwFakeTick = 0;
        {
            CritSecLock lock(recordLock);
            record.clear();
        }
        EventLog::SetSink(RecordEvent);
        SetShutdown(1, 10, MyOpts::ActionSleep);
        SetMonitoringQuit(0);
        ASSERT_TRUE(StartBackgroundThread(link));
    }
    void TearDown() override
    {
        SetMonitoringQuit(1);
        EXPECT_TRUE(WaitUntil([] { return !IsBackgroundThreadAlive(); }));
        SetMonitoringQuit(0);
        EventLog::SetSink(nullptr);
        KVThreadBkg::pPower = pSavedPower;
    }
    static void SetShutdown(int bShutdown, int nMinutes, int nAction)
    {
        MyOpts opts;
        opts.Reset();
        opts.bShutdown = bShutdown;
        opts.nShutdownTimeout = nMinutes;
        opts.nShutdownAction = nAction;
        ASSERT_TRUE(link.opts.Set(opts));
    }
    // Moves the fake clock and lets the thread look at it a few times.
    void At(DWORD dwTick)
    {
        InterlockedExchange(&dwFakeTick, static_cast<LONG>(dwTick));
        const LONG nTarget = nTickReads + 3;
        const DWORD dwStart = GetTickCount();
        while (nTickReads < nTarget && GetTickCount() - dwStart < 5000)
            Sleep(2);
    }
};

using Log = std::vector<std::string>;

TEST_F(BackgroundThreadTest, NobodyLoggedOnSleepsAfterTheTimeoutAndAgainAfterResuming)
{
    BeginDelayedShutdown();  // service start with no active session
    At(10 * kMin - 1);
    EXPECT_TRUE(Recorded().empty());
    At(10 * kMin);
    EXPECT_EQ((Log{"sleep", "event 60000014"}), Recorded());
    At(20 * kMin - 1);
    EXPECT_EQ(2u, Recorded().size());
    At(20 * kMin + 5);
    EXPECT_EQ((Log{"sleep", "event 60000014", "sleep", "event 60000014"}), Recorded());
}

TEST_F(BackgroundThreadTest, LogonCancelsTheCountdownAndTheLastLogoffStartsItAgain)
{
    BeginDelayedShutdown();
    At(5 * kMin);
    CancelDelayedShutdown();  // a logon
    At(30 * kMin);
    EXPECT_TRUE(Recorded().empty()) << "no action and nothing aborted: the service started no shutdown";

    BeginDelayedShutdown();  // the last log-off, at 30 min
    At(40 * kMin - 1);
    EXPECT_TRUE(Recorded().empty());
    At(40 * kMin);
    EXPECT_EQ((Log{"sleep", "event 60000014"}), Recorded());
}

TEST_F(BackgroundThreadTest, ASessionActiveWhenTheCountdownEndsKeepsTheComputerOn)
{
    BeginDelayedShutdown();
    At(4 * kMin);
    InterlockedExchange(&nActiveSessions, 1);  // a reconnect the countdown was not told of
    At(10 * kMin);
    At(30 * kMin);
    EXPECT_TRUE(Recorded().empty()) << "looked again just before acting";

    InterlockedExchange(&nActiveSessions, 0);
    BeginDelayedShutdown();  // that session disconnected or logged off at 30 min
    At(40 * kMin);
    EXPECT_EQ((Log{"sleep", "event 60000014"}), Recorded());
}

TEST_F(BackgroundThreadTest, ADelayedRescanIsAskedOfTheHostOnceWhenDue)
{
    RequestDelayedRescan(15000);
    At(15000 - 1);
    EXPECT_TRUE(Recorded().empty());
    At(15000);
    At(30000);
    EXPECT_EQ((Log{"rescan forced"}), Recorded());
}

TEST_F(BackgroundThreadTest, FailedSuspendFallsBackToShutdownAndALogonAbortsIt)
{
    power.bSleepWorks = 0;
    BeginDelayedShutdown();
    At(10 * kMin);
    EXPECT_EQ((Log{"sleep", "hibernate", "shutdown", "event E0000015 50", "event 60000012"}), Recorded());
    CancelDelayedShutdown();
    EXPECT_EQ("abort", Recorded().back()) << "the shutdown this service started";
    CancelDelayedShutdown();
    EXPECT_EQ(6u, Recorded().size()) << "aborted once";
}

TEST_F(BackgroundThreadTest, FailedShutdownIsReportedAndNotRetried)
{
    SetShutdown(1, 1, MyOpts::ActionShutdown);
    power.bShutdownWorks = 0;
    BeginDelayedShutdown();
    At(kMin);
    At(10 * kMin);
    EXPECT_EQ((Log{"shutdown", "event E0000013 5"}), Recorded());
    CancelDelayedShutdown();
    EXPECT_EQ(2u, Recorded().size()) << "nothing of ours to abort";
}

TEST_F(BackgroundThreadTest, SwitchedOffSettingsMeanNoCountdownOrNoAction)
{
    SetShutdown(0, 10, MyOpts::ActionSleep);
    BeginDelayedShutdown();
    At(60 * kMin);
    EXPECT_TRUE(Recorded().empty());

    SetShutdown(1, 10, MyOpts::ActionSleep);
    BeginDelayedShutdown();
    SetShutdown(0, 10, MyOpts::ActionSleep);  // switched off during the countdown
    At(80 * kMin);
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(BackgroundThreadTest, CountdownAcrossTheTickWrap)
{
    InterlockedExchange(&dwFakeTick, static_cast<LONG>(0xFFFFFFFFu - 2 * kMin));
    BeginDelayedShutdown();
    At(0xFFFFFFFFu);
    At(5 * kMin);
    EXPECT_TRUE(Recorded().empty());
    At(8 * kMin);
    EXPECT_EQ((Log{"sleep", "event 60000014"}), Recorded());
}

// The thread asleep in a minute's wait: a countdown begun meanwhile wakes it to look at its
// due times again (ShutdownTimeout 0 is due at once), and quit ends it at once.
TEST_F(BackgroundThreadTest, AThreadAsleepInALongWaitSeesANewDueTimeAndQuitAtOnce)
{
    KVThreadBkg::dwPollMs = kMaxWaitMs;
    Sleep(200);  // the thread is now in a wait of a whole minute
    SetShutdown(1, 0, MyOpts::ActionShutdown);
    BeginDelayedShutdown();
    // Half the wait: a thread that was not woken would still be in it, however slow the machine.
    ASSERT_TRUE(WaitUntil([] { return !Recorded().empty(); }, kMaxWaitMs / 2)) << "woken by the new due time";
    EXPECT_EQ("shutdown", Recorded()[0]);

    Sleep(200);
    SetMonitoringQuit(1);
    ASSERT_TRUE(WaitUntil([] { return !IsBackgroundThreadAlive(); }, kMaxWaitMs / 2)) << "woken by quit";
    KVThreadBkg::dwPollMs = 5;
}

volatile LONG bStopHammer = 0;

// What the control threads do, as fast as it goes.
DWORD WINAPI HammerControlCalls(void*)
{
    while (!bStopHammer) {
        BeginDelayedShutdown();
        RequestDelayedRescan(60000);
        CancelDelayedShutdown();
        IsBackgroundThreadAlive();
    }
    return 0;
}

TEST(BackgroundThreadLifetime, ControlCallsRaceTheThreadsEndWithoutTouchingAFreedObject)
{
    FakePower power;
    PowerApi* pSaved = KVThreadBkg::pPower;
    KVThreadBkg::pPower = &power;
    KVThreadBkg::dwPollMs = 1;
    bStopHammer = 0;
    PVOID pHandler = AddVectoredExceptionHandler(1, CountLateTouch);
    nLateTouches = 0;
    InterlockedExchange(&bGuardFreed, 1);
    HANDLE hHammer = CreateThread(nullptr, 0, HammerControlCalls, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, hHammer);
    for (int i = 0; i < 20; i++) {
        SetMonitoringQuit(0);
        ASSERT_TRUE(StartBackgroundThread(link));
        Sleep(2);
        SetMonitoringQuit(1);
        ASSERT_TRUE(WaitUntil([] { return !IsBackgroundThreadAlive(); }));
    }
    bStopHammer = 1;
    WaitForSingleObject(hHammer, INFINITE);
    CloseHandle(hHammer);
    InterlockedExchange(&bGuardFreed, 0);
    RemoveVectoredExceptionHandler(pHandler);
    EXPECT_GE(nGuarded, 20) << "every thread object was guarded";
    EXPECT_EQ(0, nLateTouches) << "a freed thread object was touched";
    SetMonitoringQuit(0);
    KVThreadBkg::pPower = pSaved;
    EXPECT_FALSE(IsBackgroundThreadAlive());
}

}  // namespace
