// The idle power action: sleep, hibernate or shut down, with its fallbacks and events.
#pragma once
#include <windows.h>
#include "engine/res/EventMessages.h"

// The power calls of the system. Each returns nonzero on success with the last error
// carrying the reason of a failure. Tests put a recording fake in its place.
class PowerApi {
public:
    virtual ~PowerApi() = default;
    // Enables the shutdown privilege in the process token; 0 when it is not held.
    virtual int EnableShutdownPrivilege() = 0;
    virtual void DisableShutdownPrivilege() = 0;
    // Sleeps (or hibernates) and returns after the computer has resumed.
    virtual int Suspend(int bHibernate) = 0;
    // Shuts this computer down in 1 second, applications not forced, no restart, planned.
    virtual int InitiateShutdown() = 0;
    // Aborts a shutdown in progress on this computer.
    virtual int AbortShutdown() = 0;
};

struct PowerReport {
    DWORD dwEventId = 0;
    int bWithError = 0;  // the error code is its one insertion string
    DWORD dwError = 0;
};

struct PowerOutcome {
    int bResult = 0;           // the action started, or "Shutdown" was off
    int bResumed = 0;          // a suspend succeeded: count down again
    int bShutdownStarted = 0;  // this service started a shutdown
    int nReports = 0;
    PowerReport reports[2];
};

// "ShutdownAction" 1 sleep, 2 hibernate, 3 shut down; other values count as 1.
// A failed suspend tries the other kind once, then shuts down.
void RunPowerAction(int bShutdown, long nShutdownAction, PowerApi& api, PowerOutcome& out);
