// The application side of the service: what it does for each control.
#pragma once
#include <windows.h>

// 0 initialise, 3 start, 1 stop, 14 session change, 128 reload and rescan (and the end of
// the state "monitoring ended"), 129 end all monitoring and enter that state, in which
// session changes do nothing; every other code nothing. Always NO_ERROR. Called on the ServiceMain thread
// (0, 3, 1) and on the dispatcher thread (14, 128, 129).
DWORD ServiceAppHandler(DWORD dwControl, DWORD dwEventType, void* pEventData, SERVICE_STATUS* pStatus);

// Called once RUNNING has been reported: admits the sessions that logged on after the
// start-up scan had listed the sessions and before notifications were accepted.
void ServiceAppRunning();
