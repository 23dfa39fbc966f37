// What a slow or unreachable domain controller, a session disconnected at the start and a
// reconnect during the power countdown do to the service, tried against its own state
// machine, control handler and application steps in this process. The service control
// manager is a recorder, sessions come from the terminal-services stand-in and groups from
// the scripted group source; the per-session threads and the background thread run on one
// fake clock, and no power call is real.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include "FakeThreadOps.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/res/EventMessages.h"
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/power/BackgroundThread.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/session/Signals.h"
#include "engine/service/host/ServiceApp.h"
#include "engine/service/host/ServiceHost.h"
#include "engine/service/host/ServiceMain.h"
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/standins/groups/ScriptedGroups.h"
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

using Names = std::vector<std::wstring>;
const DWORD kMin = 60000;
const DWORD kStartTick = 1000;  // FakeThreadOps' first tick
// How long a handler may take to return: the held domain lookups never end before the test
// releases them, so a handler that waited for one would not return at all.
const DWORD kReturnMs = 30000;

// The service control manager's side: the handler it was given and every state reported.
std::mutex lockScm;
std::vector<DWORD> reportedStates;
LPHANDLER_FUNCTION_EX pfnHandler = nullptr;
void* pHandlerContext = nullptr;

SERVICE_STATUS_HANDLE WINAPI RecordRegister(LPCWSTR, LPHANDLER_FUNCTION_EX pfn, LPVOID pContext)
{
    std::lock_guard<std::mutex> lock(lockScm);
    pfnHandler = pfn;
    pHandlerContext = pContext;
    return reinterpret_cast<SERVICE_STATUS_HANDLE>(static_cast<INT_PTR>(0x77));
}

BOOL WINAPI RecordStatus(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS pStatus)
{
    std::lock_guard<std::mutex> lock(lockScm);
    reportedStates.push_back(pStatus->dwCurrentState);
    return TRUE;
}

bool WasReported(DWORD dwState)
{
    std::lock_guard<std::mutex> lock(lockScm);
    return std::find(reportedStates.begin(), reportedStates.end(), dwState) != reportedStates.end();
}

DWORD WINAPI RunServiceMain(void*)
{
    ServiceMain(0, nullptr);
    return 0;
}

// Records the power calls; none reaches the system.
struct FakePower : PowerApi {
    std::mutex lock;
    std::vector<std::string> calls;
    void Record(const char* psz)
    {
        std::lock_guard<std::mutex> l(lock);
        calls.push_back(psz);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> l(lock);
        return calls;
    }
    int EnableShutdownPrivilege() override { return 1; }
    void DisableShutdownPrivilege() override {}
    int Suspend(int bHibernate) override
    {
        Record(bHibernate ? "hibernate" : "sleep");
        return 1;
    }
    int InitiateShutdown() override
    {
        Record("shutdown");
        return 1;
    }
    int AbortShutdown() override
    {
        Record("abort");
        return 1;
    }
};

// One clock for the per-session threads and the background thread.
FakeThreadOps* pClock = nullptr;
volatile LONG nClockReads = 0;

DWORD SharedTick()
{
    InterlockedIncrement(&nClockReads);
    return pClock->GetTickCount();
}

DWORD RealTick()
{
    return GetTickCount();
}

DWORD WINAPI SharedAdmissionTick()
{
    return SharedTick();
}

// A control the handler receives on a thread of its own, as the dispatcher would call it;
// the test waits a bounded time for it to return.
struct HandlerCall {
    WTSSESSION_NOTIFICATION notification = {sizeof(WTSSESSION_NOTIFICATION), 0};
    DWORD dwControl = 0;
    DWORD dwEventType = 0;
    HANDLE hThread = nullptr;
};

DWORD WINAPI CallHandler(void* pParam)
{
    HandlerCall* p = static_cast<HandlerCall*>(pParam);
    pfnHandler(p->dwControl, p->dwEventType, &p->notification, pHandlerContext);
    return 0;
}

