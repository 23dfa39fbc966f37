// The service host's process-wide state, the link it hands to the rooms it starts, the
// rescan of all sessions and the end of monitoring.
#pragma once
#include <windows.h>
#include "engine/service/session/ServiceLink.h"
#include "engine/settings/SharedOpts.h"

// The service's option set. Every thread takes a snapshot with Get() per decision; the host
// reloads it at start, at every logon, on control 128 and on rescans.
extern SharedOpts serviceOpts;

// This computer's name, read when the service initialises.
extern wchar_t szComputerName[16];

// The host's one link (serviceOpts, szComputerName and the routines below), handed to the
// admission worker, the background thread and the per-session threads when they start.
ServiceLink& GetServiceLink();

// Reloads the service's option set and admits every session with a user logged on (active
// or disconnected) that has no thread yet. Not forced: returns at once when the reload
// changed nothing. "Enable" off: warning event MSG_NOT_ENABLED_RESCAN, nothing admitted. A
// failed session enumeration asks the background thread for a forced rescan in 15 s. Any
// thread: the work is handed to the admission worker while it runs, else done at once
// (RescanSessionsNow).
void MonitorAllSessions(int bForceReload);

// Number of sessions in the WTSActive state; 0 when the enumeration fails.
int CountActiveSessions();
// With no session in the WTSActive state (a log-off, a disconnect), the background thread
// begins its power countdown.
void StartCountdownWhenNobodyActive();

// The quit flag of every service thread (KVThread::bQuit); setting it wakes the per-session
// threads, the admission worker and the background thread, which then end at once.
void SetMonitoringQuit(int bQuit);
// Clears the quit flag and the quit event for a new start.
void ClearQuit();
// Sets the quit flag and the quit event, then waits in 10 ms steps, at most 5 s, until no
// per-session thread, no background thread and no admission worker is left, and then, within
// the same 5 s, until their threads have returned (WaitForServiceThreads).
void SignalQuitAndWait();
// Nonzero while a per-session thread, the background thread or the admission worker exists.
int AnyServiceThreadLeft();

// The state "monitoring ended": entered by control 129 (EndAllMonitoring), left by control 128
// (ResumeMonitoring) and by a start of the service. While it lasts no session is admitted and
// no service thread runs.
int IsMonitoringEnded();
// Ends every service thread (SignalQuitAndWait) and enters the state; pStatus, the status
// record that the control handler reports next, then carries KV_EXIT_MONITORING_ENDED.
void EndAllMonitoring(SERVICE_STATUS* pStatus);
// Leaves the state when it holds: clears the quit flag, starts the background thread and
// the admission worker again and clears the exit codes in pStatus (may be null). Nonzero
// when the state was left.
int ResumeMonitoring(SERVICE_STATUS* pStatus);
// Marks the state left at a start of the service, which starts the threads itself.
void ClearMonitoringEnded();
