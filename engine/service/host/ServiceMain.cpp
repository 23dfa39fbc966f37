// The service's state machine and control handler.
#include "engine/service/host/ServiceMain.h"
#include "foundation/CritSec.h"

SERVICE_STATUS ServiceStatus = {};
SERVICE_STATUS_HANDLE hServiceStatus = nullptr;
wchar_t szServiceName[256] = L"";
HANDLE hTransitionGate = nullptr;
ServiceAppCallback pServiceAppCallback = nullptr;
void (*pServiceRunningCallback)() = nullptr;
ServiceScmCalls serviceScm = {RegisterServiceCtrlHandlerExW, SetServiceStatus, CreateIoCompletionPort};

namespace {

// Owner of the transition gate for the life of the process.
struct TransitionGate {
    TransitionGate() { hTransitionGate = CreateEventW(nullptr, FALSE, TRUE, nullptr); }
    ~TransitionGate()
    {
        if (hTransitionGate)
            CloseHandle(hTransitionGate);
        hTransitionGate = nullptr;
    }
};
TransitionGate transitionGate;

// Guards ServiceStatus and hServicePort between the ServiceMain thread and the dispatcher.
CritSec csStatus;
HANDLE hServicePort = nullptr;

DWORD CallApp(DWORD dwControl, DWORD dwEventType, void* pEventData)
{
    if (!pServiceAppCallback)
        return NO_ERROR;
    try {
        return pServiceAppCallback(dwControl, dwEventType, pEventData, &ServiceStatus);
    } catch (...) {
        return ERROR_EXCEPTION_IN_SERVICE;
    }
}

void ReportStatus()
{
    if (hServiceStatus)
        serviceScm.pfnSetStatus(hServiceStatus, &ServiceStatus);
}

// Starts a pending state for a control: waits for the previous transition, reports the
// state and hands the control to the ServiceMain loop.
DWORD BeginPending(DWORD dwControl, DWORD dwPendingState, HANDLE* phPort)
{
    {
        CritSecLock lock(csStatus);
        ServiceStatus.dwWin32ExitCode = 0;
        ServiceStatus.dwServiceSpecificExitCode = 0;
        ServiceStatus.dwCheckPoint = 1;
        ServiceStatus.dwWaitHint = 2000;
    }
    WaitForSingleObject(hTransitionGate, INFINITE);
    CritSecLock lock(csStatus);
    ServiceStatus.dwCurrentState = dwPendingState;
    ReportStatus();
    HANDLE hPort = phPort ? *phPort : nullptr;
    if (!hPort || !PostQueuedCompletionStatus(hPort, dwControl, 0, nullptr)) {
        DWORD dwError = hPort ? GetLastError() : ERROR_INVALID_HANDLE;
        SetEvent(hTransitionGate);
        return dwError;
    }
    return NO_ERROR;
}

DWORD CurrentState()
{
    CritSecLock lock(csStatus);
    return ServiceStatus.dwCurrentState;
}

} // namespace

DWORD CompletedServiceState(DWORD dwCode, DWORD dwState)
{
    switch (dwState) {
    case SERVICE_START_PENDING:
    case SERVICE_CONTINUE_PENDING:
        return dwCode == KV_APP_START ? SERVICE_RUNNING : dwState;
    case SERVICE_STOP_PENDING:
        return dwCode == SERVICE_CONTROL_STOP || dwCode == SERVICE_CONTROL_SHUTDOWN ? SERVICE_STOPPED : dwState;
    case SERVICE_PAUSE_PENDING:
        return dwCode == SERVICE_CONTROL_PAUSE ? SERVICE_PAUSED : dwState;
    default:
        return dwState;
    }
}

