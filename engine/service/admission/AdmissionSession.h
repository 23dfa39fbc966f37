// Admission of a logged-on session by the running service: who is logged on, the decision
// with its event, and the start of the session's thread.
#pragma once
#include <windows.h>
#include <vector>
#include "engine/service/admission/Admission.h"
#include "engine/service/session/ServiceLink.h"

class SessionAdmission {
public:
    // Domain and user of the session's account, each empty when unknown.
    static void QueryAccount(DWORD dwSessionId, wchar_t* pszDomain, wchar_t* pszUser);
};

// Decides for the session as it is now, reports the decision and starts the session's
// thread when it is admitted. Returns the verdict: Retry when the user or the groups that
// decide are not known yet (nothing reported), Skip also when "Enable" is off (reported only
// for a logon: bLogon), Admit also for a session that is monitored already. Any thread; the
// settings and the computer's name come from link.
// pDecision, when given, receives the decision (bGroupsUnknown and the account with Retry).
AdmissionVerdict AdmitSession(ServiceLink& link, DWORD dwSessionId, int bLogon, AdmissionDecision* pDecision = nullptr);

// Admission of one session: decides, logs and starts its per-session thread. Sessions that
// already have a thread are left alone.
void StartMonitoringSession(ServiceLink& link, DWORD dwSessionId);

// Ids of the sessions a scan admits (IsAdmissibleSessionState), in the order listed; 0 when
// the enumeration failed.
int EnumerateAdmissibleSessions(std::vector<DWORD>& ids);
// The work of MonitorAllSessions on the calling thread: reloads link's option set and, when
// it changed or bForceReload, hands every session with a user logged on (active or
// disconnected) to pfnAdmit. The running threads are retimed with the reloaded settings, and
// the threads of sessions that are no longer listed, or whose id belongs to another logon
// now, end first (EndThreadsOfSessionsGone). "Enable" off: warning event
// MSG_NOT_ENABLED_RESCAN, nothing admitted. A failed session enumeration asks link for a
// forced rescan in 15 s.
void RescanSessionsNow(ServiceLink& link, int bForceReload, void (*pfnAdmit)(ServiceLink& link, DWORD dwSessionId));
