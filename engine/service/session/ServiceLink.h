// ServiceLink: what the rooms under the service host ask of it: its settings, a rescan, a
// session that went.
#pragma once
#include <windows.h>
#include "engine/settings/SharedOpts.h"

// The host implements it and hands its one instance down when it starts the admission
// worker, the background thread and the per-session threads; the instance outlives them all.
// Every method may be called on any thread and takes no lock of the caller's room.
class ServiceLink {
public:
    // The service's option set; readers take one snapshot with Get() per decision.
    virtual SharedOpts& GetOpts() = 0;
    // This computer's name, as read when the service initialised.
    virtual const wchar_t* GetThisComputerName() = 0;
    // A rescan of all sessions (MonitorAllSessions): reloads the settings, forced or on change.
    virtual void RescanAllSessions(int bForceReload) = 0;
    // A forced rescan of all sessions in dwDelayMs, by the background thread.
    virtual void RescanAllSessionsIn(DWORD dwDelayMs) = 0;
    // Number of sessions in the WTSActive state; 0 when the enumeration fails.
    virtual int CountActiveSessions() = 0;
    // A session's client went or its user logged off: with no active session left the
    // power countdown begins.
    virtual void OnSessionLeft() = 0;

protected:
    ~ServiceLink() = default;
};
