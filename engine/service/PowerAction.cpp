// The idle power action: sleep, hibernate or shut down, with its fallbacks and events.
#include "engine/service/PowerAction.h"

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
            AddReport(out, kEventSuspended, 0, 0);
            out.bResumed = 1;
            out.bResult = 1;
            api.DisableShutdownPrivilege();
            return;
        }
        AddReport(out, kEventSuspendFailed, 1, GetLastError());
    }

    if (!api.InitiateShutdown()) {
        AddReport(out, kEventShutdownFailed, 1, GetLastError());
        return;
    }
    AddReport(out, kEventShutdownStarted, 0, 0);
    out.bShutdownStarted = 1;
    out.bResult = 1;
    api.DisableShutdownPrivilege();
}
