// Admission of a logged-on session by the running service: who is logged on, the decision
// with its event, and the start of the session's thread.
#pragma once
#include <windows.h>
#include "engine/service/Admission.h"

class SessionAdmission {
public:
    // Domain and user of the session's account, each empty when unknown.
    static void QueryAccount(DWORD dwSessionId, wchar_t* pszDomain, wchar_t* pszUser);
};
