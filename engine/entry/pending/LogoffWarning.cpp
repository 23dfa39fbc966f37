// Placeholder until the warning is built: shows nothing, with ERROR_CALL_NOT_IMPLEMENTED.
#include "engine/monitor/LogoffWarning.h"

void ShowLogoffWarning(MyOpts*)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}
