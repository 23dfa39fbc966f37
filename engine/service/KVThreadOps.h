// What a per-session thread asks of the system: ticks, settings, tokens, processes, the
// session's state, its message and its log-off. Tests put a recording fake in its place.
#pragma once
#include <windows.h>
#include "engine/service/WarningText.h"

// Settings a due warning reads at that moment.
struct KVWarningOptions {
    int bFullScreen = 0;
    long nMessageTimeout = 0;
    wchar_t szMessageText[kWarningTextChars] = {};
    wchar_t szMessageTextIfLocked[kWarningTextChars] = {};
};

class KVThreadOps {
public:
    virtual ~KVThreadOps() = default;

    virtual DWORD GetTickCount() = 0;
    // Milliseconds of one wait on the session's events.
    virtual DWORD GetPollMs() = 0;
    // "Timeout" and "MessageTimeout" in minutes.
    virtual void ReadTimeouts(long* pnTimeout, long* pnMessageTimeout) = 0;
    virtual int IsEnabled() = 0;
    virtual void ReadWarningOptions(KVWarningOptions& opts) = 0;

    // SID string of the session's user, from the session's token; 0 when there is no token.
    virtual int GetSessionUserSid(DWORD dwSessionId, wchar_t* pszSid, int nSidChars) = 0;
    // One attempt to start pszCmdLine in the session with the user's token (its linked token
    // when it has one); the process is not waited for. 0 with the last error on failure.
    virtual int StartInSession(DWORD dwSessionId, const wchar_t* pszCmdLine) = 0;
    // Waits between two attempts of StartInSession.
    virtual void PauseBeforeRetry(DWORD dwMs) = 0;
    // Nonzero unless the session is known to be in a state other than active.
    virtual int IsSessionActive(DWORD dwSessionId) = 0;
    // Shows the message in the session without waiting for the answer.
    virtual int SendSessionMessage(DWORD dwSessionId, const wchar_t* pszTitle, const wchar_t* pszText,
                                   DWORD dwTimeoutSeconds) = 0;
    virtual int LogoffSession(DWORD dwSessionId) = 0;
    // Full path of the service's executable.
    virtual int GetExePath(wchar_t* pszPath, int nPathChars) = 0;
};

// The operations of the running service; the process's one instance.
KVThreadOps& GetSystemThreadOps();
