// The service's application steps in this process, with the event log replaced by a sink:
// what start, reload, end of monitoring and stop report, and that they wait for the threads.
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/MonitorSignals.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/host/ServiceApp.h"
#include "engine/service/host/ServiceMain.h"
#include "engine/service/power/BackgroundThread.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/standins/wtsapi32/WtsScript.h"
#include <gtest/gtest.h>
#include <wtsapi32.h>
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
    LONG nStarts = 0;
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
    int StartInSession(DWORD, const wchar_t*, const KVMonitorSignals*, DWORD*) override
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

} // namespace
