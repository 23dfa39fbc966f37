// The service's state machine: ServiceMain on an I/O completion port, the control handler
// registered with the service control manager, and the application callback they drive.
#pragma once
#include <windows.h>

// Does the application's work for one control: 0 initialise (event data: the status
// handle), 3 start, 1 stop, 14 session change, 128 and 129, anything else nothing. May add
// accepted controls to *pStatus during initialisation. Returns a Win32 result.
const DWORD KV_APP_INITIALISE = 0;
const DWORD KV_APP_START = 3;  // the value of SERVICE_CONTROL_CONTINUE
typedef DWORD (*ServiceAppCallback)(DWORD dwControl, DWORD dwEventType, void* pEventData, SERVICE_STATUS* pStatus);

// The one status record, its handle and the service's name ("Kelvane", set by the role).
extern SERVICE_STATUS ServiceStatus;
extern SERVICE_STATUS_HANDLE hServiceStatus;
extern wchar_t szServiceName[256];
// Auto-reset, created set: a control that starts a pending state takes it, ServiceMain
// gives it back when that transition is complete.
extern HANDLE hTransitionGate;
// Set by the service role before the dispatcher starts (ServiceAppHandler).
extern ServiceAppCallback pServiceAppCallback;
// Called on the ServiceMain thread each time RUNNING has been reported; null: nothing.
extern void (*pServiceRunningCallback)();

// The calls into the service control manager; tests put recorders in their place.
struct ServiceScmCalls {
    SERVICE_STATUS_HANDLE(WINAPI* pfnRegisterHandler)(LPCWSTR, LPHANDLER_FUNCTION_EX, LPVOID);
    BOOL(WINAPI* pfnSetStatus)(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS);
    HANDLE(WINAPI* pfnCreatePort)(HANDLE, HANDLE, ULONG_PTR, DWORD);
};
extern ServiceScmCalls serviceScm;

// Runs initialise and start, then one pending code per completion packet, until STOPPED.
// Without a completion port the service reports STOPPED with the port's error at once.
void WINAPI ServiceMain(DWORD dwArgc, LPWSTR* ppszArgv);

// Control handler; pContext is the address of the completion port's handle.
DWORD WINAPI ServiceHandlerEx(DWORD dwControl, DWORD dwEventType, void* pEventData, void* pContext);

// The state that completes a transition once the steps of dwCode have run: a pending state
// completes only when it is the one dwCode belongs to (3: start or continue, 1 and 5: stop,
// 2: pause); any other state stays, so a stop that came in during the start steps stays
// pending until its own steps have run.
DWORD CompletedServiceState(DWORD dwCode, DWORD dwState);
