// The idle clock of one monitored session, driven by tick counts: warning, log-off, overdue.
#pragma once
#include <windows.h>
#include "engine/service/session/DueTime.h"

// What the per-session thread does after one wait time-out.
enum class IdleStep {
    Wait,             // nothing yet
    Threshold,        // the timeout was reached unwarned: call OnThreshold with the connect state
    Logoff,           // log the session off; the watch ends
    Disabled,         // "Enable" is off at a threshold: report it; the clock has restarted
    DisabledOverdue,  // as Disabled, and start the session's monitor again
};

// The next wait of a session's thread: milliseconds from dwNow to its next due time, at most
// kMaxWaitMs. Unwarned the due time is the warning (or, for a session that is not active, the
// log-off without one) at qwTimeout after dwLastActivity; warned, the log-off at
// qwMessageTimeout after the warning. 0 when it is due now.
DWORD NextIdleWaitMs(DWORD dwNow, DWORD dwLastActivity, unsigned long long qwTimeout,
                     unsigned long long qwMessageTimeout, int bWarned);

// Not thread-safe: owned and driven by one thread. Elapsed time is the unsigned 32-bit
// difference of tick counts, so the 49.7-day wrap of the counter is harmless; a threshold
// beyond the range of the tick count is never reached.
class IdleClock {
public:
    // The clock counts from dwNow with T and M; Retime changes them later.
    IdleClock(long long nTimeoutMinutes, long long nMessageTimeoutMinutes, DWORD dwNow);

    // New settings for a running clock: due times are counted again from the last activity.
    // A warned clock keeps the warning time it was told until activity withdraws the warning;
    // the new M applies from the next warning on. An unwarned clock that the new T puts past
    // its threshold is warned at the next OnTimeout (never logged off without a warning).
    void Retime(long long nTimeoutMinutes, long long nMessageTimeoutMinutes, DWORD dwNow);

    // Activity reported: the clock restarts and the warning is withdrawn.
    void OnActivity(DWORD dwNow);
    // How long the thread may wait now before its next call of OnTimeout (NextIdleWaitMs).
    DWORD GetWaitMs(DWORD dwNow) const;
    // A wait ran out. bEnable is the "Enable" option at this moment.
    IdleStep OnTimeout(DWORD dwNow, int bEnable);
    // After Threshold: nonzero bActive warns (the warning time, the current M, runs from
    // dwNow) and returns Wait; an inactive session (for example disconnected) returns Logoff
    // without a warning.
    IdleStep OnThreshold(DWORD dwNow, int bActive);

    int IsWarned() const { return bWarned; }
    // The minutes of M that a warning given now tells and applies.
    long long GetMessageTimeoutMinutes() const { return nWarnMinutes; }
    DWORD GetLastActivity() const { return dwLastActivity; }

private:
    unsigned long long qwTimeout;
    unsigned long long qwMessageTimeout;  // M of the next warning
    long long nWarnMinutes;  // M in minutes
    unsigned long long qwWarnedSpan = 0;  // M of the warning given, while warned
    DWORD dwLastActivity;
    int bWarned = 0;
    int bWarnDue = 0;  // a retime put the threshold in the past: warn at the next look
};
