// The "/msg" role: hands the warning to the session's monitor, or shows it here.
#include "engine/entry/Roles.h"
#include "engine/monitor/LogoffWarning.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/session/Signals.h"
#include "toolkit/CompanyMsg.h"

// The minutes the service's clock applies travel with the request; a command line that
// names none (or is not well formed) leaves the monitor's own settings to say them.
void RunWarningRole(long nSessionId, const wchar_t* pszArgs)
{
    KVWarningRequest request;
    ParseWarningArgs(pszArgs, &request);
    // Any program can make a window of the monitor's class: the warning goes only to the
    // monitor the service named, or without a name to one of this product's host executable.
    HWND hMonitor = FindMonitorWindow(request.dwMonitorPid);
    if (hMonitor) {
        if (request.dwMinutes)
            PostMyCompanyMsg(hMonitor, KVMSG_SHOW_WARNING_MINUTES, static_cast<LPARAM>(request.dwMinutes));
        else
            PostMyCompanyMsg(hMonitor, KVMSG_SHOW_WARNING, nSessionId);
        return;
    }
    MyOpts opts;
    opts.bReducedLoad = 1;
    opts.MyLoad(0);
    opts.ClampToRanges(nullptr, 0);
    ShowLogoffWarning(&opts, WarningMinutes(opts, request.dwMinutes));
}
