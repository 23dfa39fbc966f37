// KVThread: the per-session thread that owns a session's idle clock, warns and logs off.
#pragma once
#include <windows.h>
#include "foundation/CSList.h"
#include "foundation/CritSec.h"
#include "foundation/Thread.h"
#include "engine/service/session/AccountName.h"
#include "engine/service/session/KVThreadOps.h"

class KVThread : public CSThreadEx {
public:
    DWORD dwSessionId;
    // 1 while the session is locked; written by the control thread, read at the next warning.
    volatile LONG bLocked = 0;
    // The account decided at admission; %1 of every event of this thread.
    wchar_t szUserName[kAccountNameChars] = {};
    // Set under critSec on a log-off notification, which also wakes the thread: it ends at
    // once, without a log-off, and admission no longer counts it.
    volatile LONG bEnding = 0;

    // Every per-session thread, in order of admission; changed and searched under critSec.
    static CSList list;
    static CritSec critSec;
    // The service's quit flag: SetMonitoringQuit sets it and wakes every thread, which then
    // ends at once.
    static volatile LONG bQuit;
    // What the threads ask of the system; tests replace it while no thread runs.
    static KVThreadOps* pOps;
    // Counts the reloads of the settings (RetimeSessionThreads): a thread that sees it change
    // reads "Timeout" and "MessageTimeout" again and retimes its clock.
    static volatile LONG nSettingsRound;
    // Who was logged on in the session when the object was made (at admission).
    KVSessionIdentity admitted;

    // bAutoDelete set: after Start nobody holds the object; its thread deletes it. Reads the
    // session's identity into admitted.
    explicit KVThread(DWORD dwSession);
    // Removes the object from list under critSec; closes the handles it still holds.
    ~KVThread() override;

    // Wakes the thread from its wait so that it looks at bQuit and bEnding; call under critSec.
    void Wake();

    DWORD DoThreadEx() override;
    // Logs the session off and reports it; nonzero when the log-off was started.
    int DoLogoffSession();

    static int GetThreadCount();
    // The first thread of the session that is not ending, or null.
    static void FindThread(DWORD dwSessionId, KVThread** ppThread);
    // As FindThread; call under critSec.
    static KVThread* FindLiveLocked(DWORD dwSessionId);

private:
    // Unnamed and auto-reset, this process's alone: set by Wake. Made with the object, or by
    // MakeSignals when that failed; changed only under critSec.
    HANDLE hWake = nullptr;

    // The wake-up event, the session's events and the service's quit event; what cannot be made is reported
    // once (MSG_MONITOR_START_FAILED) and tried again until it works or the thread is to end.
    int MakeSignals(HANDLE* phIdle, HANDLE* phCancel, HANDLE* phQuit);
    // Process id of the monitor this thread waits on (the warning process is told it); 0
    // before one started and once it has ended.
    DWORD dwMonitorPid = 0;
    // That monitor's process, waited on by the thread until it ends; null when the system gave
    // none or it has ended. Replaced by every monitor start that works.
    HANDLE hMonitorProcess = nullptr;
    // The monitor held before the last start when it still ran then: a later monitor that
    // finds it running ends, and the thread then waits on this one again.
    HANDLE hEarlierMonitor = nullptr;
    DWORD dwEarlierMonitorPid = 0;
    // Takes hProcess and dwPid as the monitor's; the one held before becomes hEarlierMonitor
    // while it runs and a new one is given, else it is closed. Any earlier one held is closed.
    void KeepMonitorProcess(HANDLE hProcess, DWORD dwPid);
    // After hMonitorProcess has ended: closes it and waits on hEarlierMonitor again when that
    // still runs; nonzero then.
    int FallBackToEarlierMonitor();
    // Nonzero while the service's quit event is set: its monitors are told to quit.
    static int IsQuitEventSet(HANDLE hQuit);
    // Starts the role (kMonitorSwitch or kWarningSwitch) in the session: 11 attempts, 1 s apart.
    // The warning process is told the monitor's process id (kMonitorPidSwitch) when one is known,
    // and always nMinutes (kMinutesSwitch), which must be 1 or more; the monitor ignores nMinutes.
    int StartRole(const wchar_t* pszSwitch, const KVMonitorSignals* pSignals, long nMinutes);
    // Warns with nMessageTimeout, the minutes that the clock applies, as the text's number.
    void Warn(long nMessageTimeout);
    // Nonzero while the session exists and is still the one admitted (IsSameSession).
    int IsAdmittedSessionNow();
    int ShouldStop() const;
    // Nonzero when an earlier thread that is not ending watches this session already.
    int HasEarlierTwin();
};
