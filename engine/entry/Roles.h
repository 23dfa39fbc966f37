// The routines behind the roles that DoWinMain dispatches to.
#pragma once
#include <windows.h>

// Session monitor for nSessionId; pszArgs (may be null) is the command line after the
// session id, where the service puts the monitor's signals. Returns 0, 1 or 2.
int RunSessionMonitor(long nSessionId, const wchar_t* pszArgs);
// "/msg": hands the warning to the session's monitor, or shows it here; pszArgs (may be null)
// is the command line after the session id, where the service names the monitor's process.
void RunWarningRole(long nSessionId, const wchar_t* pszArgs);
// Sends a user-defined control to the service; nonzero when it was delivered.
int SendServiceControl(DWORD dwControl);
// Installs and starts the service / stops and deletes it; nonzero on success.
int InstallService(HWND hOwner, int bSilent);
int UninstallService(HWND hOwner, int bSilent);
// "/service": runs the service control dispatcher until the service has stopped.
void RunServiceRole();
