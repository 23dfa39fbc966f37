// The service's application callback.
#include "engine/service/ServiceApp.h"
#include "engine/service/EventLog.h"
#include "engine/service/MonitorSignals.h"
#include "engine/service/Monitoring.h"
#include "engine/service/ServiceHost.h"
#include "engine/service/ServiceMain.h"
#include "engine/service/Signals.h"
#include <versionhelpers.h>
#include <wtsapi32.h>

namespace {

void OnInitialise(SERVICE_STATUS* pStatus)
{
    DWORD nChars = 16;
    if (!GetComputerNameW(szComputerName, &nChars))
        szComputerName[0] = 0;
    if (IsWindowsXPOrGreater())
        pStatus->dwControlsAccepted |= SERVICE_ACCEPT_SESSIONCHANGE;
    CreateQuitEvent();
}

void OnStart()
{
    ReportServiceEvent(MSG_SERVICE_STARTED);
    ClearQuit();
    StartBackgroundThread();
    MonitorAllSessions(1);
    if (CountActiveSessions() == 0 && IsBackgroundThreadAlive())
        BeginDelayedShutdown();
}

void OnStop()
{
    ReportServiceEvent(MSG_SERVICE_STOPPING);
    SignalQuitAndWait();
    ReportServiceEvent(MSG_SERVICE_STOPPED);
}

void OnSessionChange(DWORD dwEventType, const WTSSESSION_NOTIFICATION* pNotification)
{
    if (!pNotification)
        return;
    DWORD dwSessionId = pNotification->dwSessionId;
    switch (dwEventType) {
    case WTS_SESSION_LOGON:
        serviceOpts.Reload();
        StartMonitoringSession(dwSessionId);
        CancelDelayedShutdown();
        break;
    case WTS_SESSION_LOGOFF:
        EndSessionMonitoring(dwSessionId);
        if (CountActiveSessions() == 0 && IsBackgroundThreadAlive())
            BeginDelayedShutdown();
        break;
    case WTS_SESSION_LOCK:
        SetSessionLocked(dwSessionId, 1);
        break;
    case WTS_SESSION_UNLOCK:
        SetSessionLocked(dwSessionId, 0);
        break;
    default:
        break;
    }
}

void Dispatch(DWORD dwControl, DWORD dwEventType, void* pEventData, SERVICE_STATUS* pStatus)
{
    switch (dwControl) {
    case KV_APP_INITIALISE:
        OnInitialise(pStatus);
        break;
    case KV_APP_START:
        OnStart();
        break;
    case SERVICE_CONTROL_STOP:
        OnStop();
        break;
    case SERVICE_CONTROL_SESSIONCHANGE:
        OnSessionChange(dwEventType, static_cast<const WTSSESSION_NOTIFICATION*>(pEventData));
        break;
    case KV_CONTROL_RELOAD:
        MonitorAllSessions(1);
        break;
    case KV_CONTROL_END_MONITORING:
        SignalQuitAndWait();
        break;
    default:
        break;
    }
}

} // namespace

DWORD ServiceAppHandler(DWORD dwControl, DWORD dwEventType, void* pEventData, SERVICE_STATUS* pStatus)
{
    try {
        Dispatch(dwControl, dwEventType, pEventData, pStatus);
    } catch (...) {
        // Nothing of the application may end the service; this one step is lost.
    }
    return NO_ERROR;
}