std::wstring ComputerName()
{
    wchar_t sz[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(sz, &n) ? sz : L"";
}

// The service in this process, from its start by the service control manager to its stop.
class InProcessService {
public:
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    ScriptedGroups groups;
    FakeThreadOps ops;
    FakePower power;
    EventRecorder events;
    std::vector<HandlerCall*> calls;
    HANDLE hMain = nullptr;
    KVThreadOps* pSavedOps = nullptr;
    PowerApi* pSavedPower = nullptr;

    InProcessService()
    {
        ProductInfo::EnterApp(&app);
        app.SetAppRootKey(kProductRootKey);
        {
            std::lock_guard<std::mutex> lock(lockScm);
            reportedStates.clear();
            pfnHandler = nullptr;
        }
        serviceScm.pfnRegisterHandler = RecordRegister;
        serviceScm.pfnSetStatus = RecordStatus;
        serviceScm.pfnCreatePort = CreateIoCompletionPort;
        pServiceAppCallback = ServiceAppHandler;
        pServiceRunningCallback = ServiceAppRunning;
        pSavedOps = KVThread::pOps;
        KVThread::pOps = &ops;
        pSavedPower = KVThreadBkg::pPower;
        KVThreadBkg::pPower = &power;
        pClock = &ops;
        KVThreadBkg::pfnGetTickCount = SharedTick;
        KVThreadBkg::dwPollMs = 5;
        dwAdmissionRetryMs = 100;
    }
    ~InProcessService()
    {
        Stop();
        KVThread::pOps = pSavedOps;
        KVThreadBkg::pPower = pSavedPower;
        KVThreadBkg::dwPollMs = 1000;
        KVThreadBkg::pfnGetTickCount = RealTick;
        dwAdmissionRetryMs = 15000;
        pfnAdmissionTick = GetTickCount;
        serviceScm = {RegisterServiceCtrlHandlerExW, SetServiceStatus, CreateIoCompletionPort};
        pServiceAppCallback = nullptr;
        pServiceRunningCallback = nullptr;
        RegKey product;
        if (product.Open(kProductRootKey, nullptr, 1))
            product.DelAll();
        WtsScript::Reset();
        ProductInfo::LeaveApp(&app);
    }

    static void StoreSettings(const Names& applyTo, const Names& exclude, int bShutdown)
    {
        MyOpts opts;
        opts.Reset();
        opts.bEnable = 1;
        opts.listInclude.RemoveAll();
        for (const std::wstring& s : applyTo)
            opts.listInclude.Add(s.c_str());
        opts.listExclude.RemoveAll();
        for (const std::wstring& s : exclude)
            opts.listExclude.Add(s.c_str());
        opts.bShutdown = bShutdown;
        opts.nShutdownTimeout = 10;
        opts.nShutdownAction = MyOpts::ActionSleep;
        ASSERT_TRUE(opts.Store());
    }

    void Start()
    {
        hMain = CreateThread(nullptr, 0, RunServiceMain, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, hMain);
        ASSERT_TRUE(WaitUntil([] {
            std::lock_guard<std::mutex> lock(lockScm);
            return pfnHandler != nullptr;
        }));
    }

    void Stop()
    {
        groups.Release();
        if (hMain) {
            LPHANDLER_FUNCTION_EX pfn = nullptr;
            {
                std::lock_guard<std::mutex> lock(lockScm);
                pfn = pfnHandler;
            }
            if (pfn)
                pfn(SERVICE_CONTROL_STOP, 0, nullptr, pHandlerContext);
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hMain, 30000)) << "ServiceMain returned";
            CloseHandle(hMain);
            hMain = nullptr;
        }
        for (HandlerCall* p : calls) {
            WaitForSingleObject(p->hThread, 30000);
            CloseHandle(p->hThread);
            delete p;
        }
        calls.clear();
        EXPECT_TRUE(WaitUntil([] { return !AnyServiceThreadLeft(); }));
    }

    // Sends a session change to the handler; the milliseconds until it returned, or
    // dwWaitMs when it had not returned by then.
    DWORD Notify(DWORD dwEventType, DWORD dwSessionId, DWORD dwWaitMs = 5000)
    {
        HandlerCall* p = new HandlerCall();
        p->dwControl = SERVICE_CONTROL_SESSIONCHANGE;
        p->dwEventType = dwEventType;
        p->notification.dwSessionId = dwSessionId;
        const DWORD dwStart = GetTickCount();
        p->hThread = CreateThread(nullptr, 0, CallHandler, p, 0, nullptr);
        calls.push_back(p);
        if (!p->hThread)
            return dwWaitMs;
        if (WaitForSingleObject(p->hThread, dwWaitMs) != WAIT_OBJECT_0)
            return dwWaitMs;
        return GetTickCount() - dwStart;
    }

    // Moves the shared clock and lets the threads look at it a few times.
    void At(DWORD dwTick)
    {
        ops.SetTick(dwTick);
        const LONG nTarget = nClockReads + 3;
        WaitUntil([&] { return nClockReads >= nTarget; }, 5000);
        ops.WaitPolls(3);
    }

    // The admission decisions reported, as "<event id> <account>[ <group>]".
    Names Decisions()
    {
        Names out;
        for (const RecordedEvent& e : events.Events()) {
            if (e.dwEventId < MSG_MONITORING_USER || e.dwEventId > MSG_SKIPPED_NOT_INCLUDED)
                continue;
            wchar_t szId[16];
            _snwprintf(szId, 16, L"%08lX", static_cast<unsigned long>(e.dwEventId));
            std::wstring s = szId;
            for (const std::wstring& insert : e.inserts)
                s += L" " + insert;
            out.push_back(s);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    int CountLookups(const std::wstring& call)
    {
        Names all = groups.Calls();
        return static_cast<int>(std::count(all.begin(), all.end(), call));
    }
};

// Control 128, as the settings utility sends it, and the wait until its rescan is done.
bool MonitorAllSessionsFromAReload()
{
    LPHANDLER_FUNCTION_EX pfn = nullptr;
    void* pContext = nullptr;
    {
        std::lock_guard<std::mutex> lock(lockScm);
        pfn = pfnHandler;
        pContext = pHandlerContext;
    }
    if (!pfn)
        return false;
    pfn(KV_CONTROL_RELOAD, 0, nullptr, pContext);
    return WaitForAdmissionsIdle(5000) != 0;
}

// A domain user logs on while the domain controller cannot be reached: nothing is decided
// or reported, the lookup is retried, and the decision comes when the controller answers.
void UnreachableControllerThenReachable(InProcessService& s, std::initializer_list<const wchar_t*> globalGroups,
                                        const Names& expected, int nThreads)
{
    s.groups.SetLocalGroups(L"CORP\\dave", {L"Users"});
    s.Start();
    EXPECT_TRUE(WaitUntil([&] { return s.CountLookups(L"dc CORP") >= 3; })) << "the lookup is tried again";
    EXPECT_TRUE(s.Decisions().empty()) << "nothing decided while the groups are unknown";
    EXPECT_EQ(0, GetMonitoredSessionCount());

    s.groups.SetDomainController(L"CORP", L"\\\\DC1");
    s.groups.SetGlobalGroups(L"\\\\DC1", L"dave", globalGroups);
    EXPECT_TRUE(WaitUntil([&] { return !s.Decisions().empty(); }));
    EXPECT_TRUE(WaitForAdmissionsIdle(5000));
    EXPECT_EQ(expected, s.Decisions());
    EXPECT_EQ(nThreads, GetMonitoredSessionCount());
    const int nLookups = s.CountLookups(L"dc CORP");
    Sleep(500);
    EXPECT_EQ(nLookups, s.CountLookups(L"dc CORP")) << "decided for good: no more retries";
}

struct Case {
    const char* pszWhat;
    std::vector<WtsSession> sessions;  // at the service start
    Names applyTo;
    Names exclude;
    int bShutdown;
    std::function<void(InProcessService&)> run;
};

TEST(ServiceSessions, DomainControllersDisconnectedSessionsAndReconnects)
{
    const std::wstring pc = ComputerName();
    ASSERT_FALSE(pc.empty());
    const Case cases[] = {
        {"unreachable domain controller, the user is in a global group of ApplyTo",
         {{61, WTSActive, L"dave", L"CORP", L""}},
         {L"Sales"},
         {L"Domain Admins"},
         0,
         [](InProcessService& s) {
             UnreachableControllerThenReachable(s, {L"Domain Users", L"Sales"}, {L"60000006 CORP\\dave"}, 1);
         }},
        {"unreachable domain controller, the user is in an excluded global group",
         {{61, WTSActive, L"dave", L"CORP", L""}},
         {L"Users"},
         {L"Domain Admins"},
         0,
         [](InProcessService& s) {
             UnreachableControllerThenReachable(s, {L"Domain Users", L"Domain Admins"},
                                                {L"60000008 CORP\\dave Domain Admins"}, 0);
         }},
        {"slow domain controller: RUNNING and the handler do not wait for it, nothing is missed",
         {{62, WTSActive, L"erin", L"CORP", L""}},
         {},
         {L"Domain Admins"},
         0,
         [pc](InProcessService& s) {
             s.groups.Hold(L"CORP");
             s.groups.SetLocalGroups(L"hana", {L"Users"});
             s.groups.SetLocalGroups(L"CORP\\erin", {L"Users"});
             s.groups.SetLocalGroups(L"CORP\\ivan", {L"Users"});
             s.Start();
             ASSERT_TRUE(s.groups.WaitForHeldLookup(10000)) << "the start-up scan asks the domain";
             EXPECT_TRUE(WaitUntil([] { return WasReported(SERVICE_RUNNING); }, 5000))
                 << "RUNNING is reported while the start-up scan waits for the domain";
             // hana's session appears after the start-up scan listed the sessions, without
             // a notification, as a logon just before RUNNING would.
             ASSERT_TRUE(WtsScript::AddSession({63, WTSActive, L"hana", pc, L""}));
             ASSERT_TRUE(WtsScript::AddSession({64, WTSActive, L"ivan", L"CORP", L""}));
             EXPECT_LT(s.Notify(WTS_SESSION_LOGON, 64, kReturnMs), kReturnMs)
                 << "the handler returns while the domain is still being asked";
             EXPECT_LT(s.Notify(WTS_SESSION_LOCK, 64, kReturnMs), kReturnMs);
             EXPECT_EQ(1, s.groups.HeldLookups());
             EXPECT_TRUE(s.Decisions().empty());

             s.groups.SetDomainController(L"CORP", L"\\\\DC1");
             s.groups.SetGlobalGroups(L"\\\\DC1", L"erin", {L"Domain Users"});
             s.groups.SetGlobalGroups(L"\\\\DC1", L"ivan", {L"Domain Users"});
             s.groups.Release();
             EXPECT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 3; }));
             EXPECT_TRUE(WaitForAdmissionsIdle(5000));
             EXPECT_EQ((Names{L"60000006 CORP\\erin", L"60000006 CORP\\ivan", L"60000006 hana"}), s.Decisions())
                 << "each admitted once";
             CritSecLock lock(KVThread::critSec);
             KVThread* pIvan = KVThread::FindLiveLocked(64);
             ASSERT_NE(nullptr, pIvan);
             EXPECT_EQ(1, pIvan->bLocked) << "the lock that came before his admission";
         }},
        {"a domain user whose groups stay unknown: retried, one warning after 15 minutes, then one a day",
         {{68, WTSActive, L"jill", L"CORP", L""}},
         {},
         {L"Domain Admins"},
         0,
         [](InProcessService& s) {
             s.groups.SetLocalGroups(L"CORP\\jill", {L"Users"});
             pfnAdmissionTick = SharedAdmissionTick;
             s.Start();
             ASSERT_TRUE(WaitUntil([&] { return s.CountLookups(L"dc CORP") >= 1; }));
             // Each step moves the worker's clock past the next retry and waits for that retry.
             auto RetryAt = [&](DWORD dwTick) {
                 const int nLookups = s.CountLookups(L"dc CORP");
                 s.ops.SetTick(dwTick);
                 WakeAdmissionWorker();
                 EXPECT_TRUE(WaitUntil([&] { return s.CountLookups(L"dc CORP") > nLookups; })) << dwTick;
                 EXPECT_TRUE(WaitForAdmissionsIdle(5000));
             };
             auto Warnings = [&] {
                 Names users;
                 for (const RecordedEvent& e : s.events.Events()) {
                     if (e.dwEventId == MSG_GROUPS_UNKNOWN)
                         users.push_back(e.inserts.empty() ? L"" : e.inserts[0]);
                 }
                 return users;
             };
             const DWORD dwDay = 24 * 60 * kMin;
             for (DWORD dwMin = 1; dwMin <= 14; ++dwMin)
                 RetryAt(kStartTick + dwMin * kMin);
             RetryAt(kStartTick + 15 * kMin - 1000);
             EXPECT_TRUE(Warnings().empty()) << "not before 15 minutes";
             RetryAt(kStartTick + 15 * kMin + 1000);
             // The worker writes the event after the look-up that the step waits for.
             WaitUntil([&] { return Warnings().size() >= 1; });
             EXPECT_EQ(Names{L"CORP\\jill"}, Warnings()) << "one warning that names the user";
             RetryAt(kStartTick + 16 * kMin);
             RetryAt(kStartTick + 12 * 60 * kMin);
             RetryAt(kStartTick + 15 * kMin + dwDay - 1000);
             EXPECT_EQ(1u, Warnings().size()) << "once a day";
             RetryAt(kStartTick + 15 * kMin + dwDay + 2000);
             WaitUntil([&] { return Warnings().size() >= 2; });
             EXPECT_EQ((Names{L"CORP\\jill", L"CORP\\jill"}), Warnings()) << "again a day later";
             EXPECT_TRUE(s.Decisions().empty()) << "still undecided";
             EXPECT_EQ(0, GetMonitoredSessionCount());

             s.groups.SetDomainController(L"CORP", L"\\\\DC1");
             s.groups.SetGlobalGroups(L"\\\\DC1", L"jill", {L"Domain Users"});
             RetryAt(kStartTick + 15 * kMin + 2 * dwDay + 3000);
             EXPECT_EQ((Names{L"60000006 CORP\\jill"}), s.Decisions()) << "decided once the groups are known";
             EXPECT_EQ(2u, Warnings().size());
             pfnAdmissionTick = GetTickCount;
         }},
        {"a rescan ends the threads of sessions that left the list and admits a reused id as new",
         {{69, WTSActive, L"kim", pc, L""}, {70, WTSActive, L"lee", pc, L""}, {71, WTSActive, L"max", pc, L""}},
         {},
         {},
         0,
         [pc](InProcessService& s) {
             s.ops.bSystemIdentity = 1;
             s.Start();
             EXPECT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 3; }));
             EXPECT_TRUE(WaitForAdmissionsIdle(5000));
             EXPECT_TRUE(WaitUntil([&] { return s.ops.CountCalls(L"start ") == 3; }));
             // No notification: kim's session goes, lee's id comes back with another logon.
             ASSERT_TRUE(WtsScript::RemoveSession(69));
             ASSERT_TRUE(WtsScript::RemoveSession(70));
             Sleep(20);
             ASSERT_TRUE(WtsScript::AddSession({70, WTSActive, L"ned", pc, L""}));
             s.At(kStartTick + 4 * kMin);
             EXPECT_TRUE(MonitorAllSessionsFromAReload());
             EXPECT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 2; })) << "max and ned";
             EXPECT_EQ((Names{L"60000006 kim", L"60000006 lee", L"60000006 max", L"60000006 ned"}), s.Decisions());
             // ned's clock starts at his admission, four minutes after max's, when his thread
             // has asked for his monitor.
             EXPECT_TRUE(WaitUntil([&] { return s.ops.CountCalls(L"start ") == 4; }));
             s.ops.WaitPolls(2);
             s.At(kStartTick + 10 * kMin);
             EXPECT_TRUE(WaitUntil([&] { return s.ops.CountCalls(L"message ") == 1; })) << "max";
             s.At(kStartTick + 14 * kMin - 1000);
             EXPECT_EQ(1, s.ops.CountCalls(L"message "));
             s.At(kStartTick + 14 * kMin);
             EXPECT_TRUE(WaitUntil([&] { return s.ops.CountCalls(L"message ") == 2; })) << "ned";
             s.At(kStartTick + 30 * kMin);
             EXPECT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 0; }));
             EXPECT_EQ(0, s.ops.CountCalls(L"logoff 69"));
             EXPECT_EQ(1, s.ops.CountCalls(L"logoff 70")) << "ned, once";
             EXPECT_EQ(1, s.ops.CountCalls(L"logoff 71"));
         }},
        {"a session disconnected at the start is admitted and logged off at the timeout",
         {{65, WTSDisconnected, L"fred", pc, L""}},
         {},
         {},
         0,
         [](InProcessService& s) {
             s.ops.bActive = 0;  // what the thread finds when the timeout is reached
             s.Start();
             EXPECT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 1; }));
             EXPECT_EQ((Names{L"60000006 fred"}), s.Decisions());
             // The thread's clock starts when its body runs: after it asked for the monitor.
             EXPECT_TRUE(WaitUntil([&] { return s.ops.CountCalls(L"start ") == 1; }));
             s.ops.WaitPolls(2);
             s.At(kStartTick + 10 * kMin);
             EXPECT_TRUE(WaitUntil([&] { return s.ops.CountCalls(L"logoff 65") == 1; }));
             EXPECT_EQ(0, s.ops.CountCalls(L"message")) << "no warning to a disconnected session";
         }},
        {"a reconnect during the power countdown stops it; the next disconnect starts it again",
         {{66, WTSDisconnected, L"gina", pc, L""}, {67, WTSDisconnected, L"hal", pc, L""}},
         {},
         {L"hal"},
         1,
         [](InProcessService& s) {
             s.ops.nTimeout = 1000;  // no log-off in this case
             s.groups.SetLocalGroups(L"gina", {L"Users"});
             s.Start();
             EXPECT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 1; }));
             EXPECT_TRUE(WaitForAdmissionsIdle(5000));
             s.At(kStartTick + 5 * kMin);
             ASSERT_TRUE(WtsScript::SetState(66, WTSActive));
             EXPECT_LT(s.Notify(WTS_REMOTE_CONNECT, 66, kReturnMs), kReturnMs);
             ASSERT_TRUE(WtsScript::SetState(67, WTSActive));
             s.Notify(WTS_CONSOLE_CONNECT, 67);
             EXPECT_TRUE(WaitForAdmissionsIdle(5000));
             s.At(kStartTick + 10 * kMin);
             s.At(kStartTick + 25 * kMin);
             EXPECT_TRUE(s.power.Calls().empty()) << "no power action while gina is back";

             ASSERT_TRUE(WtsScript::SetState(66, WTSDisconnected));
             ASSERT_TRUE(WtsScript::SetState(67, WTSDisconnected));
             s.Notify(WTS_REMOTE_DISCONNECT, 66);
             s.Notify(WTS_CONSOLE_DISCONNECT, 67);
             EXPECT_TRUE(WaitForAdmissionsIdle(5000));
             s.At(kStartTick + 35 * kMin - 1);
             EXPECT_TRUE(s.power.Calls().empty());
             s.At(kStartTick + 35 * kMin);
             EXPECT_TRUE(WaitUntil([&] { return !s.power.Calls().empty(); }));
             EXPECT_EQ((std::vector<std::string>{"sleep"}), s.power.Calls()) << "nobody active for 10 minutes";
             EXPECT_EQ((Names{L"60000006 gina", L"60000007 hal"}), s.Decisions())
                 << "a reconnect decides nobody a second time";
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(WtsScript::Reset());
        ASSERT_TRUE(WtsScript::SetSessions(c.sessions));
        InProcessService service;
        InProcessService::StoreSettings(c.applyTo, c.exclude, c.bShutdown);
        c.run(service);
    }
}

}  // namespace
