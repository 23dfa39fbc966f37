// Roles whose bodies are not in this build yet: each refuses with ERROR_CALL_NOT_IMPLEMENTED.
#include "engine/entry/Roles.h"

int RunSessionMonitor(long)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 1;
}

void RunWarningRole(long)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}

int SendServiceControl(DWORD)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

int InstallService(HWND, int)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

int UninstallService(HWND, int)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

void RunServiceRole()
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}
