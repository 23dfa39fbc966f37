// CSTimer: one window timer.
#include "engine/monitor/CSTimer.h"

int CSTimer::Start(HWND hWndTimer, UINT uPeriod, TIMERPROC pfnTimer, UINT_PTR uIdTimer)
{
    hWnd = hWndTimer;
    if (!uId)
        uId = uIdTimer;
    uTimer = SetTimer(hWnd, uId, uPeriod, pfnTimer);
    if (uTimer)
        ++nStarts;
    return uTimer != 0;
}

void CSTimer::Stop()
{
    if (!uTimer)
        return;
    KillTimer(hWnd, hWnd ? uId : uTimer);
    uTimer = 0;
}
