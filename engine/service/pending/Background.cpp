// Placeholder until the background thread is built: it never runs.
#include "engine/service/Monitoring.h"

int StartBackgroundThread()
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

int IsBackgroundThreadAlive()
{
    return 0;
}

void BeginDelayedShutdown()
{
}

void CancelDelayedShutdown()
{
}

void RequestDelayedRescan(DWORD)
{
}
