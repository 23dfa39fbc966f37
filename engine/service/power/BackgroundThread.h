// KVThreadBkg: the service's background thread: Group Policy refresh, delayed rescans and
// the idle power action.
#pragma once
#include <windows.h>
#include "foundation/Event.h"
#include "foundation/Thread.h"
#include "engine/service/power/PowerAction.h"
#include "engine/service/session/ServiceLink.h"

class KVThreadBkg : public CSThreadEx {
public:
    // The one instance while it exists, else null. Read and written only under the lock of
    // the background schedule (the functions below); the object may delete itself
    // at any time after the quit flag is set, so nobody else keeps the pointer.
    static KVThreadBkg* pThreadBkg;
    // The system's power calls; tests put a fake in their place while no thread runs.
    static PowerApi* pPower;
    // Tick source and the longest wait (kMaxWaitMs); tests shorten them.
    static DWORD (*pfnGetTickCount)();
    static DWORD dwPollMs;

    // Set by Group Policy when it has been applied to the computer.
    Event policyChanged;

    // The thread asks the host through hostLink for rescans, the settings and, just before the
    // power action, the active sessions: with one the action is not carried out.
    explicit KVThreadBkg(ServiceLink& hostLink);
    // Clears pThreadBkg under the schedule's lock.
    ~KVThreadBkg() override;

    DWORD DoThreadEx() override;

    // Sets the policy notification event of the running thread; 0 when there is none.
    static int SignalPolicyChanged();
    // Wakes the thread from its wait: a due time has changed or the quit flag is set.
    static void Wake();

private:
    ServiceLink& link;

    void OnTimeout();
    // Milliseconds until the next refresh or power action, at most dwPollMs.
    DWORD GetWaitMs();
};

// The power calls of the running system.
PowerApi& GetSystemPowerApi();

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
