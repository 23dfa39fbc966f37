// The service host's process-wide state and the routines the monitoring side calls back.
#pragma once
#include <windows.h>
#include "engine/settings/SharedOpts.h"

// The service's option set. Every thread takes a snapshot with Get() per decision; the host
// reloads it at start, at every logon, on control 128 and on rescans.
extern SharedOpts serviceOpts;

// This computer's name, read when the service initialises.
extern wchar_t szComputerName[16];

// Reloads the service's option set and admits every active session that has no thread yet.
// Not forced: returns at once when the reload changed nothing. "Enable" off: warning event
// MSG_NOT_ENABLED_RESCAN, nothing admitted. A failed session enumeration asks the background
// thread for a forced rescan in 15 s. Any thread.
void MonitorAllSessions(int bForceReload);

// Number of sessions in the WTSActive state; 0 when the enumeration fails.
int CountActiveSessions();

// Clears the quit flag and the quit event for a new start.
void ClearQuit();
// Sets the quit flag and the quit event, then waits in 500 ms steps, at most 5 s, until no
// per-session thread and no background thread is left.
void SignalQuitAndWait();
// Nonzero while a per-session thread or the background thread still exists.
int AnyServiceThreadLeft();
