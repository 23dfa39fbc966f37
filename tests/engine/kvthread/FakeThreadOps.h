// A scripted system for per-session threads: the test moves the tick count and reads back
// every process start, message and log-off; events go to a recording sink.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "engine/service/session/KVThreadOps.h"
#include "engine/service/session/MonitorSignals.h"
#include "foundation/CritSec.h"

struct RecordedEvent {
    DWORD dwEventId;
    std::vector<std::wstring> inserts;
};

class FakeThreadOps : public KVThreadOps {
public:
    volatile LONG dwTick = 1000;
    volatile LONG nPolls = 0;
    long nTimeout = 10;
    long nMessageTimeout = 5;
    volatile LONG bEnable = 1;
    volatile LONG bActive = 1;
    int bHasToken = 1;
    // Process id of the last start that worked; each one gets the next.
    DWORD dwLastPid = 4100;
    int nStartFailures = 0;  // this many attempts fail before one works; -1: all fail
    int bLogoffWorks = 1;
    // This many attempts to make the session's events fail (ERROR_NO_SYSTEM_RESOURCES).
    volatile LONG nEventFailures = 0;
    // No quit event can be made while set.
    volatile LONG bNoQuit = 0;
    // Time runs in the waits: a wait that times out moves the tick count on by the time it
    // asked for (it waits at most a few real milliseconds either way).
    volatile LONG bVirtualTime = 0;
    // Waits that ran out rather than ended on a signal.
    volatile LONG nWaitsTimedOut = 0;
    // With bVirtualTime: a wait that times out has run only half the time it asked for (at
    // least 1 ms), as a wait on a coarse timer may.
    volatile LONG bEarlyWaits = 0;
    // Waits pass to the system whole: the thread really sleeps as long as it asks.
    volatile LONG bRealWaits = 0;
    KVWarningOptions warning;
    // Who the terminal-services query finds in every session; bSessionGone: no session.
    // bSystemIdentity: the system's query answers instead (the stand-in's sessions).
    volatile LONG bSessionGone = 0;
    volatile LONG bSystemIdentity = 0;
    std::wstring sUser = L"anna";
    long long llLogonTime = 5000;
    // The quit event the threads get; the fake's own, made as the service makes its own.
    HANDLE hQuit = CreateSignalEvent(1);

    FakeThreadOps() = default;
    ~FakeThreadOps() override;
    FakeThreadOps(const FakeThreadOps&) = delete;
    FakeThreadOps& operator=(const FakeThreadOps&) = delete;

    // Sets one signal of the session's last monitor start, as that monitor would with the
    // handle it was given; false when the session's monitor got none.
    bool SetSignal(DWORD dwSessionId, int nSlot);
    // The signals handed to the session's last monitor start (owned by the fake), or all null:
    // duplicates with the right each is handed over with, and READ_CONTROL to read them back.
    KVMonitorSignals Signals(DWORD dwSessionId);

    // Each monitor start that works hands out a "process": an event of the fake's own, set
    // when that monitor ends. Ends the session's last monitor; false when it got none.
    bool EndMonitor(DWORD dwSessionId);
    // Ends the n-th monitor that the fake started (from 0), of whichever session.
    bool EndMonitorNumber(size_t n);
    // How many of the handed-out process handles the threads still hold open.
    int MonitorProcessesHeld();

    // The time of every wait the threads asked for, in order.
    std::vector<DWORD> Waits();
    // Tick count at the last message and the last log-off (0 for none).
    volatile DWORD dwMessageTick = 0;
    volatile DWORD dwLogoffTick = 0;

    // "start <cmdline>", "message <title>|<text>|<seconds>", "logoff <id>", "pause <ms>".
    std::vector<std::wstring> Calls();
    int CountCalls(const std::wstring& prefix);
    void SetTick(DWORD dw) { InterlockedExchange(&dwTick, static_cast<LONG>(dw)); }
    void Advance(DWORD dw) { SetTick(static_cast<DWORD>(dwTick) + dw); }
    // Waits (real time, at most 10 s) until the thread has polled nMore more times or no
    // per-session thread is left.
    void WaitPolls(int nMore);

    DWORD GetTickCount() override { return static_cast<DWORD>(dwTick); }
    DWORD WaitForSignals(DWORD nCount, const HANDLE* phWait, DWORD dwMs) override;
    void ReadTimeouts(long* pnTimeout, long* pnMessageTimeout) override;
    int IsEnabled() override { return bEnable; }
    void ReadWarningOptions(KVWarningOptions& opts) override { opts = warning; }
    int CreateSessionEvents(HANDLE* phIdle, HANDLE* phCancel) override;
    HANDLE GetQuitEvent() override;
    int StartInSession(DWORD dwSessionId, const wchar_t* pszCmdLine, const KVMonitorSignals* pSignals,
                       DWORD* pdwProcessId, HANDLE* phProcess) override;
    void PauseBeforeRetry(DWORD dwMs, HANDLE hWake) override;
    int IsSessionActive(DWORD) override { return bActive; }
    int SendSessionMessage(DWORD dwSessionId, const wchar_t* pszTitle, const wchar_t* pszText,
                           DWORD dwTimeoutSeconds) override;
    int LogoffSession(DWORD dwSessionId) override;
    int GetExePath(wchar_t* pszPath, int nPathChars) override;
    int QuerySessionIdentity(DWORD dwSessionId, KVSessionIdentity& id) override;
    // Another logon in every session from now on (bSessionGone 0).
    void SetIdentity(const std::wstring& user, long long llLogon);

private:
    void Record(const std::wstring& call);
    CritSec critSec;
    std::vector<std::wstring> calls;
    std::vector<DWORD> waits;
    int nAttempts = 0;
    // Duplicates of what each session's last monitor start was handed, with its rights.
    std::map<DWORD, KVMonitorSignals> given;
    // The fake's own handle of every monitor process handed out, and each session's last.
    std::vector<HANDLE> processes;
    std::map<DWORD, HANDLE> lastProcess;
};

// Routes the service's events into a list for the lifetime of the object.
class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    std::vector<RecordedEvent> Events();
};

// Polls pred every 5 ms for at most dwMs; true when it held.
template <class Pred>
bool WaitUntil(Pred pred, DWORD dwMs = 10000)
{
    const DWORD dwStart = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - dwStart > dwMs)
            return false;
        Sleep(5);
    }
    return true;
}
