// Process-wide state of the service, its link to the rooms it starts, the rescan of all
// sessions and the end of monitoring.
#include "engine/service/host/ServiceHost.h"
#include "foundation/WtsApi32.h"
#include "engine/service/admission/AdmissionSession.h"
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/power/BackgroundThread.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/session/ServiceThreads.h"
#include "engine/service/session/Signals.h"
#include "engine/service/session/MonitorSignals.h"
#include <vector>
#include <wtsapi32.h>

SharedOpts serviceOpts(0, ReportClampedSettings);
wchar_t szComputerName[16] = L"";

namespace {

volatile LONG bMonitoringEnded = 0;

}  // namespace

namespace {

class HostLink : public ServiceLink {
public:
    SharedOpts& GetOpts() override { return serviceOpts; }
    const wchar_t* GetThisComputerName() override { return szComputerName; }
    void RescanAllSessions(int bForceReload) override { MonitorAllSessions(bForceReload); }
    void RescanAllSessionsIn(DWORD dwDelayMs) override { RequestDelayedRescan(dwDelayMs); }
    int CountActiveSessions() override { return ::CountActiveSessions(); }
    void OnSessionLeft() override { StartCountdownWhenNobodyActive(); }
};

}  // namespace

ServiceLink& GetServiceLink()
{
    static HostLink link;
    return link;
}

void MonitorAllSessions(int bForceReload)
{
    if (QueueAdmission(AdmissionRequest::Rescan, 0, bForceReload))
        return;
    RescanSessionsNow(GetServiceLink(), bForceReload, StartMonitoringSession);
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

void SetMonitoringQuit(int bQuit)
{
    SetSessionThreadsQuit(bQuit);
    if (!bQuit)
        return;
    WakeAdmissionWorker();
    KVThreadBkg::Wake();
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
    // The threads wake on the quit flag and end at once; the wait gives up after 5 s. Their
    // objects go a moment before the threads return: the threads are waited for as well,
    // within the same limit.
    const DWORD dwStart = GetTickCount();
    for (int i = 0; i < 500 && AnyServiceThreadLeft(); ++i)
        Sleep(10);
    const DWORD dwElapsed = GetTickCount() - dwStart;
    WaitForServiceThreads(dwElapsed < 5000 ? 5000 - dwElapsed : 0);
}

int IsMonitoringEnded()
{
    return bMonitoringEnded != 0;
}

void EndAllMonitoring(SERVICE_STATUS* pStatus)
{
    InterlockedExchange(&bMonitoringEnded, 1);
    SignalQuitAndWait();
    if (pStatus) {
        pStatus->dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
        pStatus->dwServiceSpecificExitCode = KV_EXIT_MONITORING_ENDED;
    }
}

int ResumeMonitoring(SERVICE_STATUS* pStatus)
{
    if (!InterlockedExchange(&bMonitoringEnded, 0))
        return 0;
    ClearQuit();
    if (pStatus) {
        pStatus->dwWin32ExitCode = 0;
        pStatus->dwServiceSpecificExitCode = 0;
    }
    StartBackgroundThread(GetServiceLink());
    StartAdmissionWorker(GetServiceLink());
    return 1;
}

void ClearMonitoringEnded()
{
    InterlockedExchange(&bMonitoringEnded, 0);
}
