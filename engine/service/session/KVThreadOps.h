// What a per-session thread asks of the system: ticks, settings, tokens, processes, the
// session's state, its message and its log-off. Tests put a recording fake in its place.
#pragma once
#include <windows.h>
#include "engine/service/session/Signals.h"
#include "engine/service/session/WarningText.h"

// Settings a due warning reads at that moment.
struct KVWarningOptions {
    int bFullScreen = 0;
    long nMessageTimeout = 0;
    wchar_t szMessageText[kWarningTextChars] = {};
    wchar_t szMessageTextIfLocked[kWarningTextChars] = {};
};

// Who is logged on in a session, as the terminal-services query reports it.
const int kSessionNameChars = 260;
struct KVSessionIdentity {
    wchar_t szDomain[kSessionNameChars] = {};
    wchar_t szUser[kSessionNameChars] = {};
    long long llLogonTime = 0;  // FILETIME of the logon; 0 where the system gives none
};

// Nonzero when now is the session that was admitted: the same user and domain (ignoring
// case) and, where both give one, the same logon time. An admitted identity with no user
// (it could not be read) matches every session that still exists.
int IsSameSession(const KVSessionIdentity& admitted, const KVSessionIdentity& now);

class KVThreadOps {
public:
    virtual ~KVThreadOps() = default;

    virtual DWORD GetTickCount() = 0;
    // One wait of the thread: WaitForMultipleObjects on any of the handles for at most dwMs.
    virtual DWORD WaitForSignals(DWORD nCount, const HANDLE* phWait, DWORD dwMs) = 0;
    // "Timeout" and "MessageTimeout" in minutes.
    virtual void ReadTimeouts(long* pnTimeout, long* pnMessageTimeout) = 0;
    virtual int IsEnabled() = 0;
    virtual void ReadWarningOptions(KVWarningOptions& opts) = 0;

    // The session's idle and cancel events: unnamed, auto-reset, not set, access list
    // kSignalAccessList. 0 with the last error when either cannot be made (nothing is kept).
    virtual int CreateSessionEvents(HANDLE* phIdle, HANDLE* phCancel) = 0;
    // The service's quit event (not owned), created first when it is missing; null with the
    // last error when it cannot be made.
    virtual HANDLE GetQuitEvent() = 0;
    // One attempt to start pszCmdLine in the session with the user's token (its linked token
    // when it has one), the user's environment and the desktop "winsta0\default"; with
    // pSignals, their duplicates go to the new process and their values after the command
    // line (FormatMonitorSignals). The process is not waited for; its id goes to
    // *pdwProcessId and, when phProcess is given, a handle to it that can be waited on goes to
    // *phProcess (the caller closes it; null where none is kept). 0 with the last error.
    virtual int StartInSession(DWORD dwSessionId, const wchar_t* pszCmdLine, const KVMonitorSignals* pSignals,
                               DWORD* pdwProcessId, HANDLE* phProcess) = 0;
    // Waits between two attempts of StartInSession; a set hWake (the thread's wake-up event,
    // may be null) ends the pause early.
    virtual void PauseBeforeRetry(DWORD dwMs, HANDLE hWake) = 0;
    // Nonzero unless the session is known to be in a state other than active.
    virtual int IsSessionActive(DWORD dwSessionId) = 0;
    // Shows the message in the session without waiting for the answer.
    virtual int SendSessionMessage(DWORD dwSessionId, const wchar_t* pszTitle, const wchar_t* pszText,
                                   DWORD dwTimeoutSeconds) = 0;
    virtual int LogoffSession(DWORD dwSessionId) = 0;
    // The session's identity now; 0 when the session no longer exists. The default, for
    // fakes that script no sessions, says that it exists and knows nobody.
    virtual int QuerySessionIdentity(DWORD dwSessionId, KVSessionIdentity& id)
    {
        (void)dwSessionId;
        id = KVSessionIdentity();
        return 1;
    }
    // Full path of the service's executable.
    virtual int GetExePath(wchar_t* pszPath, int nPathChars) = 0;
};

// The session's user and domain, and its logon time, as the system reports them: the session
// record where the system has it, else the user and domain alone (no logon time). 0 when
// neither could be read; what could not be read stays empty.
int ReadSessionAccount(DWORD dwSessionId, KVSessionIdentity& id);

// The operations of the running service; the process's one instance.
KVThreadOps& GetSystemThreadOps();
