// The countdown to the idle power action: runs while no session is active.
#include "engine/service/power/PowerCountdown.h"

void PowerCountdown::Begin(DWORD dwNow, int bShutdown, long nShutdownMinutes)
{
    if (bShutdown)
        due.Set(dwNow, MinutesToTicks(nShutdownMinutes));
}

int PowerCountdown::OnLogon()
{
    due.Clear();
    const int bAbort = bOwnShutdown;
    bOwnShutdown = 0;
    return bAbort;
}

int PowerCountdown::TakeDue(DWORD dwNow)
{
    if (!due.IsReached(dwNow))
        return 0;
    due.Clear();
    return 1;
}

void PowerCountdown::OnActionDone(const PowerOutcome& outcome, DWORD dwNow, int bShutdown, long nShutdownMinutes)
{
    if (outcome.bShutdownStarted)
        bOwnShutdown = 1;
    if (outcome.bResumed)
        Begin(dwNow, bShutdown, nShutdownMinutes);
}
