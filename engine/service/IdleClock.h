// The idle clock of one monitored session, driven by tick counts: warning, log-off, overdue.
#pragma once
#include <windows.h>
#include "engine/service/DueTime.h"

// What the per-session thread does after one wait time-out.
enum class IdleStep {
    Wait,             // nothing yet
    Threshold,        // the timeout was reached unwarned: call OnThreshold with the connect state
    Logoff,           // log the session off; the watch ends
    Disabled,         // "Enable" is off at a threshold: report it; the clock has restarted
    DisabledOverdue,  // as Disabled, and start the session's monitor again
};

// Not thread-safe: owned and driven by one thread. Elapsed time is the unsigned 32-bit
// difference of tick counts, so the 49.7-day wrap of the counter is harmless; a threshold
// beyond the range of the tick count is never reached.
class IdleClock {
public:
    // The clock counts from dwNow; T and M are read once, here.
    IdleClock(long long nTimeoutMinutes, long long nMessageTimeoutMinutes, DWORD dwNow);

    // Activity reported: the clock restarts and the warning is withdrawn.
    void OnActivity(DWORD dwNow);
    // A one-second wait ran out. bEnable is the "Enable" option at this moment.
    IdleStep OnTimeout(DWORD dwNow, int bEnable);
    // After Threshold: nonzero bActive warns (the warning time runs from dwNow) and returns
    // Wait; an inactive session (for example disconnected) returns Logoff without a warning.
    IdleStep OnThreshold(DWORD dwNow, int bActive);

    int IsWarned() const { return bWarned; }
    DWORD GetLastActivity() const { return dwLastActivity; }

private:
    unsigned long long qwTimeout;
    unsigned long long qwMessageTimeout;
    DWORD dwLastActivity;
    int bWarned = 0;
};
