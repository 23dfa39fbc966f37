// The service's application steps in this process, with the event log replaced by a sink:
// what start, reload, end of monitoring and stop report, and that they wait for the threads.
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/MonitorSignals.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/host/ServiceApp.h"
#include "engine/service/host/ServiceHost.h"
#include "engine/service/host/ServiceMain.h"
#include "engine/service/power/BackgroundThread.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/standins/wtsapi32/WtsScript.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/SettingsLock.h"
#include <gtest/gtest.h>
#include <tlhelp32.h>
#include <wtsapi32.h>
#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<DWORD> ids;
std::vector<std::wstring> firstStrings;

void RecordEvent(DWORD dwId, WORD, WORD nStrings, const wchar_t* const* ppsz)
{
    ids.push_back(dwId);
    firstStrings.push_back(nStrings ? ppsz[0] : L"");
}

// The service's registration of the current application, whose root key the settings use.
class ProductApp {
public:
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    bool bHadProductKey = false;
    ProductApp()
    {
        HKEY hKey = nullptr;
        bHadProductKey = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaro\\Kelvane", 0, KEY_READ, &hKey) ==
                         ERROR_SUCCESS;
        if (hKey)
            RegCloseKey(hKey);
        ProductInfo::EnterApp(&app);
        app.SetAppRootKey(kProductRootKey);
    }
    ~ProductApp()
    {
        ProductInfo::LeaveApp(&app);
        if (!bHadProductKey)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaro\\Kelvane");
    }
};

// The system's operations, except that a monitor process is only pretended to start.
class NoMonitorOps : public KVThreadOps {
public:
    KVThreadOps& sys = GetSystemThreadOps();
    volatile LONG nStarts = 0;
    DWORD GetTickCount() override { return sys.GetTickCount(); }
    DWORD WaitForSignals(DWORD nCount, const HANDLE* phWait, DWORD dwMs) override
    {
        return sys.WaitForSignals(nCount, phWait, dwMs);
    }
    void ReadTimeouts(long* pnTimeout, long* pnMessageTimeout) override { sys.ReadTimeouts(pnTimeout, pnMessageTimeout); }
    int IsEnabled() override { return sys.IsEnabled(); }
    void ReadWarningOptions(KVWarningOptions& opts) override { sys.ReadWarningOptions(opts); }
    int CreateSessionEvents(HANDLE* phIdle, HANDLE* phCancel) override
    {
        return sys.CreateSessionEvents(phIdle, phCancel);
    }
    HANDLE GetQuitEvent() override { return sys.GetQuitEvent(); }
    int StartInSession(DWORD, const wchar_t*, const KVMonitorSignals*, DWORD*, HANDLE*) override
    {
        InterlockedIncrement(&nStarts);
        return 1;
    }
    void PauseBeforeRetry(DWORD dwMs, HANDLE hWake) override { sys.PauseBeforeRetry(dwMs, hWake); }
    int IsSessionActive(DWORD dwSessionId) override { return sys.IsSessionActive(dwSessionId); }
    int SendSessionMessage(DWORD, const wchar_t*, const wchar_t*, DWORD) override { return 1; }
    int LogoffSession(DWORD) override { return 0; }
    int GetExePath(wchar_t* pszPath, int nPathChars) override { return sys.GetExePath(pszPath, nPathChars); }
};

DWORD App(DWORD dwControl, SERVICE_STATUS* pStatus = nullptr)
{
    SERVICE_STATUS status = {};
    return ServiceAppHandler(dwControl, 0, nullptr, pStatus ? pStatus : &status);
}

// The service's quit event, the one its monitors get.
bool QuitEventIsSet()
{
    HANDLE h = GetQuitEvent();
    return h && WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
}

