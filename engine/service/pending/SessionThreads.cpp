// Placeholder until the per-session threads are built: there are none.
#include "engine/service/Monitoring.h"

void SetMonitoringQuit(int)
{
}

int GetMonitoredSessionCount()
{
    return 0;
}

void SetSessionLocked(DWORD, int)
{
}

void EndSessionMonitoring(DWORD)
{
}
