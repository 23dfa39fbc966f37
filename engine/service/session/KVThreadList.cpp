// The service's view of its per-session threads: quit flag, count, lock state, log-off.
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"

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