TEST(ServiceApp, StartReloadEndOfMonitoringAndStop)
{
    ProductApp product;
    ids.clear();
    {
        RegKey key;
        ASSERT_TRUE(key.Open(kProductRootKey, nullptr, 1));
        ASSERT_TRUE(key.PutDword(L"Enable", 0, 1));
    }
    EventLog::SetSink(RecordEvent);
    SERVICE_STATUS status = {};
    status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(KV_APP_INITIALISE, &status));
    EXPECT_EQ(0x81u, status.dwControlsAccepted);

    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(KV_APP_START));
    EXPECT_TRUE(IsBackgroundThreadAlive());
    EXPECT_FALSE(QuitEventIsSet());
    EXPECT_TRUE(WaitForAdmissionsIdle(10000)) << "the start-up scan runs on the admission worker";
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(128));
    EXPECT_TRUE(WaitForAdmissionsIdle(10000));

    // Ending all monitoring returns only when the background thread has ended too.
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(129));
    EXPECT_FALSE(IsBackgroundThreadAlive());
    EXPECT_TRUE(QuitEventIsSet());

    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(KV_APP_START));
    EXPECT_TRUE(IsBackgroundThreadAlive());
    EXPECT_FALSE(QuitEventIsSet()) << "cleared again at each start";
    EXPECT_TRUE(WaitForAdmissionsIdle(10000));
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(SERVICE_CONTROL_STOP));
    EXPECT_FALSE(IsBackgroundThreadAlive()) << "stop waits for the background thread";
    EXPECT_FALSE(IsAdmissionWorkerAlive()) << "and for the admission worker";
    EXPECT_EQ(0, GetMonitoredSessionCount());
    EXPECT_TRUE(QuitEventIsSet());
    EventLog::SetSink(nullptr);

    EXPECT_EQ((std::vector<DWORD>{MSG_SERVICE_STARTED, MSG_NOT_ENABLED_RESCAN, MSG_NOT_ENABLED_RESCAN,
                                  MSG_SERVICE_STARTED, MSG_NOT_ENABLED_RESCAN, MSG_SERVICE_STOPPING,
                                  MSG_SERVICE_STOPPED}),
              ids);
}

TEST(ServiceApp, StopWaitsForThePerSessionThreads)
{
    ProductApp product;
    {
        MyOpts opts;
        opts.Reset();
        opts.bEnable = 1;
        opts.listInclude.RemoveAll();
        opts.listInclude.Add(L"alice");
        opts.listExclude.RemoveAll();
        ASSERT_TRUE(opts.Store());
    }
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nChars = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nChars));
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WtsScript::SetSessions({{5, WTSActive, L"alice", szComputer, L""}}));
    NoMonitorOps ops;
    KVThreadOps* pSystemOps = KVThread::pOps;
    KVThread::pOps = &ops;
    ids.clear();
    firstStrings.clear();
    EventLog::SetSink(RecordEvent);

    SERVICE_STATUS status = {};
    App(KV_APP_INITIALISE, &status);
    App(KV_APP_START);
    EXPECT_TRUE(WaitForAdmissionsIdle(10000));
    EXPECT_EQ(1, GetMonitoredSessionCount()) << "the session's thread";
    for (int i = 0; i < 100 && ops.nStarts == 0; ++i)
        Sleep(50);
    EXPECT_GE(ops.nStarts, 1) << "its monitor was asked for";
    App(SERVICE_CONTROL_STOP);
    EXPECT_EQ(0, GetMonitoredSessionCount()) << "stop returns when the thread has ended";
    EXPECT_FALSE(IsBackgroundThreadAlive());

    EventLog::SetSink(nullptr);
    KVThread::pOps = pSystemOps;
    WtsScript::Reset();
    EXPECT_EQ((std::vector<DWORD>{MSG_SERVICE_STARTED, MSG_MONITORING_USER, MSG_SERVICE_STOPPING, MSG_SERVICE_STOPPED}),
              ids);
    ASSERT_EQ(4u, firstStrings.size());
    EXPECT_EQ(L"alice", firstStrings[1]);
}

// The settings for the sessions of the tables below: "Enable" on, everyone applies.
void StoreEnabledForEveryone()
{
    MyOpts opts;
    opts.Reset();
    opts.bEnable = 1;
    opts.listInclude.RemoveAll();
    opts.listExclude.RemoveAll();
    ASSERT_TRUE(opts.Store());
}

