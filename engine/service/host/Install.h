// Installation and removal of the service "Kelvane" ("/load", "/unload" and their silent
// forms); also used by the configuration utility.
#pragma once
#include <windows.h>

// Access list of the service, set on every install, new or existing: SYSTEM and the
// Administrators control it; interactive users and services may only query it.
extern const wchar_t kServiceSddl[];

// The call that applies it (SetServiceObjectSecurity); tests record what passes.
extern BOOL(WINAPI* pfnSetServiceObjectSecurity)(SC_HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

// Recovery of the service, set on every install, new or existing: restarted kRestartDelayMs
// after its first and its second failure, left stopped after a third; the count of failures
// starts again after kFailureResetSeconds without one.
const DWORD kRestartDelayMs = 60 * 1000;
const DWORD kFailureResetSeconds = 24 * 60 * 60;
// The call that sets it (ChangeServiceConfig2W); tests record what passes.
extern BOOL(WINAPI* pfnChangeServiceConfig2W)(SC_HANDLE, DWORD, LPVOID);

// The call that starts the service (StartServiceW); tests make it fail.
extern BOOL(WINAPI* pfnStartServiceW)(SC_HANDLE, DWORD, LPCWSTR*);

// Path of the service host executable beside the engine library (KV64.EXE, KV32.EXE in the
// 32-bit build); the running executable's path when that comes out empty. 0 when the path
// does not fit in nBuf.
int BuildServiceExePath(wchar_t* pszBuf, int nBuf);
// The service's command line: the quoted executable path, a blank and "/service"; 0 (last
// error ERROR_FILENAME_EXCED_RANGE) when it does not fit in nBuf.
int BuildServiceCmdLine(wchar_t* pszBuf, int nBuf, const wchar_t* pszExePath);
// Applies kServiceSddl to a service opened with WRITE_DAC; nonzero on success.
int SecureService(SC_HANDLE hService);
// Sets the recovery above on a service opened with SERVICE_CHANGE_CONFIG and SERVICE_START;
// nonzero on success.
int SetRestartOnFailure(SC_HANDLE hService);

// The executable of a service command line: the text in its leading double quotes, or up to
// its first blank. 0 when it is empty or does not fit in nBuf.
int ServiceExeOfCmdLine(const wchar_t* pszCmdLine, wchar_t* pszBuf, int nBuf);

// What an install does with a service that exists already, from its command line, this
// installation's command line (whose folder has passed the check) and whether it runs: one
// that runs another program (other path, case aside, or other arguments) is pointed at this
// host, stopped first when it runs, and started.
struct ExistingServicePlan {
    int bRepoint;
    int bStop;
    int bStart;
};
ExistingServicePlan PlanExistingService(const wchar_t* pszCurrentCmdLine, const wchar_t* pszOwnCmdLine, int bRunning);

// Nonzero when the service exists afterwards, secured, with its recovery, set to start
// automatically and running (created and started, or found existing); 0 when the user
// cancelled or, silent, when installing failed (a half-made service is then removed again;
// one that existed before stays). Refuses a folder that others can change
// (CheckInstallFolder) before anything else. A service that exists and runs another
// program is pointed at this host (PlanExistingService); when that fails, the other program
// is not started, and when its folder fails the check that folder is reported. Creates the product key when there is none.
int InstallService(HWND hOwner, int bSilent);
// Nonzero when the service is gone or going; 0 when the user cancelled or, silent, when
// removing failed.
int UninstallService(HWND hOwner, int bSilent);
