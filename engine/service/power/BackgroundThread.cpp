// KVThreadBkg: the service's background thread: Group Policy refresh, delayed rescans and
// the idle power action.
#include "engine/service/power/BackgroundThread.h"
#include "foundation/SystemApi.h"
#include "engine/service/session/DueTime.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/session/ServiceThreads.h"
#include "engine/service/power/PowerCountdown.h"
#include "foundation/CritSec.h"
#include <userenv.h>

namespace {
DWORD SystemTickCount();
}

KVThreadBkg* KVThreadBkg::pThreadBkg = nullptr;
PowerApi* KVThreadBkg::pPower = &GetSystemPowerApi();
DWORD (*KVThreadBkg::pfnGetTickCount)() = SystemTickCount;
DWORD KVThreadBkg::dwPollMs = kMaxWaitMs;

namespace {

DWORD SystemTickCount()
{
    return GetTickCount();
}

// The due times live outside the thread object, so that the control threads never reach
// through a pointer to an object that may be deleting itself.
struct BackgroundSchedule {
    CritSec critSec;
    ServiceLink* pLink = nullptr;  // the host's, from the first start on
    DueTime refresh;
    PowerCountdown countdown;
    Event wake;  // auto-reset, unnamed: a due time changed, or the quit flag is set
};

BackgroundSchedule& Schedule()
{
    static BackgroundSchedule schedule;
    return schedule;
}

// Call under the schedule's lock.
void WakeLocked()
{
    if (Schedule().wake.hObject)
        Schedule().wake.Set();
}

void ReportPowerOutcome(const PowerOutcome& out)
{
    for (int i = 0; i < out.nReports; i++) {
        if (out.reports[i].bWithError) {
            SetLastError(out.reports[i].dwError);
            ReportEventWithError(out.reports[i].dwEventId, nullptr);
        } else {
            ReportServiceEvent(out.reports[i].dwEventId);
        }
    }
}

}  // namespace

KVThreadBkg::KVThreadBkg(ServiceLink& hostLink) : CSThreadEx(1), link(hostLink)
{
}

KVThreadBkg::~KVThreadBkg()
{
    CritSecLock lock(Schedule().critSec);
    if (pThreadBkg == this)
        pThreadBkg = nullptr;
}

int KVThreadBkg::SignalPolicyChanged()
{
    CritSecLock lock(Schedule().critSec);
    if (!pThreadBkg || !pThreadBkg->policyChanged.hObject)
        return 0;
    pThreadBkg->policyChanged.Set();
    return 1;
}

void KVThreadBkg::Wake()
{
    CritSecLock lock(Schedule().critSec);
    WakeLocked();
}

DWORD KVThreadBkg::GetWaitMs()
{
    const DWORD dwNow = pfnGetTickCount();
    CritSecLock lock(Schedule().critSec);
    const DWORD dwRefreshMs = Schedule().refresh.GetWaitMs(dwNow, dwPollMs);
    const DWORD dwPowerMs = Schedule().countdown.GetWaitMs(dwNow, dwPollMs);
    return dwRefreshMs < dwPowerMs ? dwRefreshMs : dwPowerMs;
}

void KVThreadBkg::OnTimeout()
{
    const DWORD dwNow = pfnGetTickCount();
    int bRefresh = 0, bPower = 0;
    {
        CritSecLock lock(Schedule().critSec);
        if (Schedule().refresh.IsReached(dwNow)) {
            Schedule().refresh.Clear();
            bRefresh = 1;
        }
        bPower = Schedule().countdown.TakeDue(dwNow);
    }
    if (bRefresh)
        link.RescanAllSessions(1);
    if (!bPower)
        return;
    // A session may have become active since the countdown began (a reconnect whose
    // notification came late or never): somebody uses the computer, so nothing is done.
    // The next log-off or disconnect that leaves nobody active starts a new countdown.
    if (link.CountActiveSessions() > 0)
        return;
    std::shared_ptr<const MyOpts> pOpts = link.GetOpts().Get();
    if (!pOpts)
        return;
    PowerOutcome out;
    RunPowerAction(pOpts->bShutdown, pOpts->nShutdownAction, *pPower, out);
    ReportPowerOutcome(out);
    pOpts = link.GetOpts().Get();
    if (!pOpts)
        return;
    CritSecLock lock(Schedule().critSec);
    Schedule().countdown.OnActionDone(out, pfnGetTickCount(), pOpts->bShutdown, pOpts->nShutdownTimeout);
}

