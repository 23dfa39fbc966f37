// Placeholder until the service host's rescan and quit are built: admits nothing.
#include "engine/service/ServiceHost.h"
#include "engine/service/Monitoring.h"

void MonitorAllSessions(int)
{
}

void SignalQuitAndWait()
{
    SetMonitoringQuit(1);
}
