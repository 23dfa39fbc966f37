// The service's admission worker: one thread that admits sessions and follows the session
// changes in the order they came, so that the control handler and the start step return at
// once however slowly a domain controller answers.
#pragma once
#include <windows.h>
#include "engine/service/session/ServiceLink.h"

enum class AdmissionRequest {
    Rescan,      // MonitorAllSessions: reload (forced or on change) and decide every session again
    CatchUp,     // admit sessions that have been neither admitted nor skipped yet
    Logon,       // reload the settings and decide the session
    Connect,     // a client (re)connected: admit the session unless it was decided already
    Disconnect,  // the client went: with no active session left the power countdown starts
    Logoff,      // the session's thread ends; with no active session left the countdown starts
    Lock,
    Unlock,
};

// Starts the worker when none runs; nonzero when one runs afterwards. The worker reaches the
// host only through link (a worker of an earlier run keeps the link it had). Requests queued
// by an earlier run are dropped. Once the quit flag is set, WakeAdmissionWorker ends it at once
// (after the request it is working on).
int StartAdmissionWorker(ServiceLink& link);
// Wakes the worker from its wait so that it looks at its queue, its retries and the quit flag.
void WakeAdmissionWorker();
// Nonzero while the worker object exists.
int IsAdmissionWorkerAlive();
// Hands a request to the worker and wakes it; 0 when no worker runs, the caller then does
// the work itself. bForce: the forced reload of Rescan.
int QueueAdmission(AdmissionRequest request, DWORD dwSessionId, int bForce);
// Waits until no request is queued or being worked on; nonzero when that happened within
// dwTimeoutMs. A session waiting for its retry does not count.
int WaitForAdmissionsIdle(DWORD dwTimeoutMs);

// Milliseconds after which a session that could not be decided (its user or its groups not
// known yet) is decided again; 15000. Tests shorten it.
extern DWORD dwAdmissionRetryMs;
// The worker's clock for its retries and for how long a user's groups have stayed unknown;
// GetTickCount. Tests put a scripted clock in its place.
extern DWORD(WINAPI* pfnAdmissionTick)();

// When to warn about a session whose user's groups stay unknown (no domain controller, a
// failed group query): once after 15 minutes without an answer, then once a day while it
// lasts. Driven by tick counts; wrap-safe.
class GroupsUnknownWarning {
public:
    static const DWORD dwFirstMs = 15 * 60 * 1000;
    static const DWORD dwRepeatMs = 24 * 60 * 60 * 1000;
    // A decision left open because the groups are unknown; nonzero when the warning is due.
    int OnStillUnknown(DWORD dwNow);
    // The groups are known, or the session is undecided for another reason.
    void Clear() { bUnknown = bWarned = 0; }

private:
    DWORD dwSince = 0;
    DWORD dwLastWarned = 0;
    int bUnknown = 0;
    int bWarned = 0;
};
