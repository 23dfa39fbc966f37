// Admission of a logged-on session by the running service: who is logged on, the decision
// with its event, and the start of the session's thread.
#pragma once
#include <windows.h>
#include "engine/service/admission/Admission.h"

class SessionAdmission {
public:
    // Domain and user of the session's account, each empty when unknown.
    static void QueryAccount(DWORD dwSessionId, wchar_t* pszDomain, wchar_t* pszUser);
};

// Decides for the session as it is now, reports the decision and starts the session's
// thread when it is admitted. Returns the verdict: Retry when the user or the groups that
// decide are not known yet (nothing reported), Skip also when "Enable" is off (reported only
// for a logon: bLogon), Admit also for a session that is monitored already. Any thread.
AdmissionVerdict AdmitSession(DWORD dwSessionId, int bLogon);
