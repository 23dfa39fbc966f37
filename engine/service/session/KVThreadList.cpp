// The service's view of its per-session threads: quit flag, count, lock state, log-off.
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"
#include <algorithm>

void SetSessionThreadsQuit(int bQuit)
{
    InterlockedExchange(&KVThread::bQuit, bQuit ? 1 : 0);
    if (!bQuit)
        return;
    CritSecLock lock(KVThread::critSec);
    for (CSListNode* p = KVThread::list.GetHead(); p; p = CSList::GetNext(p))
        static_cast<KVThread*>(p->pItem)->Wake();
}

int GetMonitoredSessionCount()
{
    return KVThread::GetThreadCount();
}

void SetSessionLocked(DWORD dwSessionId, int bLocked)
{
    CritSecLock lock(KVThread::critSec);
    if (KVThread* pThread = KVThread::FindLiveLocked(dwSessionId))
        InterlockedExchange(&pThread->bLocked, bLocked ? 1 : 0);
}

void EndSessionMonitoring(DWORD dwSessionId)
{
    CritSecLock lock(KVThread::critSec);
    for (CSListNode* p = KVThread::list.GetHead(); p; p = CSList::GetNext(p)) {
        KVThread* pThread = static_cast<KVThread*>(p->pItem);
        if (pThread->dwSessionId == dwSessionId) {
            InterlockedExchange(&pThread->bEnding, 1);
            pThread->Wake();
        }
    }
}

void RetimeSessionThreads()
{
    InterlockedIncrement(&KVThread::nSettingsRound);
    CritSecLock lock(KVThread::critSec);
    for (CSListNode* p = KVThread::list.GetHead(); p; p = CSList::GetNext(p))
        static_cast<KVThread*>(p->pItem)->Wake();
}

int EndThreadsOfSessionsGone(const std::vector<DWORD>& listed)
{
    // The identities are read outside the lock; a thread is only ended under it.
    std::vector<std::pair<DWORD, KVSessionIdentity>> watched;
    {
        CritSecLock lock(KVThread::critSec);
        for (CSListNode* p = KVThread::list.GetHead(); p; p = CSList::GetNext(p)) {
            KVThread* pThread = static_cast<KVThread*>(p->pItem);
            if (!pThread->bEnding)
                watched.emplace_back(pThread->dwSessionId, pThread->admitted);
        }
    }
    std::vector<DWORD> gone;
    for (const auto& entry : watched) {
        KVSessionIdentity now;
        const int bListed = std::find(listed.begin(), listed.end(), entry.first) != listed.end();
        if (!bListed || !KVThread::pOps->QuerySessionIdentity(entry.first, now) || !IsSameSession(entry.second, now))
            gone.push_back(entry.first);
    }
    for (DWORD dwSessionId : gone)
        EndSessionMonitoring(dwSessionId);
    return static_cast<int>(gone.size());
}
