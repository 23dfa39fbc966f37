// The service host's routines that the monitoring side calls back.
#pragma once
#include <windows.h>

// Reloads the service's option set and admits every active session that has no thread yet.
// Not forced: returns at once when the reload changed nothing. "Enable" off: warning event
// MSG_NOT_ENABLED_RESCAN, nothing admitted. A failed session enumeration asks the background
// thread for a forced rescan in 15 s. Any thread.
void MonitorAllSessions(int bForceReload);

// Number of sessions in the WTSActive state; 0 when the enumeration fails.
int CountActiveSessions();

// Sets the quit flag and the quit event, then waits (at most 5 s) until every per-session
// thread and the background thread have ended.
void SignalQuitAndWait();
