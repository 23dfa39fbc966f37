// The log-off warning shown in the user's session: its text, the full-screen monitor window
// behind it, and the box with its countdown.
#pragma once
#include "engine/monitor/CoverRules.h"
#include "engine/settings/MyOpts.h"
#include "toolkit/MsgEx.h"
#include "toolkit/WMHook.h"

// The box of the warning: a warning icon, one OK button, topmost, brought to the front.
const UINT kLogoffWarningFlags = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST | MB_SETFOREGROUND;

// The minutes a warning tells and counts down: dwPassed, those the service's clock applies,
// when it lies in "MessageTimeout"'s range; otherwise (none passed: 0) opts' own MessageTimeout.
int WarningMinutes(const MyOpts& opts, DWORD dwPassed);

// The text shown: MessageText, or string 100 of the engine library when it is empty, with
// "%d" (as nMinutes) and "%%" applied and nothing else interpreted; cut to nOutChars - 1.
// Returns the length.
int GetLogoffWarningText(const MyOpts& opts, int nMinutes, wchar_t* pszOut, int nOutChars);

// The countdown line for the time left, from the engine library's strings 110 (minutes and
// seconds) and 111 (hours, minutes and seconds). Returns the length.
int GetCountdownText(DWORD dwLeftMs, wchar_t* pszOut, int nOutChars);

// Stretches a window over every monitor as a dark, topmost popup without caption and puts it
// back (its first style, 1 x 1, not topmost, hidden) when restored or destroyed. Does nothing
// for a null or dead window. Covers of one window made while one is up share its first state,
// and the window goes back once the last of them is restored. A window object of this thread
// (the monitor's) is painted dark and allowed below the system's minimum tracking size.
class FullScreenCover : private WMHook {
public:
    explicit FullScreenCover(HWND hWnd);
    ~FullScreenCover();
    FullScreenCover(const FullScreenCover&) = delete;
    FullScreenCover& operator=(const FullScreenCover&) = delete;

    HWND GetWnd() const { return hCovering; }
    // The primary monitor's work area, on which the box is centred.
    const RECT& GetBoxArea() const { return rcBoxArea; }
    void Restore();

private:
    int OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    HWND hCovering = nullptr;
    CSWnd* pHooked = nullptr;
    RECT rcBoxArea = {};
};

// Seam: shows the box; LogoffWarningBox in the product.
extern int (*pfnLogoffWarningBox)(HWND hOwner, UINT uFlags, const wchar_t* pszText);
// The product's box: MsgEx with the countdown of the warning being shown, centred on the
// primary monitor while the cover is up, and the cover put back as soon as it is answered.
int LogoffWarningBox(HWND hOwner, UINT uFlags, const wchar_t* pszText);

// Shows the warning with pOpts' text for nMinutes (see WarningMinutes); returns when the box
// has gone. Nonzero when the user answered it (OK, Enter, Esc or the close box); 0 when no box
// was shown or it went without an answer (its owner was destroyed). The countdown runs from
// this call for nMinutes minutes. A request made while a box is open waits for it and then
// shows a new box; further requests made while one already waits add nothing.
int ShowLogoffWarning(MyOpts* pOpts, int nMinutes);
