// The "/msg" role: hands the warning to the session's monitor, or shows it here.
#include "engine/entry/Roles.h"
#include "engine/monitor/LogoffWarning.h"
#include "engine/service/session/Signals.h"
#include "toolkit/CompanyMsg.h"

void RunWarningRole(long nSessionId)
{
    HWND hMonitor = FindWindowW(kMonitorWndClass, nullptr);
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
