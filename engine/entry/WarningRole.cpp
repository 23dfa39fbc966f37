// The "/msg" role: hands the warning to the session's monitor, or shows it here.
#include "engine/entry/Roles.h"
#include "engine/monitor/LogoffWarning.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/session/Signals.h"
#include "toolkit/CompanyMsg.h"

void RunWarningRole(long nSessionId, const wchar_t* pszArgs)
{
    // Any program can make a window of the monitor's class: the warning goes only to the
    // monitor the service named, or without a name to one of this product's host executable.
    HWND hMonitor = FindMonitorWindow(ParseMonitorPid(pszArgs));
    if (hMonitor) {
        PostMyCompanyMsg(hMonitor, KVMSG_SHOW_WARNING, nSessionId);
        return;
    }
    MyOpts opts;
    opts.bReducedLoad = 1;
    opts.MyLoad(0);
    opts.ClampToRanges(nullptr, 0);
    ShowLogoffWarning(&opts);
}
