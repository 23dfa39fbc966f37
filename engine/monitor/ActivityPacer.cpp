// ActivityPacer: report pacing, option filtering, processor threshold and session returns.
#include "engine/monitor/ActivityPacer.h"
#include "engine/service/session/Signals.h"
#include <wtsapi32.h>

int ActivityPacer::OnInput(const ActivityFilter& filter, int nKind, DWORD dwNow)
{
    if (!filter.bEnable)
        return 0;
    if ((nKind == ACTIVITY_MOUSE && !filter.bMonitorMouse) || (nKind == ACTIVITY_KEYBOARD && !filter.bMonitorKB))
        return 0;
    if (nPendingActivity)
        return 0;
    if (bSessionEnding || dwNow - dwLastSignalTick < kMinReportSpacing) {
        nPendingActivity = nKind;
        return 0;
    }
    dwLastSignalTick = dwNow;
    return nKind;
}

int ActivityPacer::OnTick(const ActivityFilter& filter, DWORD dwNow, int* pbReadCpu)
{
    *pbReadCpu = 0;
    if (bSessionEnding)
        return 0;
    if (nPendingActivity) {
        int nKind = nPendingActivity;
        nPendingActivity = 0;
        dwLastSignalTick = dwNow;
        return nKind;
    }
    *pbReadCpu = filter.bMonitorCPU != 0;
    return 0;
}

DWORD ActivityPacer::GetTickDelay(const ActivityFilter& filter, DWORD dwNow) const
{
    if (bSessionEnding)
        return 0;
    if (nPendingActivity) {
        const DWORD dwSince = dwNow - dwLastSignalTick;
        return dwSince < kMinReportSpacing ? kMinReportSpacing - dwSince : 1;
    }
    return filter.bMonitorCPU ? kMinReportSpacing : 0;
}

int ActivityPacer::IsCpuActivity(const ActivityFilter& filter, unsigned nLoad)
{
    return nLoad >= static_cast<unsigned>(filter.nPercentCPU);
}

int ActivityPacer::OnSessionChange(WPARAM wCode, LPARAM lSessionId, DWORD dwOwnSessionId)
{
    if (static_cast<DWORD>(lSessionId) != dwOwnSessionId)
        return 0;
    if (wCode != WTS_CONSOLE_CONNECT && wCode != WTS_REMOTE_CONNECT && wCode != WTS_SESSION_UNLOCK)
        return 0;
    nPendingActivity = ACTIVITY_SESSION;
    return 1;
}

int ActivityPacer::OnWarningAnswered(DWORD dwNow)
{
    if (bSessionEnding)
        return 0;
    nPendingActivity = 0;
    dwLastSignalTick = dwNow;
    return ACTIVITY_SESSION;
}
