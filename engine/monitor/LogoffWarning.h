// The log-off warning shown in the user's session: its text, the full-screen monitor window
// behind it, and the box.
#pragma once
#include "engine/settings/MyOpts.h"
#include "toolkit/WMHook.h"

// The box of the warning: a warning icon, one OK button, topmost, brought to the front.
const UINT kLogoffWarningFlags = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST | MB_SETFOREGROUND;

// The text shown: MessageText, or string 100 of the engine library when it is empty, with
// "%d" and "%%" applied and nothing else interpreted; cut to nOutChars - 1. Returns the length.
int GetLogoffWarningText(const MyOpts& opts, wchar_t* pszOut, int nOutChars);

// Stretches a window over the primary screen, topmost, and puts it back (1 x 1, hidden, not
// topmost) when restored or destroyed. Does nothing for a null or dead window. A window object
// of this thread (the monitor's) is allowed below the system's minimum tracking size.
class FullScreenCover : private WMHook {
public:
    explicit FullScreenCover(HWND hWnd);
    ~FullScreenCover();
    FullScreenCover(const FullScreenCover&) = delete;
    FullScreenCover& operator=(const FullScreenCover&) = delete;

    HWND GetWnd() const { return hCovering; }
    void Restore();

private:
    int OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    HWND hCovering = nullptr;
    CSWnd* pHooked = nullptr;
};

// Seam: shows the box; MsgEx in the product.
extern int (*pfnLogoffWarningBox)(HWND hOwner, UINT uFlags, const wchar_t* pszText);

// Shows the warning with pOpts' text and time-out; returns when the box has gone. Nonzero when
// the user answered it (OK, Enter, Esc or the close box); 0 when no box was shown or it went
// without an answer (its owner was destroyed). A request made while a box is open waits for
// it and then shows a new box; further requests made while one already waits add nothing.
int ShowLogoffWarning(MyOpts* pOpts);
