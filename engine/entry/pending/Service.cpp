// Placeholder until this role is built: refuses with ERROR_CALL_NOT_IMPLEMENTED.
#include "engine/entry/Roles.h"

void RunServiceRole()
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}
