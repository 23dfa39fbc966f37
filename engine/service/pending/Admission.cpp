// Placeholder until admission is built: admits no session.
#include "engine/service/Monitoring.h"

void StartMonitoringSession(DWORD)
{
}
