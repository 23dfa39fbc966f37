// The idle power action: sleep, hibernate or shut down, with its fallbacks and events.
#include "engine/service/power/PowerAction.h"

namespace {

void AddReport(PowerOutcome& out, DWORD dwEventId, int bWithError, DWORD dwError)
{
    if (out.nReports >= 2)
        return;
    PowerReport& r = out.reports[out.nReports++];
    r.dwEventId = dwEventId;
    r.bWithError = bWithError;
    r.dwError = dwError;
}

}  // namespace

void RunPowerAction(int bShutdown, long nShutdownAction, PowerApi& api, PowerOutcome& out)
{
    out = PowerOutcome();
    if (!bShutdown) {
        out.bResult = 1;
        return;
    }
    if (!api.EnableShutdownPrivilege())
        return;

    if (nShutdownAction != 3) {
        const int bHibernate = nShutdownAction == 2;
        if (api.Suspend(bHibernate) || api.Suspend(!bHibernate)) {
            AddReport(out, MSG_SUSPEND_INITIATED, 0, 0);
            out.bResumed = 1;
            out.bResult = 1;
            api.DisableShutdownPrivilege();
            return;
        }
        AddReport(out, MSG_SUSPEND_FAILED, 1, GetLastError());
    }

    if (!api.InitiateShutdown()) {
        AddReport(out, MSG_SHUTDOWN_FAILED, 1, GetLastError());
        return;
    }
    AddReport(out, MSG_SHUTDOWN_INITIATED, 0, 0);
    out.bShutdownStarted = 1;
    out.bResult = 1;
    api.DisableShutdownPrivilege();
}
