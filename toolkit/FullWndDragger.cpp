// Dragging a dialog by its background: the client area answers as the caption.
#include "toolkit/FullWndDragger.h"
#include "toolkit/CSDlg.h"

LRESULT DragHitTest(LRESULT nAnswer, int bMaximised)
{
    return nAnswer == HTCLIENT && !bMaximised ? HTCAPTION : nAnswer;
}

int FullWndDragger::OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!pWnd || !pWnd->hWnd)
        return 0;
    if (uMsg == WM_NCHITTEST) {
        LRESULT nAnswer = pWnd->DoWndMessage(uMsg, wParam, lParam, this);
        *pResult = DragHitTest(nAnswer, pWnd->hWnd && IsZoomed(pWnd->hWnd));
        return 1;
    }
    if (uMsg == WM_SETCURSOR && LOWORD(lParam) == HTCAPTION && !IsZoomed(pWnd->hWnd)) {
        if (pWnd->bIsDialog && static_cast<CSDlg*>(pWnd)->IsFlag(DLGF_NO_DRAG_ARROW))
            return 0;
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        *pResult = 1;
        return 1;
    }
    return 0;
}
