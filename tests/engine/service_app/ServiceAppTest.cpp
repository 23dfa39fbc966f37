// The service's application steps in this process, with the event log replaced by a sink:
// what start, reload, end of monitoring and stop report, and that they wait for the threads.
#include "engine/service/EventLog.h"
#include "engine/service/Monitoring.h"
#include "engine/service/ServiceApp.h"
#include "engine/service/ServiceMain.h"
#include "foundation/RegKey.h"
#include "engine/entry/RunDoWinMain.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<DWORD> ids;

void RecordEvent(DWORD dwId, WORD, WORD, const wchar_t* const*)
{
    ids.push_back(dwId);
}

DWORD App(DWORD dwControl, SERVICE_STATUS* pStatus = nullptr)
{
    SERVICE_STATUS status = {};
    return ServiceAppHandler(dwControl, 0, nullptr, pStatus ? pStatus : &status);
}

bool QuitEventIsSet()
{
    HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, L"Global\\KelvaneEventQuit");
    if (!h)
        return false;
    bool bSet = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    CloseHandle(h);
    return bSet;
}

TEST(ServiceApp, StartReloadEndOfMonitoringAndStop)
{
    HKEY hExisting = nullptr;
    const bool bHadProductKey = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaro\\Kelvane", 0, KEY_READ,
                                              &hExisting) == ERROR_SUCCESS;
    if (hExisting)
        RegCloseKey(hExisting);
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
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(128));

    // Ending all monitoring returns only when the background thread has ended too.
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(129));
    EXPECT_FALSE(IsBackgroundThreadAlive());
    EXPECT_TRUE(QuitEventIsSet());

    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(KV_APP_START));
    EXPECT_TRUE(IsBackgroundThreadAlive());
    EXPECT_FALSE(QuitEventIsSet()) << "cleared again at each start";
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), App(SERVICE_CONTROL_STOP));
    EXPECT_FALSE(IsBackgroundThreadAlive()) << "stop waits for the background thread";
    EXPECT_EQ(0, GetMonitoredSessionCount());
    EXPECT_TRUE(QuitEventIsSet());
    EventLog::SetSink(nullptr);
    if (!bHadProductKey)
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaro\\Kelvane");

    EXPECT_EQ((std::vector<DWORD>{MSG_SERVICE_STARTED, MSG_NOT_ENABLED_RESCAN, MSG_NOT_ENABLED_RESCAN,
                                  MSG_SERVICE_STARTED, MSG_NOT_ENABLED_RESCAN, MSG_SERVICE_STOPPING,
                                  MSG_SERVICE_STOPPED}),
              ids);
}

} // namespace