DWORD KVThreadBkg::DoThreadEx()
{
    EnrolServiceThread();
    int bRegistered = 0;
    if (policyChanged.CreateOrOpen(nullptr, 0, 0, 0, nullptr))
        bRegistered = SystemApi::RegisterGPNotification(policyChanged.hObject, TRUE);

    // Waits until the next due time (at most dwPollMs), a policy change or a wake-up; a wait
    // that ends early or for a wake-up only looks at the due times again.
    while (!KVThread::bQuit) {
        HANDLE ahWait[2];
        DWORD nWait = 0;
        if (policyChanged.hObject)
            ahWait[nWait++] = policyChanged.hObject;
        if (Schedule().wake.hObject)
            ahWait[nWait++] = Schedule().wake.hObject;
        const DWORD dwWaitMs = GetWaitMs();
        DWORD dwWait = WAIT_TIMEOUT;
        if (nWait)
            dwWait = WaitForMultipleObjects(nWait, ahWait, FALSE, dwWaitMs);
        else
            Sleep(dwWaitMs < 1000 ? dwWaitMs : 1000);
        if (KVThread::bQuit)
            break;
        if (dwWait == WAIT_FAILED)
            Sleep(1000);
        else if (policyChanged.hObject && dwWait == WAIT_OBJECT_0)
            link.RescanAllSessions(0);
        OnTimeout();
    }

    if (bRegistered)
        SystemApi::UnregisterGPNotification(policyChanged.hObject);
    return 0;
}

int StartBackgroundThread(ServiceLink& link)
{
    KVThreadBkg* pThread = new (std::nothrow) KVThreadBkg(link);
    if (!pThread) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    {
        CritSecLock lock(Schedule().critSec);
        if (KVThreadBkg::pThreadBkg) {
            delete pThread;
            return 1;
        }
        KVThreadBkg::pThreadBkg = pThread;
        Schedule().pLink = &link;
        if (!Schedule().wake.hObject)
            Schedule().wake.CreateOrOpen(nullptr, 0, 0, 0, nullptr);
        Schedule().refresh.Clear();
        Schedule().countdown = PowerCountdown();
    }
    if (pThread->Start(0))
        return 1;
    const DWORD dwError = GetLastError();
    delete pThread;
    SetLastError(dwError);
    return 0;
}

int IsBackgroundThreadAlive()
{
    CritSecLock lock(Schedule().critSec);
    return KVThreadBkg::pThreadBkg != nullptr;
}

void BeginDelayedShutdown()
{
    ServiceLink* pLink = nullptr;
    {
        CritSecLock lock(Schedule().critSec);
        pLink = Schedule().pLink;
    }
    std::shared_ptr<const MyOpts> pOpts = pLink ? pLink->GetOpts().Get() : nullptr;
    if (!pOpts)
        return;
    CritSecLock lock(Schedule().critSec);
    if (KVThreadBkg::pThreadBkg) {
        Schedule().countdown.Begin(KVThreadBkg::pfnGetTickCount(), pOpts->bShutdown, pOpts->nShutdownTimeout);
        WakeLocked();
    }
}

void CancelDelayedShutdown()
{
    int bAbort = 0;
    {
        CritSecLock lock(Schedule().critSec);
        bAbort = Schedule().countdown.OnLogon();
    }
    if (bAbort)
        KVThreadBkg::pPower->AbortShutdown();
}

void RequestDelayedRescan(DWORD dwDelayMs)
{
    CritSecLock lock(Schedule().critSec);
    if (KVThreadBkg::pThreadBkg) {
        Schedule().refresh.Set(KVThreadBkg::pfnGetTickCount(), dwDelayMs);
        WakeLocked();
    }
}
