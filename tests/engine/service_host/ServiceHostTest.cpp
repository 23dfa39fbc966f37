// The service's state machine driven without the service control manager: a recording
// stand-in for the manager's calls and a scripted application callback.
#include "engine/service/host/ServiceMain.h"
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

std::mutex lockRecord;
std::vector<SERVICE_STATUS> reported;
std::vector<DWORD> appCodes;
LPHANDLER_FUNCTION_EX pfnHandler = nullptr;
void* pHandlerContext = nullptr;
HANDLE hHoldStep = nullptr;     // manual-reset: the scripted step waits for it
HANDLE hInStep = nullptr;       // set when the scripted step has begun
DWORD dwHeldCode = 0xFFFFFFFF;  // the code whose step waits

SERVICE_STATUS_HANDLE WINAPI RecordRegister(LPCWSTR, LPHANDLER_FUNCTION_EX pfn, LPVOID pContext)
{
    pfnHandler = pfn;
    pHandlerContext = pContext;
    return reinterpret_cast<SERVICE_STATUS_HANDLE>(static_cast<INT_PTR>(0x77));
}

BOOL WINAPI RecordStatus(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS pStatus)
{
    std::lock_guard<std::mutex> lock(lockRecord);
    reported.push_back(*pStatus);
    return TRUE;
}

HANDLE WINAPI NoPort(HANDLE, HANDLE, ULONG_PTR, DWORD)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

DWORD ScriptedApp(DWORD dwControl, DWORD, void*, SERVICE_STATUS* pStatus)
{
    {
        std::lock_guard<std::mutex> lock(lockRecord);
        appCodes.push_back(dwControl);
    }
    if (dwControl == KV_APP_INITIALISE)
        pStatus->dwControlsAccepted |= SERVICE_ACCEPT_SESSIONCHANGE;
    if (dwControl == dwHeldCode) {
        SetEvent(hInStep);
        WaitForSingleObject(hHoldStep, 20000);
    }
    return dwControl == 200 ? 0x1234 : NO_ERROR;
}

DWORD WINAPI RunServiceMain(void*)
{
    ServiceMain(0, nullptr);
    return 0;
}

class ServiceStateMachine : public testing::Test {
protected:
    HANDLE hMain = nullptr;

    void SetUp() override
    {
        reported.clear();
        appCodes.clear();
        pfnHandler = nullptr;
        hHoldStep = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        hInStep = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        dwHeldCode = 0xFFFFFFFF;
        serviceScm.pfnRegisterHandler = RecordRegister;
        serviceScm.pfnSetStatus = RecordStatus;
        serviceScm.pfnCreatePort = CreateIoCompletionPort;
        pServiceAppCallback = ScriptedApp;
    }
    void TearDown() override
    {
        SetEvent(hHoldStep);
        if (hMain) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hMain, 20000)) << "ServiceMain returned";
            CloseHandle(hMain);
        }
        CloseHandle(hHoldStep);
        CloseHandle(hInStep);
        serviceScm = {RegisterServiceCtrlHandlerExW, SetServiceStatus, CreateIoCompletionPort};
        pServiceAppCallback = nullptr;
    }

    void StartMain() { hMain = CreateThread(nullptr, 0, RunServiceMain, nullptr, 0, nullptr); }
    DWORD Control(DWORD dwControl) { return pfnHandler(dwControl, 0, nullptr, pHandlerContext); }
    // Waits until the last reported state is dwState.
    bool WaitReported(DWORD dwState)
    {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> lock(lockRecord);
                if (!reported.empty() && reported.back().dwCurrentState == dwState)
                    return true;
            }
            Sleep(25);
        }
        return false;
    }
    std::vector<DWORD> States()
    {
        std::lock_guard<std::mutex> lock(lockRecord);
        std::vector<DWORD> v;
        for (const SERVICE_STATUS& s : reported)
            v.push_back(s.dwCurrentState);
        return v;
    }
    std::vector<DWORD> Codes()
    {
        std::lock_guard<std::mutex> lock(lockRecord);
        return appCodes;
    }
};

