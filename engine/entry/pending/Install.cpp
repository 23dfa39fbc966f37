// Placeholder until this role is built: refuses with ERROR_CALL_NOT_IMPLEMENTED.
#include "engine/entry/Roles.h"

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
