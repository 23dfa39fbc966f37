// What the service host calls of the monitoring side: session admission, the per-session
// threads and the background thread. The host calls these on its dispatcher thread, its
// ServiceMain thread and its admission worker (AdmissionWorker.h); what these need of the
// host goes through the ServiceLink it hands them.
#pragma once
#include <windows.h>
#include "engine/service/session/ServiceLink.h"

// Admission of one session: decides, logs and starts its per-session thread. Sessions that
// already have a thread are left alone.
void StartMonitoringSession(ServiceLink& link, DWORD dwSessionId);

// The quit flag of every service thread (KVThread::bQuit); setting it wakes the per-session
// threads, which then end at once. The host's SetMonitoringQuit (ServiceHost.h) calls it.
void SetSessionThreadsQuit(int bQuit);

// Number of per-session threads that exist (under the list lock).
int GetMonitoredSessionCount();
// Lock and unlock notifications: sets bLocked of the session's thread, when there is one.
void SetSessionLocked(DWORD dwSessionId, int bLocked);
// Log-off notification: the session's thread, when there is one, is woken and ends at once.
void EndSessionMonitoring(DWORD dwSessionId);

// Creates and starts the background thread (KVThreadBkg::pThreadBkg); nonzero when it runs.
// The thread reaches the host only through link.
int StartBackgroundThread(ServiceLink& link);
// Nonzero while the background thread object exists.
int IsBackgroundThreadAlive();
// Power-action countdown of the background thread; nothing when there is no such thread.
void BeginDelayedShutdown();
void CancelDelayedShutdown();
// Asks the background thread for a forced rescan of all sessions in dwDelayMs; nothing when
// there is no such thread.
void RequestDelayedRescan(DWORD dwDelayMs);
