// Rules of the full-screen warning: cover and box places, cover styles, the countdown.
#include "engine/monitor/CoverRules.h"
#include <stdio.h>

CoverPlace PlaceCover(const MonitorArea* pAreas, int nAreas)
{
    CoverPlace place = {};
    if (!pAreas || nAreas <= 0)
        return place;
    place.rcCover = pAreas[0].rcMonitor;
    place.rcBoxArea = pAreas[0].rcWork;
    int bPrimaryFound = pAreas[0].bPrimary;
    for (int i = 1; i < nAreas; ++i) {
        const RECT& rc = pAreas[i].rcMonitor;
        if (rc.left < place.rcCover.left)
            place.rcCover.left = rc.left;
        if (rc.top < place.rcCover.top)
            place.rcCover.top = rc.top;
        if (rc.right > place.rcCover.right)
            place.rcCover.right = rc.right;
        if (rc.bottom > place.rcCover.bottom)
            place.rcCover.bottom = rc.bottom;
        if (pAreas[i].bPrimary && !bPrimaryFound) {
            place.rcBoxArea = pAreas[i].rcWork;
            bPrimaryFound = 1;
        }
    }
    return place;
}

DWORD CoverStyle(DWORD dwFirstStyle)
{
    const DWORD dwFrame = WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                          WS_MAXIMIZEBOX | WS_CHILD;
    return (dwFirstStyle & ~dwFrame) | WS_POPUP;
}

DWORD CoverExStyle(DWORD dwFirstExStyle)
{
    const DWORD dwFrame = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE;
    return (dwFirstExStyle & ~dwFrame) | WS_EX_TOOLWINDOW;
}

DWORD TimeLeftMs(DWORD dwAsked, int nMinutes, DWORD dwNow)
{
    if (nMinutes < 0)
        nMinutes = 0;
    if (nMinutes > kMaxCountdownMinutes)
        nMinutes = kMaxCountdownMinutes;
    const DWORD dwTotal = static_cast<DWORD>(nMinutes) * 60000u;
    const DWORD dwPassed = dwNow - dwAsked;
    // A difference in the upper half is a tick before dwAsked: read as the time being up,
    // as it is once the counter has gone on that far.
    if (dwPassed >= dwTotal || dwPassed >= 0x80000000u)
        return 0;
    return dwTotal - dwPassed;
}

int FormatTimeLeft(DWORD dwLeftMs, const wchar_t* pszMinSec, const wchar_t* pszHourMinSec, wchar_t* pszOut,
                   int nOutChars)
{
    if (!pszOut || nOutChars <= 0)
        return 0;
    const DWORD dwSeconds = dwLeftMs / 1000 + (dwLeftMs % 1000 ? 1 : 0);
    const int nHours = static_cast<int>(dwSeconds / 3600);
    const int nMinutes = static_cast<int>((dwSeconds / 60) % 60);
    const int nSecs = static_cast<int>(dwSeconds % 60);
    int n = nHours ? _snwprintf(pszOut, static_cast<size_t>(nOutChars), pszHourMinSec ? pszHourMinSec : L"", nHours,
                                nMinutes, nSecs)
                   : _snwprintf(pszOut, static_cast<size_t>(nOutChars), pszMinSec ? pszMinSec : L"",
                                static_cast<int>(dwSeconds / 60), nSecs);
    pszOut[nOutChars - 1] = 0;
    if (n < 0 || n >= nOutChars)
        n = static_cast<int>(wcslen(pszOut));
    return n;
}

UINT NextTimeLeftChangeMs(DWORD dwLeftMs)
{
    return dwLeftMs ? static_cast<UINT>((dwLeftMs - 1) % 1000 + 1) : 0;
}
