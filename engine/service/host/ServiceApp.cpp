// The service's application callback.
#include "engine/service/host/ServiceApp.h"
#include "engine/service/admission/AdmissionSession.h"
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/MonitorSignals.h"
#include "engine/service/session/KVThreadSettings.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/host/ServiceHost.h"
#include "engine/service/host/ServiceMain.h"
#include "engine/service/power/BackgroundThread.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/SettingsLock.h"
#include <versionhelpers.h>
#include <wtsapi32.h>

namespace {

// The settings lock object, held open for the life of the process.
HANDLE hSettingsLockObject = nullptr;

void OnInitialise(SERVICE_STATUS* pStatus)
{
    if (!hSettingsLockObject)
        hSettingsLockObject = SettingsLock::OpenObject();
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
    ClearMonitoringEnded();
    ClearQuit();
    SetThreadSettingsLink(&GetServiceLink());
    StartBackgroundThread(GetServiceLink());
    // The start-up scan runs on the admission worker, so RUNNING is reported at once.
    StartAdmissionWorker(GetServiceLink());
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

// Admissions and everything that must follow them in order go to the admission worker;
// only the power countdown is stopped here at once. Without a worker the work is done here.
void OnSessionChange(DWORD dwEventType, const WTSSESSION_NOTIFICATION* pNotification)
{
    // After control 129 nothing is watched and nobody is admitted until 128 or a start.
    if (!pNotification || IsMonitoringEnded())
        return;
    DWORD dwSessionId = pNotification->dwSessionId;
    switch (dwEventType) {
    case WTS_SESSION_LOGON:
        CancelDelayedShutdown();
        if (!QueueAdmission(AdmissionRequest::Logon, dwSessionId, 0)) {
            serviceOpts.Reload();
            StartMonitoringSession(GetServiceLink(), dwSessionId);
        }
        break;
    case WTS_CONSOLE_CONNECT:
    case WTS_REMOTE_CONNECT:
        if (CountActiveSessions() > 0)
            CancelDelayedShutdown();
        if (!QueueAdmission(AdmissionRequest::Connect, dwSessionId, 0))
            StartMonitoringSession(GetServiceLink(), dwSessionId);
        break;
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_DISCONNECT:
        if (!QueueAdmission(AdmissionRequest::Disconnect, dwSessionId, 0))
            StartCountdownWhenNobodyActive();
        break;
    case WTS_SESSION_LOGOFF:
        if (!QueueAdmission(AdmissionRequest::Logoff, dwSessionId, 0)) {
            EndSessionMonitoring(dwSessionId);
            StartCountdownWhenNobodyActive();
        }
        break;
    case WTS_SESSION_LOCK:
        if (!QueueAdmission(AdmissionRequest::Lock, dwSessionId, 0))
            SetSessionLocked(dwSessionId, 1);
        break;
    case WTS_SESSION_UNLOCK:
        if (!QueueAdmission(AdmissionRequest::Unlock, dwSessionId, 0))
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
        ResumeMonitoring(pStatus);
        MonitorAllSessions(1);
        break;
    case KV_CONTROL_END_MONITORING:
        EndAllMonitoring(pStatus);
        break;
    default:
        break;
    }
}

} // namespace

void ServiceAppRunning()
{
    // A logon between the start-up scan and RUNNING sent no notification: look once more.
    QueueAdmission(AdmissionRequest::CatchUp, 0, 0);
}

DWORD ServiceAppHandler(DWORD dwControl, DWORD dwEventType, void* pEventData, SERVICE_STATUS* pStatus)
{
    try {
        Dispatch(dwControl, dwEventType, pEventData, pStatus);
    } catch (...) {
        // Nothing of the application may end the service; this one step is lost.
    }
    return NO_ERROR;
}