void WINAPI ServiceMain(DWORD, LPWSTR*)
{
    HANDLE hPort = serviceScm.pfnCreatePort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
    DWORD dwPortError = hPort ? 0 : GetLastError();
    {
        CritSecLock lock(csStatus);
        hServicePort = hPort;
    }
    hServiceStatus = serviceScm.pfnRegisterHandler(szServiceName, ServiceHandlerEx, &hServicePort);
    if (!hServiceStatus) {
        CritSecLock lock(csStatus);
        hServicePort = nullptr;
        if (hPort)
            CloseHandle(hPort);
        return;
    }
    {
        CritSecLock lock(csStatus);
        ServiceStatus.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        ServiceStatus.dwCurrentState = SERVICE_START_PENDING;
        ServiceStatus.dwWin32ExitCode = 0;
        ServiceStatus.dwServiceSpecificExitCode = 0;
        ServiceStatus.dwCheckPoint = 0;
        ServiceStatus.dwWaitHint = 2000;
        ServiceStatus.dwControlsAccepted = SERVICE_ACCEPT_STOP;
        if (!hPort) {
            // Nothing to wait on: stopped, with the reason.
            ServiceStatus.dwCurrentState = SERVICE_STOPPED;
            ServiceStatus.dwWin32ExitCode = dwPortError ? dwPortError : ERROR_INVALID_HANDLE;
            ServiceStatus.dwWaitHint = 0;
            ReportStatus();
            return;
        }
    }
    CallApp(KV_APP_INITIALISE, 0, hServiceStatus);

    DWORD dwCode = KV_APP_START;
    for (;;) {
        CallApp(dwCode, 0, nullptr);
        int bNowRunning = 0;
        {
            CritSecLock lock(csStatus);
            DWORD dwState = CompletedServiceState(dwCode, ServiceStatus.dwCurrentState);
            ServiceStatus.dwCheckPoint = 0;
            ServiceStatus.dwWaitHint = 0;
            ServiceStatus.dwWin32ExitCode = 0;
            ServiceStatus.dwServiceSpecificExitCode = 0;
            if (dwState != ServiceStatus.dwCurrentState) {
                ServiceStatus.dwCurrentState = dwState;
                ReportStatus();
                SetEvent(hTransitionGate);
                bNowRunning = dwState == SERVICE_RUNNING;
            }
            if (dwState == SERVICE_STOPPED)
                break;
        }
        if (bNowRunning && pServiceRunningCallback)
            pServiceRunningCallback();
        DWORD dwBytes = 0;
        ULONG_PTR uKey = 0;
        OVERLAPPED* pOverlapped = nullptr;
        if (GetQueuedCompletionStatus(hPort, &dwBytes, &uKey, &pOverlapped, INFINITE)) {
            dwCode = dwBytes;
            continue;
        }
        // The port failed: nothing more can arrive, so run the stop steps and end.
        CritSecLock lock(csStatus);
        ServiceStatus.dwCurrentState = SERVICE_STOP_PENDING;
        dwCode = SERVICE_CONTROL_STOP;
    }
    CritSecLock lock(csStatus);
    hServicePort = nullptr;
    CloseHandle(hPort);
}

DWORD WINAPI ServiceHandlerEx(DWORD dwControl, DWORD dwEventType, void* pEventData, void* pContext)
{
    HANDLE* phPort = static_cast<HANDLE*>(pContext);
    DWORD dwState = CurrentState();
    switch (dwControl) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        if (dwState == SERVICE_STOPPED || dwState == SERVICE_STOP_PENDING)
            return ERROR_CALL_NOT_IMPLEMENTED;
        return BeginPending(dwControl, SERVICE_STOP_PENDING, phPort);
    case SERVICE_CONTROL_PAUSE:
        if (dwState == SERVICE_PAUSE_PENDING || dwState == SERVICE_PAUSED)
            return ERROR_CALL_NOT_IMPLEMENTED;
        return BeginPending(dwControl, SERVICE_PAUSE_PENDING, phPort);
    case SERVICE_CONTROL_CONTINUE:
        if (dwState == SERVICE_RUNNING || dwState == SERVICE_CONTINUE_PENDING)
            return ERROR_CALL_NOT_IMPLEMENTED;
        return BeginPending(dwControl, dwState == SERVICE_PAUSED ? SERVICE_CONTINUE_PENDING : SERVICE_START_PENDING,
                            phPort);
    case SERVICE_CONTROL_INTERROGATE: {
        CritSecLock lock(csStatus);
        ReportStatus();
        return NO_ERROR;
    }
    case SERVICE_CONTROL_PARAMCHANGE:
        return ERROR_CALL_NOT_IMPLEMENTED;
    case SERVICE_CONTROL_DEVICEEVENT:
    case SERVICE_CONTROL_HARDWAREPROFILECHANGE:
    case SERVICE_CONTROL_POWEREVENT:
    case SERVICE_CONTROL_SESSIONCHANGE:
        return CallApp(dwControl, dwEventType, pEventData);
    default: {
        DWORD dwResult = CallApp(dwControl, dwEventType, pEventData);
        CritSecLock lock(csStatus);
        ReportStatus();
        return dwResult;
    }
    }
}
