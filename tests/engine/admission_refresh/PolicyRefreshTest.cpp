// A Group Policy refresh reaches the background thread: unchanged settings admit no session
// and write no event; changed settings admit the scripted session.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include "FakeThreadOps.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/service/power/BackgroundThread.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/host/ServiceHost.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

volatile LONG nTickReads = 0;

DWORD CountedTick()
{
    InterlockedIncrement(&nTickReads);
    return GetTickCount();
}

// Lets the background thread run a few more of its waits.
void LetBackgroundThreadLook()
{
    const LONG nTarget = nTickReads + 3;
    WaitUntil([&] { return nTickReads >= nTarget; }, 5000);
}

void StoreSettings(int nTimeout)
{
    MyOpts opts;
    opts.Reset();
    opts.bEnable = 1;
    opts.nIdleTimeout = nTimeout;
    opts.listInclude.RemoveAll();
    opts.listInclude.Add(L"carol");
    opts.listExclude.RemoveAll();
    ASSERT_TRUE(opts.WritePolicy());
}

class PolicyRefresh : public ::testing::Test {
protected:
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    FakeThreadOps ops;
    KVThreadOps* pSavedOps = nullptr;

    void SetUp() override
    {
        app.SetAppRootKey(kProductRootKey);
        ProductInfo::EnterApp(&app);
        RegKey product;
        if (product.Open(kProductRootKey, nullptr, 1))
            product.DelAll();
        DWORD n = 16;
        GetComputerNameW(szComputerName, &n);
        ASSERT_TRUE(WtsScript::Reset());
        ASSERT_TRUE(WtsScript::SetSessions({{5, WTSActive, L"carol", szComputerName, L""}}));
        pSavedOps = KVThread::pOps;
        KVThread::pOps = &ops;
        KVThreadBkg::pfnGetTickCount = CountedTick;
        KVThreadBkg::dwPollMs = 10;
        SetMonitoringQuit(0);
    }
    void TearDown() override
    {
        SetMonitoringQuit(1);
        EXPECT_TRUE(WaitUntil([] { return !AnyServiceThreadLeft(); }));
        SetMonitoringQuit(0);
        KVThread::pOps = pSavedOps;
        RegKey product;
        if (product.Open(kProductRootKey, nullptr, 1))
            product.DelAll();
        WtsScript::Reset();
        ProductInfo::LeaveApp(&app);
    }
};

TEST_F(PolicyRefresh, UnchangedSettingsAdmitNoSessionAndWriteNoEvent)
{
    StoreSettings(10);
    ASSERT_TRUE(serviceOpts.Reload()) << GetLastError();
    EventRecorder events;
    ASSERT_TRUE(StartBackgroundThread(GetServiceLink()));

    // The thread registers its notification event first thing.
    ASSERT_TRUE(WaitUntil([] { return KVThreadBkg::SignalPolicyChanged() != 0; }));
    LetBackgroundThreadLook();
    EXPECT_EQ(0, GetMonitoredSessionCount());
    EXPECT_TRUE(events.Events().empty());

    StoreSettings(11);  // Group Policy delivered a change
    ASSERT_TRUE(KVThreadBkg::SignalPolicyChanged());
    ASSERT_TRUE(WaitUntil([] { return GetMonitoredSessionCount() == 1; }));
    std::vector<RecordedEvent> log = events.Events();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(MSG_MONITORING_USER, log[0].dwEventId);
    EXPECT_EQ(std::vector<std::wstring>{L"carol"}, log[0].inserts);

    ASSERT_TRUE(KVThreadBkg::SignalPolicyChanged());  // and again nothing changed
    LetBackgroundThreadLook();
    EXPECT_EQ(1, GetMonitoredSessionCount());
    EXPECT_EQ(1u, events.Events().size());
}

}  // namespace