std::vector<WtsSession> LocalSessions(DWORD dwFirst, int nCount)
{
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nChars = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(szComputer, &nChars);
    std::vector<WtsSession> sessions;
    for (int i = 0; i < nCount; ++i)
        sessions.push_back({dwFirst + i, WTSActive, L"user" + std::to_wstring(dwFirst + i), szComputer, L""});
    return sessions;
}

// The service manager's side, recorded: the handler the service registers and every status
// it reports.
std::mutex scmLock;
std::vector<SERVICE_STATUS> reported;
LPHANDLER_FUNCTION_EX pfnScmHandler = nullptr;
void* pScmContext = nullptr;

SERVICE_STATUS_HANDLE WINAPI RecordRegister(LPCWSTR, LPHANDLER_FUNCTION_EX pfn, LPVOID pContext)
{
    std::lock_guard<std::mutex> lock(scmLock);
    pfnScmHandler = pfn;
    pScmContext = pContext;
    return reinterpret_cast<SERVICE_STATUS_HANDLE>(static_cast<INT_PTR>(0x77));
}

std::set<DWORD> ProcessThreads();

// Set: the thread list is read when STOPPED is reported, the moment the stop has returned.
volatile LONG bListAtStop = 0;
std::set<DWORD> threadsAtStop;

BOOL WINAPI RecordStatus(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS pStatus)
{
    std::set<DWORD> threads;
    if (pStatus->dwCurrentState == SERVICE_STOPPED && bListAtStop)
        threads = ProcessThreads();
    std::lock_guard<std::mutex> lock(scmLock);
    reported.push_back(*pStatus);
    if (pStatus->dwCurrentState == SERVICE_STOPPED && bListAtStop)
        threadsAtStop = threads;
    return TRUE;
}

// This many of the next threads to end take 300 ms more after their body has returned (and
// their object is gone), as a loaded machine may.
volatile LONG nSlowThreadEnds = 0;

void NTAPI SlowThreadEnd(PVOID, DWORD dwReason, PVOID)
{
    if (dwReason == DLL_THREAD_DETACH && nSlowThreadEnds > 0 && InterlockedDecrement(&nSlowThreadEnds) >= 0)
        Sleep(300);
}

DWORD WINAPI RunServiceMain(void*)
{
    ServiceMain(0, nullptr);
    return 0;
}

// The whole service in this process (state machine, handler, application) under the
// recording service manager, with monitors only pretended to start.
class ServiceUnderScm : public testing::Test {
protected:
    ProductApp product;
    NoMonitorOps ops;
    KVThreadOps* pSystemOps = nullptr;
    HANDLE hMain = nullptr;

