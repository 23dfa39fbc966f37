// Service-control helpers.
#include "engine/service/host/ServiceControl.h"
#include "engine/service/session/Signals.h"
#include <vector>

void CloseServiceHandleKeepError(SC_HANDLE* phService)
{
    if (!*phService)
        return;
    DWORD dwError = GetLastError();
    CloseServiceHandle(*phService);
    if (GetLastError() == 0 && dwError != 0)
        SetLastError(dwError);
    *phService = nullptr;
}

namespace {

// Manager with SC_MANAGER_CONNECT, and the service with dwAccess; false when either fails.
bool OpenKelvane(ScHandle& manager, ScHandle& service, DWORD dwAccess)
{
    manager.h = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager.h)
        return false;
    service.h = OpenServiceW(manager, kServiceName, dwAccess);
    return service.h != nullptr;
}

// The process that runs the service, opened while the service runs so that the handle
// cannot name a later process with the same id. A service reports itself stopped before its
// process has ended, and until then its files are in use: an installer that removes or
// replaces them right after the stop would fail. Closing and waiting keep the last error.
class ServiceProcess {
public:
    explicit ServiceProcess(SC_HANDLE hService)
    {
        SERVICE_STATUS_PROCESS sp = {};
        DWORD cb = 0;
        DWORD dwError = GetLastError();
        if (QueryServiceStatusEx(hService, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&sp), sizeof(sp), &cb) &&
            sp.dwProcessId)
            hProcess = OpenProcess(SYNCHRONIZE, FALSE, sp.dwProcessId);
        SetLastError(dwError);
    }
    ~ServiceProcess()
    {
        if (!hProcess)
            return;
        DWORD dwError = GetLastError();
        CloseHandle(hProcess);
        SetLastError(dwError);
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Up to 10 seconds; nothing when the process could not be opened.
    void WaitForEnd() const
    {
        if (!hProcess)
            return;
        DWORD dwError = GetLastError();
        WaitForSingleObject(hProcess, 10000);
        SetLastError(dwError);
    }

private:
    HANDLE hProcess = nullptr;
};

} // namespace

int QueryServiceState(DWORD* pdwState)
{
    ScHandle manager, service;
    if (!OpenKelvane(manager, service, SERVICE_QUERY_STATUS))
        return 0;
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service, &status))
        return 0;
    *pdwState = status.dwCurrentState;
    return 1;
}

int IsServiceRunning()
{
    DWORD dwState = 0;
    return QueryServiceState(&dwState) && dwState == SERVICE_RUNNING;
}

int IsServiceMonitoringEnded()
{
    ScHandle manager, service;
    if (!OpenKelvane(manager, service, SERVICE_QUERY_STATUS))
        return 0;
    SERVICE_STATUS status = {};
    return QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING &&
           status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR &&
           status.dwServiceSpecificExitCode == KV_EXIT_MONITORING_ENDED;
}

int StopServiceAndWait(SC_HANDLE hService)
{
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(hService, &status))
        return 0;
    if (status.dwCurrentState != SERVICE_RUNNING)
        return status.dwCurrentState == SERVICE_STOPPED;
    ServiceProcess process(hService);
    if (!ControlService(hService, SERVICE_CONTROL_STOP, &status))
        return 0;
    for (int i = 0; i < 10; ++i) {
        if (status.dwCurrentState == SERVICE_STOPPED)
            break;
        Sleep(1000);
        if (!QueryServiceStatus(hService, &status))
            return 0;
    }
    if (status.dwCurrentState != SERVICE_STOPPED)
        return 0;
    process.WaitForEnd();
    return 1;
}

int StopAndDeleteService()
{
    ScHandle manager, service;
    if (!OpenKelvane(manager, service, DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS))
        return 0;
    if (!StopServiceAndWait(service))
        return 0;
    return DeleteService(service) ? 1 : 0;
}

int SendServiceControl(DWORD dwControl)
{
    ScHandle manager, service;
    DWORD dwAccess = dwControl < 128 ? SERVICE_PAUSE_CONTINUE : SERVICE_USER_DEFINED_CONTROL;
    if (!OpenKelvane(manager, service, dwAccess))
        return 0;
    SERVICE_STATUS status = {};
    return ControlService(service, dwControl, &status) ? 1 : 0;
}

int EnsureAutoStart(SC_HANDLE hService)
{
    DWORD cbNeeded = 0;
    if (!QueryServiceConfigW(hService, nullptr, 0, &cbNeeded) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 0;
    if (cbNeeded == 0)
        return 0;
    std::vector<BYTE> buffer(cbNeeded);
    QUERY_SERVICE_CONFIGW* pConfig = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!QueryServiceConfigW(hService, pConfig, cbNeeded, &cbNeeded))
        return 0;
    if (pConfig->dwStartType == SERVICE_AUTO_START)
        return 1;
    return ChangeServiceConfigW(hService, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr)
               ? 1
               : 0;
}
