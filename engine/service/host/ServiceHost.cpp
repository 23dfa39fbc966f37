// Process-wide state of the service, the rescan of all sessions and the end of monitoring.
#include "engine/service/host/ServiceHost.h"
#include "foundation/WtsApi32.h"
#include "engine/service/admission/Admission.h"
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/session/Signals.h"
#include "engine/service/session/MonitorSignals.h"
#include <vector>
#include <wtsapi32.h>

SharedOpts serviceOpts;
wchar_t szComputerName[16] = L"";

int EnumerateAdmissibleSessions(std::vector<DWORD>& ids)
{
    ids.clear();
    WTS_SESSION_INFOW* pSessions = nullptr;
    DWORD dwCount = 0;
    if (!WtsApi32::WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pSessions, &dwCount))
        return 0;
    int bOk = 1;
    try {
        for (DWORD i = 0; i < dwCount; ++i) {
            if (IsAdmissibleSessionState(pSessions[i].State))
                ids.push_back(pSessions[i].SessionId);
        }
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        bOk = 0;
    }
    WtsApi32::WTSFreeMemory(pSessions);
    return bOk;
}

void RescanSessionsNow(int bForceReload, void (*pfnAdmit)(DWORD dwSessionId))
{
    int bChanged = 1;
    serviceOpts.Reload(bForceReload ? nullptr : &bChanged);
    if (!bChanged)
        return;
    std::shared_ptr<const MyOpts> pOpts = serviceOpts.Get();
    if (!pOpts)
        return;
    if (!pOpts->bEnable) {
        ReportServiceEvent(MSG_NOT_ENABLED_RESCAN);
        return;
    }
    std::vector<DWORD> ids;
    if (!EnumerateAdmissibleSessions(ids)) {
        RequestDelayedRescan(15000);
        return;
    }
    for (DWORD id : ids)
        pfnAdmit(id);
}

void MonitorAllSessions(int bForceReload)
{
    if (QueueAdmission(AdmissionRequest::Rescan, 0, bForceReload))
        return;
    RescanSessionsNow(bForceReload, StartMonitoringSession);
}

int CountActiveSessions()
{
    WTS_SESSION_INFOW* pSessions = nullptr;
    DWORD dwCount = 0;
    if (!WtsApi32::WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pSessions, &dwCount))
        return 0;
    int nActive = 0;
    for (DWORD i = 0; i < dwCount; ++i) {
        if (pSessions[i].State == WTSActive)
            ++nActive;
    }
    WtsApi32::WTSFreeMemory(pSessions);
    return nActive;
}

void StartCountdownWhenNobodyActive()
{
    if (CountActiveSessions() == 0 && IsBackgroundThreadAlive())
        BeginDelayedShutdown();
}

void ClearQuit()
{
    SetMonitoringQuit(0);
    SetQuitEvent(0);
}

int AnyServiceThreadLeft()
{
    return GetMonitoredSessionCount() > 0 || IsBackgroundThreadAlive() || IsAdmissionWorkerAlive();
}

void SignalQuitAndWait()
{
    SetMonitoringQuit(1);
    SetQuitEvent(1);
    // The threads wake on the quit flag and end at once; the wait gives up after 5 s.
    for (int i = 0; i < 500 && AnyServiceThreadLeft(); ++i)
        Sleep(10);
}
