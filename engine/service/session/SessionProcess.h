// Starting a process in a user's session: the user's own environment, the interactive
// desktop, and for a monitor its signals handed over with inheritance limited to them.
#pragma once
#include <windows.h>
#include "engine/service/session/Signals.h"

// The desktop every role is started on.
extern const wchar_t kSessionDesktop[];  // "winsta0\default"

// The calls that start the process; tests put recorders in their place. Null environment
// functions are taken from userenv.dll on first use, so that other roles never map it.
struct SessionProcessCalls {
    BOOL(WINAPI* pfnCreateProcessAsUser)(HANDLE, LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                                         DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);
    BOOL(WINAPI* pfnCreateEnvironmentBlock)(LPVOID*, HANDLE, BOOL);
    BOOL(WINAPI* pfnDestroyEnvironmentBlock)(LPVOID);
};
extern SessionProcessCalls sessionProcessCalls;

// Starts pszCmdLine with hToken (a primary token), NORMAL_PRIORITY_CLASS and
// CREATE_UNICODE_ENVIRONMENT, the environment block of the token's user (without this
// process's variables) and kSessionDesktop. With pSignals: each is duplicated with its one
// right (MonitorSignalAccess) as an inheritable handle, their values are appended to the
// command line (FormatMonitorSignals), the new process inherits those handles and no other
// (a handle list where the system has one; without, one start at a time and nothing else of
// the service inheritable), and the duplicates are closed here again. The new process is not
// waited for; its id goes to *pdwProcessId when given, its process handle to *phProcess when
// given (the caller closes it); its other handles are closed. 0 with the last error.
int StartProcessAsUser(HANDLE hToken, const wchar_t* pszCmdLine, const KVMonitorSignals* pSignals,
                       DWORD* pdwProcessId = nullptr, HANDLE* phProcess = nullptr);
