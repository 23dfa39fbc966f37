// Admission of a logged-on session by the running service: who is logged on, the decision
// with its event, and the start of the session's thread.
#include "engine/service/admission/AdmissionSession.h"
#include "foundation/WtsApi32.h"
#include "engine/service/admission/AdmissionGroupsSystem.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/KVThreadOps.h"
#include "engine/service/session/Monitoring.h"
#include <new>
#include <vector>
#include <wchar.h>
#include <wtsapi32.h>

namespace {

const DWORD kAccountRetryMs = 15000;

NameList ToNameList(const StrList& list, std::vector<const wchar_t*>& ptrs)
{
    for (CSListNode* p = list.GetHead(); p; p = CSList::GetNext(p))
        ptrs.push_back(StrList::GetStr(p));
    NameList names;
    names.ppszNames = ptrs.data();
    names.nNames = static_cast<int>(ptrs.size());
    return names;
}

int IsMonitored(DWORD dwSessionId)
{
    CritSecLock lock(KVThread::critSec);
    return KVThread::FindLiveLocked(dwSessionId) != nullptr;
}

void Admit(DWORD dwSessionId, const AdmissionDecision& decision)
{
    KVThread* pThread = new (std::nothrow) KVThread(dwSessionId);
    if (!pThread)
        return;
    wcsncpy(pThread->szUserName, decision.szAccount, kAccountNameChars - 1);
    {
        CritSecLock lock(KVThread::critSec);
        if (KVThread::FindLiveLocked(dwSessionId)) {
            delete pThread;
            return;
        }
        if (!KVThread::list.AddTail(pThread)) {
            delete pThread;
            return;
        }
    }
    ReportServiceEvent(MSG_MONITORING_USER, decision.szAccount);
    if (!pThread->Start(0))
        delete pThread;
}

}  // namespace

void SessionAdmission::QueryAccount(DWORD dwSessionId, wchar_t* pszDomain, wchar_t* pszUser)
{
    static_assert(kAccountPartChars == kSessionNameChars, "the parts of an account fit both");
    KVSessionIdentity id;
    ReadSessionAccount(dwSessionId, id);
    wmemcpy(pszDomain, id.szDomain, kAccountPartChars);
    wmemcpy(pszUser, id.szUser, kAccountPartChars);
}

AdmissionVerdict AdmitSession(ServiceLink& link, DWORD dwSessionId, int bLogon, AdmissionDecision* pDecision)
{
    try {
        std::shared_ptr<const MyOpts> pOpts = link.GetOpts().Get();
        if (!pOpts)
            return AdmissionVerdict::Retry;
        if (!pOpts->bEnable) {
            if (bLogon)
                ReportServiceEvent(MSG_NOT_ENABLED_LOGON);
            return AdmissionVerdict::Skip;
        }
        if (IsMonitored(dwSessionId))
            return AdmissionVerdict::Admit;

        wchar_t szDomain[kAccountPartChars], szUser[kAccountPartChars];
        SessionAdmission::QueryAccount(dwSessionId, szDomain, szUser);

        std::vector<const wchar_t*> applyPtrs, excludePtrs;
        AdmissionInput in;
        in.pszDomain = szDomain;
        in.pszUser = szUser;
        in.pszComputerName = link.GetThisComputerName();
        in.applyTo = ToNameList(pOpts->listInclude, applyPtrs);
        in.exclude = ToNameList(pOpts->listExclude, excludePtrs);
        SystemAdmissionGroups groups;
        AdmissionDecision decision;
        DecideAdmission(in, groups, decision);
        if (pDecision)
            *pDecision = decision;

        switch (decision.verdict) {
        case AdmissionVerdict::Retry:
            break;
        case AdmissionVerdict::Skip:
            ReportServiceEvent(decision.dwEventId, decision.szAccount,
                               decision.nInserts == 2 ? decision.szGroup : nullptr);
            break;
        case AdmissionVerdict::Admit:
            Admit(dwSessionId, decision);
            break;
        }
        return decision.verdict;
    } catch (...) {
        return AdmissionVerdict::Retry;
    }
}

void StartMonitoringSession(ServiceLink& link, DWORD dwSessionId)
{
    if (AdmitSession(link, dwSessionId, 1) == AdmissionVerdict::Retry)
        link.RescanAllSessionsIn(kAccountRetryMs);
}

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

void RescanSessionsNow(ServiceLink& link, int bForceReload, void (*pfnAdmit)(ServiceLink& link, DWORD dwSessionId))
{
    int bChanged = 1;
    link.GetOpts().Reload(bForceReload ? nullptr : &bChanged);
    if (!bChanged)
        return;
    RetimeSessionThreads();
    std::shared_ptr<const MyOpts> pOpts = link.GetOpts().Get();
    if (!pOpts)
        return;
    if (!pOpts->bEnable) {
        ReportServiceEvent(MSG_NOT_ENABLED_RESCAN);
        return;
    }
    std::vector<DWORD> ids;
    if (!EnumerateAdmissibleSessions(ids)) {
        link.RescanAllSessionsIn(15000);
        return;
    }
    // Sessions that left the list without a notification go first, so that an id that came
    // back with another logon is admitted as new.
    if (EndThreadsOfSessionsGone(ids))
        link.OnSessionLeft();
    for (DWORD id : ids)
        pfnAdmit(link, id);
}
