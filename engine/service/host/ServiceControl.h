// Service-control helpers for the service "Kelvane": state, stop, delete, controls, start
// type. Each opens the manager and the service with the access it needs and closes both
// without losing the last error of the operation.
#pragma once
#include <windows.h>

// Closes *phService when set, keeping the last error, and clears it.
void CloseServiceHandleKeepError(SC_HANDLE* phService);

// Owner of one service-manager or service handle; closes it keeping the last error.
class ScHandle {
public:
    SC_HANDLE h = nullptr;

    ScHandle() = default;
    explicit ScHandle(SC_HANDLE hHandle) : h(hHandle) {}
    ~ScHandle() { CloseServiceHandleKeepError(&h); }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    operator SC_HANDLE() const { return h; }
};

// Current state (SERVICE_STOPPED ... SERVICE_PAUSED) of the service; nonzero when read.
int QueryServiceState(DWORD* pdwState);
int IsServiceRunning();
// Nonzero when the service runs in the state "monitoring ended" (KV_EXIT_MONITORING_ENDED).
int IsServiceMonitoringEnded();
// Stops a running service and waits up to 10 s; nonzero when it is stopped afterwards. A
// service that is starting or stopping is not waited for. After the stop it also waits up to
// 10 s for the service's process to end, so that its files are no longer in use.
int StopServiceAndWait(SC_HANDLE hService);
// Nonzero when the service was stopped and deleted.
int StopAndDeleteService();
// Sends a control (SERVICE_PAUSE_CONTINUE access below 128, else user-defined access);
// nonzero when the service accepted it.
int SendServiceControl(DWORD dwControl);
// Nonzero when the start type is automatic afterwards.
int EnsureAutoStart(SC_HANDLE hService);
