// The handles of every thread the service has started, so that a stop can wait for the
// threads themselves and not only for their objects, which report themselves gone from their
// destructors a moment before their threads return.
#pragma once
#include <windows.h>

// Called first thing on a service thread (a per-session thread, the admission worker, the
// background thread): keeps a handle of the calling thread. Nonzero when it was kept.
int EnrolServiceThread();
// Waits until every enrolled thread has ended, at most dwTimeoutMs in all, and closes the
// handles of those that ended. Nonzero when none is left running.
int WaitForServiceThreads(DWORD dwTimeoutMs);
// Number of enrolled threads that have not been seen to end.
int CountServiceThreads();