    void SetUp() override
    {
        StoreEnabledForEveryone();
        pSystemOps = KVThread::pOps;
        KVThread::pOps = &ops;
        ids.clear();
        firstStrings.clear();
        reported.clear();
        EventLog::SetSink(RecordEvent);
        serviceScm.pfnRegisterHandler = RecordRegister;
        serviceScm.pfnSetStatus = RecordStatus;
        pServiceAppCallback = ServiceAppHandler;
        pServiceRunningCallback = ServiceAppRunning;
    }
    void TearDown() override
    {
        if (hMain)
            Stop();
        EventLog::SetSink(nullptr);
        serviceScm = {RegisterServiceCtrlHandlerExW, SetServiceStatus, CreateIoCompletionPort};
        pServiceAppCallback = nullptr;
        pServiceRunningCallback = nullptr;
        KVThread::pOps = pSystemOps;
        WtsScript::Reset();
    }
    void Start()
    {
        {
            std::lock_guard<std::mutex> lock(scmLock);
            reported.clear();
        }
        hMain = CreateThread(nullptr, 0, RunServiceMain, nullptr, 0, nullptr);
        ASSERT_TRUE(hMain);
        ASSERT_TRUE(WaitReported(SERVICE_RUNNING));
        ASSERT_TRUE(WaitForAdmissionsIdle(30000));
    }
    void Stop()
    {
        Control(SERVICE_CONTROL_STOP);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hMain, 30000)) << "ServiceMain returned";
        CloseHandle(hMain);
        hMain = nullptr;
    }
    DWORD Control(DWORD dwControl, DWORD dwEventType = 0, void* pData = nullptr)
    {
        LPHANDLER_FUNCTION_EX pfn = nullptr;
        void* pContext = nullptr;
        {
            std::lock_guard<std::mutex> lock(scmLock);
            pfn = pfnScmHandler;
            pContext = pScmContext;
        }
        return pfn ? pfn(dwControl, dwEventType, pData, pContext) : ERROR_INVALID_HANDLE;
    }
    void Logon(DWORD dwSessionId)
    {
        WTSSESSION_NOTIFICATION n = {sizeof(n), dwSessionId};
        Control(SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOGON, &n);
        WaitForAdmissionsIdle(30000);
    }
    bool WaitReported(DWORD dwState)
    {
        for (int i = 0; i < 800; ++i) {
            {
                std::lock_guard<std::mutex> lock(scmLock);
                if (!reported.empty() && reported.back().dwCurrentState == dwState)
                    return true;
            }
            Sleep(25);
        }
        return false;
    }
    SERVICE_STATUS LastReported()
    {
        std::lock_guard<std::mutex> lock(scmLock);
        return reported.empty() ? SERVICE_STATUS{} : reported.back();
    }
    // Users reported by MSG_MONITORING_USER from event nFrom on, sorted.
    std::vector<std::wstring> MonitoredSince(size_t nFrom)
    {
        std::vector<std::wstring> users;
        for (size_t i = nFrom; i < ids.size(); ++i) {
            if (ids[i] == MSG_MONITORING_USER)
                users.push_back(firstStrings[i]);
        }
        std::sort(users.begin(), users.end());
        return users;
    }
};

// Control 129 ends all monitoring and leaves the service in the state "monitoring ended",
// which the status it reports carries; a logon then admits nobody. Control 128, or a stop and
// a start, end the state: every session is admitted again, each with its thread and monitor.
TEST_F(ServiceUnderScm, EndOfMonitoringIsAStateThatReloadAndStartLeave)
{
    struct Row {
        const char* pszCase;
        std::vector<std::string> steps;  // "129", "128", "logon", "restart"
        std::vector<std::wstring> admittedAfter129;
        int nThreads;
        int bEnded;
    } rows[] = {
        {"129, then a logon", {"129", "logon"}, {}, 0, 1},
        {"129, then 128", {"129", "128"}, {L"user5", L"user6"}, 2, 0},
        {"129, then a logon and 128", {"129", "logon", "128"}, {L"user5", L"user6", L"user7"}, 3, 0},
        {"129, then stop and start", {"129", "restart"}, {L"user5", L"user6"}, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        ASSERT_TRUE(WtsScript::SetSessions(LocalSessions(5, 2)));
        Start();
        EXPECT_EQ(2, GetMonitoredSessionCount());
        size_t nMark = 0;
        LONG nStartsAt129 = 0;
        for (const std::string& step : row.steps) {
            if (step == "129") {
                EXPECT_EQ(static_cast<DWORD>(NO_ERROR), Control(KV_CONTROL_END_MONITORING));
                EXPECT_EQ(0, GetMonitoredSessionCount());
                const SERVICE_STATUS status = LastReported();
                EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), status.dwCurrentState);
                EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR), status.dwWin32ExitCode);
                EXPECT_EQ(KV_EXIT_MONITORING_ENDED, status.dwServiceSpecificExitCode);
                nMark = ids.size();
                nStartsAt129 = ops.nStarts;
            } else if (step == "logon") {
                ASSERT_TRUE(WtsScript::AddSession(LocalSessions(7, 1)[0]));
                Logon(7);
            } else if (step == "128") {
                EXPECT_EQ(static_cast<DWORD>(NO_ERROR), Control(KV_CONTROL_RELOAD));
                EXPECT_TRUE(WaitForAdmissionsIdle(30000));
            } else if (step == "restart") {
                Stop();
                Start();
            }
        }
        EXPECT_EQ(row.admittedAfter129, MonitoredSince(nMark));
        EXPECT_EQ(row.nThreads, GetMonitoredSessionCount());
        for (int i = 0; i < 200 && ops.nStarts - nStartsAt129 < row.nThreads; ++i)
            Sleep(25);
        Sleep(100);
        EXPECT_EQ(row.nThreads, ops.nStarts - nStartsAt129) << "a monitor per session";
        const SERVICE_STATUS status = LastReported();
        EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), status.dwCurrentState);
        EXPECT_EQ(row.bEnded ? static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR) : 0u, status.dwWin32ExitCode);
        EXPECT_EQ(row.bEnded != 0, IsBackgroundThreadAlive() == 0) << "the background thread runs while monitoring";
        Stop();
        EXPECT_FALSE(AnyServiceThreadLeft());
    }
}

