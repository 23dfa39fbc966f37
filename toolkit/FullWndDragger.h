// FullWndDragger: window hook that lets a dialog be moved by dragging its background.
#pragma once
#include "toolkit/WMHook.h"

class FullWndDragger : public WMHook {
public:
    int OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The hit-test answer with dragging: HTCAPTION for the client area of a window that is not
// maximised, otherwise what the window answered.
LRESULT DragHitTest(LRESULT nAnswer, int bMaximised);
