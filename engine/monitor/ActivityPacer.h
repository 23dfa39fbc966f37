// ActivityPacer: which activity the session monitor reports when, and which it holds back.
#pragma once
#include <windows.h>

// The options the decisions read, taken from the monitor's option set.
struct ActivityFilter {
    int bEnable = 0;
    int bMonitorKB = 1;
    int bMonitorMouse = 1;
    int bMonitorCPU = 0;
    int nPercentCPU = 25;
};

// Pure state machine: no clock and no event of its own. Reports from input are spaced at
// least kMinReportSpacing apart; input that comes sooner waits for the next tick, which
// GetTickDelay times.
class ActivityPacer {
public:
    static const DWORD kMinReportSpacing = 1000;  // ms

    int bSessionEnding = 0;     // set for good once the session ends: nothing is reported
    int nPendingActivity = 0;   // kind waiting for the next tick; 0 none
    DWORD dwLastSignalTick = 0; // tick of the last report made from input or a tick

    // Input of nKind from the hook at dwNow: returns the kind to report now (the caller
    // reports it; the pacer has recorded dwNow), or 0.
    int OnInput(const ActivityFilter& filter, int nKind, DWORD dwNow);
    // Timer tick at dwNow: returns the kind waiting, now reported (0 when none). When it
    // returns 0, *pbReadCpu says whether the processor load is to be read on this tick.
    int OnTick(const ActivityFilter& filter, DWORD dwNow, int* pbReadCpu);
    // Milliseconds until the window's next tick is needed, or 0 when it needs none: a waiting
    // kind goes out kMinReportSpacing after the last report (at once when that has passed);
    // with nothing waiting, "MonitorCPU" samples the load every kMinReportSpacing. Nothing
    // once the session ends.
    DWORD GetTickDelay(const ActivityFilter& filter, DWORD dwNow) const;
    // A load read on a tick counts when it is at or above PercentCPU (unsigned comparison).
    static int IsCpuActivity(const ActivityFilter& filter, unsigned nLoad);
    // WM_WTSSESSION_CHANGE: connect or unlock of the monitor's own session replaces any
    // waiting kind by ACTIVITY_SESSION. Returns nonzero when it did.
    int OnSessionChange(WPARAM wCode, LPARAM lSessionId, DWORD dwOwnSessionId);
    // The user answered the warning at dwNow: activity of its own, reported at once as
    // ACTIVITY_SESSION whatever Enable, MonitorKB and MonitorMouse say; it takes the place of
    // a waiting kind. Returns the kind to report, 0 once the session ends.
    int OnWarningAnswered(DWORD dwNow);
};
