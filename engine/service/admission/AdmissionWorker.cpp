// The service's admission worker: one thread that admits sessions and follows the session
// changes in the order they came.
#include "engine/service/admission/AdmissionWorker.h"
#include "engine/service/admission/AdmissionSession.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/DueTime.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include "engine/service/session/ServiceThreads.h"
#include "foundation/CritSec.h"
#include "foundation/Event.h"
#include "foundation/Thread.h"
#include "foundation/WtsApi32.h"
#include <deque>
#include <map>
#include <new>
#include <vector>
#include <wtsapi32.h>

DWORD dwAdmissionRetryMs = 15000;
DWORD(WINAPI* pfnAdmissionTick)() = GetTickCount;

int GroupsUnknownWarning::OnStillUnknown(DWORD dwNow)
{
    if (!bUnknown) {
        bUnknown = 1;
        dwSince = dwNow;
        return 0;
    }
    if (!bWarned) {
        if (dwNow - dwSince < dwFirstMs)
            return 0;
        bWarned = 1;
        dwLastWarned = dwNow;
        return 1;
    }
    if (dwNow - dwLastWarned < dwRepeatMs)
        return 0;
    dwLastWarned = dwNow;
    return 1;
}

namespace {

struct QueuedRequest {
    AdmissionRequest request;
    DWORD dwSessionId;
    int bForce;
};

// What the worker remembers of a session until it logs off.
struct SessionRecord {
    int bSkipped = 0;  // decided and not admitted: a reconnect or a catch-up leaves it alone
    int bLocked = 0;   // handed to its thread when it is admitted later
    DueTime retry;     // set while the session waits to be decided again
    GroupsUnknownWarning groupsUnknown;
};

class AdmissionWorker;

// The worker's state lives outside the thread object, so that the control threads never
// reach through a pointer to an object that may be deleting itself.
struct WorkerState {
    CritSec critSec;
    AdmissionWorker* pWorker = nullptr;
    Event wake;  // auto-reset, unnamed
    std::deque<QueuedRequest> queue;
    std::map<DWORD, SessionRecord> sessions;
    int bBusy = 0;
};

WorkerState& State()
{
    static WorkerState state;
    return state;
}

class AdmissionWorker : public CSThreadEx {
public:
    explicit AdmissionWorker(ServiceLink& hostLink) : CSThreadEx(1), link(hostLink) {}
    ~AdmissionWorker() override
    {
        CritSecLock lock(State().critSec);
        if (State().pWorker == this)
            State().pWorker = nullptr;
        State().bBusy = 0;
    }
    DWORD DoThreadEx() override;

private:
    ServiceLink& link;
};

// Decides one session on the worker and remembers the outcome. bRedecide: a session that
// was skipped before is decided again (a logon, changed settings, a retry). bLogon: "Enable"
// off is reported, as for a logon notification.
void AdmitOnWorker(ServiceLink& link, DWORD dwSessionId, int bRedecide, int bLogon = 0)
{
    {
        CritSecLock lock(State().critSec);
        SessionRecord& record = State().sessions[dwSessionId];
        if (record.bSkipped && !bRedecide)
            return;
        record.bSkipped = 0;
        record.retry.Clear();
    }
    AdmissionDecision decision;
    const AdmissionVerdict verdict = AdmitSession(link, dwSessionId, bLogon, &decision);
    int bLocked = 0, bWarnGroups = 0;
    {
        CritSecLock lock(State().critSec);
        SessionRecord& record = State().sessions[dwSessionId];
        const DWORD dwNow = pfnAdmissionTick();
        if (verdict == AdmissionVerdict::Skip)
            record.bSkipped = 1;
        else if (verdict == AdmissionVerdict::Retry)
            record.retry.Set(dwNow, dwAdmissionRetryMs);
        if (verdict == AdmissionVerdict::Retry && decision.bGroupsUnknown)
            bWarnGroups = record.groupsUnknown.OnStillUnknown(dwNow);
        else
            record.groupsUnknown.Clear();
        bLocked = record.bLocked;
    }
    if (bWarnGroups)
        ReportServiceEvent(MSG_GROUPS_UNKNOWN, decision.szAccount);
    if (verdict == AdmissionVerdict::Admit && bLocked)
        SetSessionLocked(dwSessionId, 1);
}

void RedecideOnWorker(ServiceLink& link, DWORD dwSessionId)
{
    AdmitOnWorker(link, dwSessionId, 1);
}

int QuerySessionState(DWORD dwSessionId, int* pnState)
{
    WTS_CONNECTSTATE_CLASS* pState = nullptr;
    DWORD cb = 0;
    if (!WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, WTSConnectState,
                                               reinterpret_cast<LPWSTR*>(&pState), &cb))
        return 0;
    const int bOk = pState && cb >= sizeof(*pState);
    if (bOk)
        *pnState = *pState;
    WtsApi32::WTSFreeMemory(pState);
    return bOk;
}

