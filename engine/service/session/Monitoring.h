// What the host and admission call of the per-session threads, on the host's dispatcher
// thread, its ServiceMain thread and its admission worker (AdmissionWorker.h). Admission
// (AdmissionSession.h) starts the threads; the background thread is in BackgroundThread.h.
#pragma once
#include <windows.h>
#include <vector>

// The quit flag of every service thread (KVThread::bQuit); setting it wakes the per-session
// threads, which then end at once. The host's SetMonitoringQuit (ServiceHost.h) calls it.
void SetSessionThreadsQuit(int bQuit);

// Number of per-session threads that exist (under the list lock).
int GetMonitoredSessionCount();
// Lock and unlock notifications: sets bLocked of the session's thread, when there is one.
void SetSessionLocked(DWORD dwSessionId, int bLocked);
// Log-off notification: the session's thread, when there is one, is woken and ends at once.
void EndSessionMonitoring(DWORD dwSessionId);
// A reload of the settings: every per-session thread reads "Timeout" and "MessageTimeout"
// again, retimes its clock (IdleClock::Retime) and is woken.
void RetimeSessionThreads();
// A rescan's list of the sessions with a user logged on: every thread whose session is not in
// it, or whose session id now belongs to another logon (IsSameSession), ends as on a log-off
// notification. Returns how many threads were ended.
int EndThreadsOfSessionsGone(const std::vector<DWORD>& listed);
