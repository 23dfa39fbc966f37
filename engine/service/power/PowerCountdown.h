// The countdown to the idle power action: runs while no session is active.
#pragma once
#include <windows.h>
#include "engine/service/session/DueTime.h"
#include "engine/service/power/PowerAction.h"

// Not locked: its owner guards it. Settings are passed in at the moment they are needed.
class PowerCountdown {
public:
    // Service start with no active session, or the last log-off: counts "ShutdownTimeout"
    // minutes from dwNow when "Shutdown" is on, else nothing.
    void Begin(DWORD dwNow, int bShutdown, long nShutdownMinutes);
    // A logon: the countdown stops. Nonzero when a shutdown that this service started is
    // to be aborted; a shutdown started by anybody else is left alone.
    int OnLogon();
    int IsCounting() const { return due.IsSet(); }
    // Milliseconds until the action is due, at most dwCap (dwCap while nothing counts).
    DWORD GetWaitMs(DWORD dwNow, DWORD dwCap) const { return due.GetWaitMs(dwNow, dwCap); }
    // A wait time-out: nonzero once when the action is due; the countdown then stops.
    int TakeDue(DWORD dwNow);
    // After the action: a resumed computer counts down again from dwNow.
    void OnActionDone(const PowerOutcome& outcome, DWORD dwNow, int bShutdown, long nShutdownMinutes);

private:
    DueTime due;
    int bOwnShutdown = 0;
};
