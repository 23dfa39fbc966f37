// The service's side of the monitors' signals: unnamed events that only SYSTEM may open, and
// the one quit event of the service process.
#pragma once
#include <windows.h>

// An unnamed event, not set, whose access list grants SYSTEM all access and nobody else
// anything (kSignalAccessList); the handle is not inheritable. Null with the last error.
HANDLE CreateSignalEvent(int bManualReset);

// The quit event of this service process: unnamed, manual-reset, made by CreateQuitEvent
// when the service initialises, or by the first GetQuitEvent after that failed. It lives
// until the process ends; monitors get duplicates that may only wait on it.
int CreateQuitEvent();
// Null with the last error when it cannot be made.
HANDLE GetQuitEvent();
// Sets or clears it; nothing while there is none.
void SetQuitEvent(int bSet);