void Process(ServiceLink& link, const QueuedRequest& r)
{
    switch (r.request) {
    case AdmissionRequest::Rescan:
        RescanSessionsNow(link, r.bForce, RedecideOnWorker);
        break;
    case AdmissionRequest::CatchUp: {
        std::vector<DWORD> ids;
        if (EnumerateAdmissibleSessions(ids)) {
            for (DWORD id : ids)
                AdmitOnWorker(link, id, 0);
        }
        break;
    }
    case AdmissionRequest::Logon:
        link.GetOpts().Reload();
        RetimeSessionThreads();
        AdmitOnWorker(link, r.dwSessionId, 1, 1);
        break;
    case AdmissionRequest::Connect:
        AdmitOnWorker(link, r.dwSessionId, 0);
        break;
    case AdmissionRequest::Disconnect:
        link.OnSessionLeft();
        break;
    case AdmissionRequest::Logoff:
        {
            CritSecLock lock(State().critSec);
            State().sessions.erase(r.dwSessionId);
        }
        EndSessionMonitoring(r.dwSessionId);
        link.OnSessionLeft();
        break;
    case AdmissionRequest::Lock:
    case AdmissionRequest::Unlock: {
        const int bLocked = r.request == AdmissionRequest::Lock;
        {
            CritSecLock lock(State().critSec);
            State().sessions[r.dwSessionId].bLocked = bLocked;
        }
        SetSessionLocked(r.dwSessionId, bLocked);
        break;
    }
    }
}

// A session whose retry is due: decided again while it still has a user logged on.
void RetryOnWorker(ServiceLink& link, DWORD dwSessionId)
{
    int nState = 0;
    if (!QuerySessionState(dwSessionId, &nState) || !IsAdmissibleSessionState(nState)) {
        CritSecLock lock(State().critSec);
        State().sessions.erase(dwSessionId);
        return;
    }
    AdmitOnWorker(link, dwSessionId, 1);
}

DWORD AdmissionWorker::DoThreadEx()
{
    EnrolServiceThread();
    while (!KVThread::bQuit) {
        QueuedRequest next = {};
        int bRequest = 0, bRetry = 0;
        DWORD dwWaitMs = kMaxWaitMs;
        {
            CritSecLock lock(State().critSec);
            if (!State().queue.empty()) {
                next = State().queue.front();
                State().queue.pop_front();
                bRequest = 1;
            } else {
                const DWORD dwNow = pfnAdmissionTick();
                for (auto& entry : State().sessions) {
                    if (entry.second.retry.IsReached(dwNow)) {
                        entry.second.retry.Clear();
                        next.dwSessionId = entry.first;
                        bRetry = 1;
                        break;
                    }
                }
                // Asleep until the next retry is due or a request (or the quit flag) wakes it.
                for (const auto& entry : State().sessions) {
                    const DWORD dwRetryMs = entry.second.retry.GetWaitMs(dwNow, dwWaitMs);
                    if (dwRetryMs < dwWaitMs)
                        dwWaitMs = dwRetryMs;
                }
            }
            State().bBusy = bRequest || bRetry;
        }
        if (bRequest)
            Process(link, next);
        else if (bRetry)
            RetryOnWorker(link, next.dwSessionId);
        else if (!State().wake.hObject)
            Sleep(dwWaitMs < 1000 ? dwWaitMs : 1000);
        else if (WaitForSingleObject(State().wake.hObject, dwWaitMs) == WAIT_FAILED)
            Sleep(1000);
        CritSecLock lock(State().critSec);
        State().bBusy = 0;
    }
    return 0;
}

}  // namespace

int StartAdmissionWorker(ServiceLink& link)
{
    AdmissionWorker* pWorker = new (std::nothrow) AdmissionWorker(link);
    if (!pWorker) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    {
        CritSecLock lock(State().critSec);
        State().queue.clear();
        State().sessions.clear();
        if (!State().wake.hObject)
            State().wake.CreateOrOpen(nullptr, 0, 0, 0, nullptr);
        if (State().pWorker) {
            // The worker of the previous run is still finishing a step; it goes on serving.
            delete pWorker;
            return 1;
        }
        State().pWorker = pWorker;
    }
    if (pWorker->Start(0))
        return 1;
    const DWORD dwError = GetLastError();
    delete pWorker;
    SetLastError(dwError);
    return 0;
}

void WakeAdmissionWorker()
{
    CritSecLock lock(State().critSec);
    if (State().wake.hObject)
        State().wake.Set();
}

int IsAdmissionWorkerAlive()
{
    CritSecLock lock(State().critSec);
    return State().pWorker != nullptr;
}

int QueueAdmission(AdmissionRequest request, DWORD dwSessionId, int bForce)
{
    CritSecLock lock(State().critSec);
    if (!State().pWorker || KVThread::bQuit)
        return 0;
    try {
        State().queue.push_back(QueuedRequest{request, dwSessionId, bForce});
    } catch (...) {
        return 0;
    }
    State().wake.Set();
    return 1;
}

int WaitForAdmissionsIdle(DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        {
            CritSecLock lock(State().critSec);
            if (!State().pWorker || (State().queue.empty() && !State().bBusy))
                return 1;
        }
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return 0;
        Sleep(5);
    }
}
