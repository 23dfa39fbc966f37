// What the host and admission call of the per-session threads, on the host's dispatcher
// thread, its ServiceMain thread and its admission worker (AdmissionWorker.h). Admission
// (AdmissionSession.h) starts the threads; the background thread is in BackgroundThread.h.
#pragma once
#include <windows.h>

// The quit flag of every service thread (KVThread::bQuit); setting it wakes the per-session
// threads, which then end at once. The host's SetMonitoringQuit (ServiceHost.h) calls it.
void SetSessionThreadsQuit(int bQuit);

// Number of per-session threads that exist (under the list lock).
int GetMonitoredSessionCount();
// Lock and unlock notifications: sets bLocked of the session's thread, when there is one.
void SetSessionLocked(DWORD dwSessionId, int bLocked);
// Log-off notification: the session's thread, when there is one, is woken and ends at once.
void EndSessionMonitoring(DWORD dwSessionId);
