// Rules of the full-screen warning, free of the window system: where the cover and the box
// go on one or several monitors, the cover's styles, and the countdown under the text.
#pragma once
#include <windows.h>

// One monitor: its whole rectangle and its work area, in virtual-screen coordinates.
struct MonitorArea {
    RECT rcMonitor;
    RECT rcWork;
    int bPrimary;
};

struct CoverPlace {
    RECT rcCover;    // the cover: every monitor (the bounding rectangle of all of them)
    RECT rcBoxArea;  // the box is centred on this: the primary monitor's work area
};

// With no monitor, both rectangles are empty. With no primary among them, the first counts.
CoverPlace PlaceCover(const MonitorArea* pAreas, int nAreas);

// While it covers, the window is a popup without caption, border or system menu, and a tool
// window, which the taskbar does not list; everything else of its first style stays.
DWORD CoverStyle(DWORD dwFirstStyle);
DWORD CoverExStyle(DWORD dwFirstExStyle);

// The countdown: milliseconds left from dwAsked (when the warning was asked for) to
// nMinutes later, at dwNow (unsigned tick differences, so the tick counter's wrap is
// harmless); 0 once the time is up, and for good after it. nMinutes below 0 counts as 0,
// above kMaxCountdownMinutes as that.
const int kMaxCountdownMinutes = 35000;
DWORD TimeLeftMs(DWORD dwAsked, int nMinutes, DWORD dwNow);
// The time left in whole seconds, rounded up, formatted with pszMinSec (minutes, seconds)
// below an hour and with pszHourMinSec (hours, minutes, seconds) from an hour on. Returns
// the length; the result is cut to nOutChars - 1.
int FormatTimeLeft(DWORD dwLeftMs, const wchar_t* pszMinSec, const wchar_t* pszHourMinSec, wchar_t* pszOut,
                   int nOutChars);
// Milliseconds until the shown time changes next; 0 once it shows 0.
UINT NextTimeLeftChangeMs(DWORD dwLeftMs);