// Thread ids of this process now.
std::set<DWORD> ProcessThreads()
{
    std::set<DWORD> threads;
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return threads;
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    for (BOOL b = Thread32First(hSnap, &te); b; b = Thread32Next(hSnap, &te)) {
        if (te.th32OwnerProcessID == GetCurrentProcessId())
            threads.insert(te.th32ThreadID);
    }
    CloseHandle(hSnap);
    return threads;
}

// With 500 watched sessions, none of the threads that the service started is still in the
// process's thread list when the stop returns (STOPPED is reported), also when some of them
// take a while to end after their objects have gone.
TEST_F(ServiceUnderScm, NoServiceThreadRunsAfterAStopOf500Sessions)
{
    ASSERT_TRUE(WtsScript::SetSessions(LocalSessions(1000, 500)));
    const std::set<DWORD> before = ProcessThreads();
    Start();
    ASSERT_EQ(500, GetMonitoredSessionCount());
    for (int i = 0; i < 400 && ops.nStarts < 500; ++i)
        Sleep(50);
    std::set<DWORD> started;
    for (DWORD dwId : ProcessThreads()) {
        if (!before.count(dwId))
            started.insert(dwId);
    }
    started.erase(GetThreadId(hMain));  // the service manager's thread, which reports STOPPED
    EXPECT_GE(started.size(), 502u) << "500 session threads, the worker and the background thread";

    InterlockedExchange(&bListAtStop, 1);
    InterlockedExchange(&nSlowThreadEnds, 3);
    Stop();
    InterlockedExchange(&bListAtStop, 0);
    InterlockedExchange(&nSlowThreadEnds, 0);
    std::vector<DWORD> left;
    std::set<DWORD> atStop;
    {
        std::lock_guard<std::mutex> lock(scmLock);
        atStop = threadsAtStop;
    }
    ASSERT_FALSE(atStop.empty()) << "the list was read at the stop";
    for (DWORD dwId : atStop) {
        if (started.count(dwId))
            left.push_back(dwId);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " threads of the service still run";
}

// From its initialisation on, the service holds the settings lock object open: its name
// cannot be created first by anyone else while the service runs.
TEST(ServiceApp, InitialiseHoldsTheSettingsLockObjectOpen)
{
    ProductApp product;
    SERVICE_STATUS status = {};
    App(KV_APP_INITIALISE, &status);
    HANDLE hOther = CreateMutexW(nullptr, FALSE, SettingsLock::pszName);
    const DWORD dwError = GetLastError();
    ASSERT_NE(nullptr, hOther);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), dwError) << "the object exists already";
    CloseHandle(hOther);
    SettingsLock lock;
    EXPECT_TRUE(lock.Acquire(1000)) << "and is the one the lock takes";
}

} // namespace

// The thread-end callback of this program's thread-local storage directory.
#if defined(_MSC_VER)
#pragma comment(linker, "/INCLUDE:_tls_used")
#pragma const_seg(".CRT$XLB")
extern "C" const PIMAGE_TLS_CALLBACK pSlowThreadEnd = SlowThreadEnd;
#pragma const_seg()
#else
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK pSlowThreadEnd = SlowThreadEnd;
#endif
