// Placement and sizing rules of dialogs.
#include "toolkit/CSDlgGeometry.h"
#include "toolkit/CSDlg.h"

void LimitResizableSize(DWORD dwFlags, int nMinWidth, int nMinHeight, int* pcx, int* pcy)
{
    if (*pcx < nMinWidth || !(dwFlags & DLGF_RESIZE_H))
        *pcx = nMinWidth;
    if (*pcy < nMinHeight || !(dwFlags & DLGF_RESIZE_V))
        *pcy = nMinHeight;
}

LRESULT ResizeHitTest(DWORD dwFlags, int cxClient, int cyClient, int x, int y, SIZE sizeEdge, LRESULT nAnswer)
{
    // Only the client area and the plain border are taken over: caption, system menu and
    // the frame's buttons keep their own answers.
    if (nAnswer != HTCLIENT && nAnswer != HTBORDER)
        return nAnswer;
    if (cxClient + cyClient - x - y <= 15)
        return HTBOTTOMRIGHT;
    if (!(dwFlags & DLGF_SIZING_BORDERS))
        return nAnswer;
    int bLeft = x < sizeEdge.cx;
    int bRight = x >= cxClient - sizeEdge.cx;
    int bTop = y < sizeEdge.cy;
    int bBottom = y >= cyClient - sizeEdge.cy;
    if (bLeft)
        return bTop ? HTTOPLEFT : bBottom ? HTBOTTOMLEFT : HTLEFT;
    if (bRight)
        return bTop ? HTTOPRIGHT : bBottom ? HTBOTTOMRIGHT : HTRIGHT;
    if (bTop)
        return HTTOP;
    if (bBottom)
        return HTBOTTOM;
    return nAnswer;
}

LPCWSTR ResizingCursorFor(DWORD dwFlags)
{
    int bH = (dwFlags & DLGF_RESIZE_H) != 0;
    int bV = (dwFlags & DLGF_RESIZE_V) != 0;
    if (bH && bV)
        return IDC_SIZENWSE;
    return bV ? IDC_SIZENS : IDC_SIZEWE;
}

int IsPointInResizingCorner(int x, int y, const RECT& rcClient)
{
    int nGap = (rcClient.right + rcClient.bottom) - (x + y);
    return nGap >= 0 && nGap <= 16;
}

static RECT MovedTo(const RECT& rc, int x, int y)
{
    RECT r = {x, y, x + (rc.right - rc.left), y + (rc.bottom - rc.top)};
    return r;
}

RECT KeepRectInside(const RECT& rcWnd, const RECT& rcArea)
{
    int x = rcWnd.left, y = rcWnd.top;
    int cx = rcWnd.right - rcWnd.left, cy = rcWnd.bottom - rcWnd.top;
    if (x < rcArea.left)
        x = rcArea.left;
    else if (x + cx > rcArea.right)
        x = rcArea.right - cx;
    if (y < rcArea.top)
        y = rcArea.top;
    else if (y + cy > rcArea.bottom)
        y = rcArea.bottom - cy;
    return MovedTo(rcWnd, x, y);
}

RECT CenterRectOver(const RECT& rcWnd, const RECT& rcRef)
{
    int cx = rcWnd.right - rcWnd.left, cy = rcWnd.bottom - rcWnd.top;
    return MovedTo(rcWnd, rcRef.left + ((rcRef.right - rcRef.left) - cx) / 2,
                   rcRef.top + ((rcRef.bottom - rcRef.top) - cy) / 2);
}

RECT CascadeRectFrom(const RECT& rcWnd, POINT ptRef, int dx, int dy)
{
    return MovedTo(rcWnd, ptRef.x + dx, ptRef.y + dy);
}

int IsRectReachable(const RECT& rcWnd, const RECT* prcAreas, int nAreas, int nCaption)
{
    int cx = rcWnd.right - rcWnd.left;
    int nNeed = cx < kMinGrabWidth ? cx : kMinGrabWidth;
    if (nNeed < 1)
        nNeed = 1;
    RECT rcBand = {rcWnd.left, rcWnd.top, rcWnd.right, rcWnd.top + (nCaption > 0 ? nCaption : 1)};
    for (int i = 0; i < nAreas; ++i) {
        RECT rcCut;
        if (IntersectRect(&rcCut, &rcBand, &prcAreas[i]) && rcCut.right - rcCut.left >= nNeed)
            return 1;
    }
    return 0;
}

// Squared distance from a point to a rectangle (0 inside).
static long long DistanceSq(POINT pt, const RECT& rc)
{
    long long dx = pt.x < rc.left ? rc.left - pt.x : pt.x >= rc.right ? pt.x - (rc.right - 1) : 0;
    long long dy = pt.y < rc.top ? rc.top - pt.y : pt.y >= rc.bottom ? pt.y - (rc.bottom - 1) : 0;
    return dx * dx + dy * dy;
}

int BringRectOnScreen(RECT* prcWnd, const RECT* prcAreas, int nAreas, int nCaption)
{
    if (!prcWnd || nAreas <= 0 || IsRectReachable(*prcWnd, prcAreas, nAreas, nCaption))
        return 0;
    POINT ptCentre = {prcWnd->left + (prcWnd->right - prcWnd->left) / 2, prcWnd->top + (prcWnd->bottom - prcWnd->top) / 2};
    int nBest = 0;
    for (int i = 1; i < nAreas; ++i) {
        if (DistanceSq(ptCentre, prcAreas[i]) < DistanceSq(ptCentre, prcAreas[nBest]))
            nBest = i;
    }
    RECT rcNew = KeepRectInside(*prcWnd, prcAreas[nBest]);
    // A window larger than the area keeps its top-left corner inside it.
    if (rcNew.left < prcAreas[nBest].left || rcNew.top < prcAreas[nBest].top)
        rcNew = MovedTo(rcNew, rcNew.left < prcAreas[nBest].left ? prcAreas[nBest].left : rcNew.left,
                        rcNew.top < prcAreas[nBest].top ? prcAreas[nBest].top : rcNew.top);
    *prcWnd = rcNew;
    return 1;
}

UINT OpeningShowCmd(UINT uStored)
{
    switch (uStored) {
    case SW_HIDE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return SW_SHOWNORMAL;
    default:
        return uStored;
    }
}

POINT FitStoredPosition(POINT ptTopLeft, SIZE size, int cxScreen, int cyScreen)
{
    POINT pt = ptTopLeft;
    int nCentreX = pt.x + size.cx / 2;
    if (nCentreX < 0)
        pt.x = -(size.cx / 2);
    else if (nCentreX > cxScreen)
        pt.x = cxScreen - size.cx / 2;
    int nCentreY = pt.y + size.cy / 2;
    if (nCentreY > cyScreen)
        pt.y = cyScreen - size.cy / 2;
    if (pt.y < 0)
        pt.y = 0;
    return pt;
}