TEST_F(ServiceStateMachine, StartRunStopAndASecondStopWhileStopping)
{
    dwHeldCode = SERVICE_CONTROL_STOP;
    StartMain();
    ASSERT_TRUE(WaitReported(SERVICE_RUNNING));
    {
        std::lock_guard<std::mutex> lock(lockRecord);
        EXPECT_EQ(1u, reported.size()) << "start pending is never reported";
        EXPECT_EQ(static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS), reported[0].dwServiceType);
        EXPECT_EQ(0x81u, reported[0].dwControlsAccepted);
        EXPECT_EQ(0u, reported[0].dwCheckPoint);
        EXPECT_EQ(0u, reported[0].dwWaitHint);
    }
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), Control(SERVICE_CONTROL_CONTINUE));

    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), Control(SERVICE_CONTROL_STOP));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hInStep, 10000)) << "stop steps running";
    {
        std::lock_guard<std::mutex> lock(lockRecord);
        ASSERT_EQ(2u, reported.size());
        EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), reported[1].dwCurrentState);
        EXPECT_EQ(1u, reported[1].dwCheckPoint);
        EXPECT_EQ(2000u, reported[1].dwWaitHint);
    }
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), Control(SERVICE_CONTROL_STOP));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), Control(SERVICE_CONTROL_SHUTDOWN));
    SetEvent(hHoldStep);
    ASSERT_TRUE(WaitReported(SERVICE_STOPPED));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hMain, 10000));
    EXPECT_EQ((std::vector<DWORD>{SERVICE_RUNNING, SERVICE_STOP_PENDING, SERVICE_STOPPED}), States());
    EXPECT_EQ((std::vector<DWORD>{KV_APP_INITIALISE, KV_APP_START, SERVICE_CONTROL_STOP}), Codes());
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), Control(SERVICE_CONTROL_STOP));
}

TEST_F(ServiceStateMachine, AStopDuringTheStartStepsStillRunsTheStopSteps)
{
    dwHeldCode = KV_APP_START;
    StartMain();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hInStep, 10000)) << "start steps running";
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), Control(SERVICE_CONTROL_STOP));
    SetEvent(hHoldStep);
    ASSERT_TRUE(WaitReported(SERVICE_STOPPED));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hMain, 10000));
    EXPECT_EQ((std::vector<DWORD>{KV_APP_INITIALISE, KV_APP_START, SERVICE_CONTROL_STOP}), Codes());
    EXPECT_EQ((std::vector<DWORD>{SERVICE_STOP_PENDING, SERVICE_STOPPED}), States());
}

TEST_F(ServiceStateMachine, WithoutACompletionPortTheServiceStopsWithTheError)
{
    serviceScm.pfnCreatePort = NoPort;
    StartMain();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hMain, 10000)) << "returns instead of spinning";
    std::lock_guard<std::mutex> lock(lockRecord);
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), reported[0].dwCurrentState);
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), reported[0].dwWin32ExitCode);
    EXPECT_TRUE(appCodes.empty());
}

TEST_F(ServiceStateMachine, OtherControlsWhileRunning)
{
    StartMain();
    ASSERT_TRUE(WaitReported(SERVICE_RUNNING));
    struct Case {
        DWORD dwControl;
        DWORD dwResult;
        bool bReaches;  // the application callback sees it
        bool bReports;  // the status is reported again
    } cases[] = {
        {SERVICE_CONTROL_INTERROGATE, NO_ERROR, false, true},
        {SERVICE_CONTROL_PARAMCHANGE, ERROR_CALL_NOT_IMPLEMENTED, false, false},
        {SERVICE_CONTROL_SESSIONCHANGE, NO_ERROR, true, false},
        {SERVICE_CONTROL_POWEREVENT, NO_ERROR, true, false},
        {128, NO_ERROR, true, true},
        {129, NO_ERROR, true, true},
        {200, 0x1234, true, true},
        {SERVICE_CONTROL_NETBINDADD, NO_ERROR, true, true},
    };
    for (const Case& c : cases) {
        size_t nReported = States().size();
        size_t nCodes = Codes().size();
        EXPECT_EQ(c.dwResult, Control(c.dwControl)) << c.dwControl;
        EXPECT_EQ(c.bReaches ? nCodes + 1 : nCodes, Codes().size()) << c.dwControl;
        EXPECT_EQ(c.bReports ? nReported + 1 : nReported, States().size()) << c.dwControl;
        EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), States().back()) << c.dwControl;
    }
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), Control(SERVICE_CONTROL_STOP));
    ASSERT_TRUE(WaitReported(SERVICE_STOPPED));
}

TEST(ServiceTransitions, APendingStateCompletesOnlyWithItsOwnSteps)
{
    struct Case {
        DWORD dwCode, dwState, dwExpected;
    } cases[] = {
        {KV_APP_START, SERVICE_START_PENDING, SERVICE_RUNNING},
        {KV_APP_START, SERVICE_CONTINUE_PENDING, SERVICE_RUNNING},
        {KV_APP_START, SERVICE_STOP_PENDING, SERVICE_STOP_PENDING},
        {SERVICE_CONTROL_STOP, SERVICE_STOP_PENDING, SERVICE_STOPPED},
        {SERVICE_CONTROL_SHUTDOWN, SERVICE_STOP_PENDING, SERVICE_STOPPED},
        {SERVICE_CONTROL_PAUSE, SERVICE_PAUSE_PENDING, SERVICE_PAUSED},
        {SERVICE_CONTROL_STOP, SERVICE_RUNNING, SERVICE_RUNNING},
        {SERVICE_CONTROL_PAUSE, SERVICE_STOP_PENDING, SERVICE_STOP_PENDING},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dwExpected, CompletedServiceState(c.dwCode, c.dwState)) << c.dwCode << " " << c.dwState;
}

} // namespace
