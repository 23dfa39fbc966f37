// "/service": the process becomes the service "Kelvane" until the service has stopped.
#include "engine/entry/Roles.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/host/ServiceApp.h"
#include "engine/service/host/ServiceHost.h"
#include "engine/service/host/ServiceMain.h"
#include "engine/service/session/Signals.h"
#include <wchar.h>

void RunServiceRole()
{
    EventLog::Open();
    wcsncpy(szServiceName, kServiceName, 255);
    szServiceName[255] = 0;
    pServiceAppCallback = ServiceAppHandler;
    pServiceRunningCallback = ServiceAppRunning;
    SERVICE_TABLE_ENTRYW table[] = {{szServiceName, ServiceMain}, {nullptr, nullptr}};
    StartServiceCtrlDispatcherW(table);
    // A thread that outlived the stop's wait may still report; the source then stays open
    // until the process ends.
    if (!AnyServiceThreadLeft())
        EventLog::Close();
}
