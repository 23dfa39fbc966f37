// Placeholder until this role is built: refuses with ERROR_CALL_NOT_IMPLEMENTED.
#include "engine/entry/Roles.h"

void RunWarningRole(long)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}
