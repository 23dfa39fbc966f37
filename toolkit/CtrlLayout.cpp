// Layout helpers for the controls of a dialog.
#include "toolkit/CtrlLayout.h"
#include "toolkit/CSStaticHTML.h"

namespace {

const UINT kPosFlags = SWP_NOZORDER | SWP_NOACTIVATE;

void PlaceCtrl(HWND hCtrl, const RECT& rc, int bRedraw)
{
    if (bRedraw && IsWindowVisible(hCtrl)) {
        SetWindowPos(hCtrl, nullptr, 0, 0, 0, 0, kPosFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
        SetWindowPos(hCtrl, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     kPosFlags | SWP_SHOWWINDOW);
        return;
    }
    SetWindowPos(hCtrl, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, kPosFlags);
}

int ClientRectOf(HWND hParent, HWND hRef, RECT* prc)
{
    if (!hRef || hRef == hParent)
        return GetClientRect(hParent, prc);
    return GetCtrlRect(hParent, hRef, prc);
}

// Calls fn for every child from the first id through the last one, in child order.
template <class Fn> void ForRun(HWND hDlg, int nFirstId, int nLastId, int bFromFirstChild, Fn fn)
{
    int bIn = bFromFirstChild;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        int nId = GetDlgCtrlID(h);
        if (!bIn && nId == nFirstId)
            bIn = 1;
        if (!bIn)
            continue;
        fn(h);
        if (nId == nLastId)
            break;
    }
}

}  // namespace

int GetCtrlRect(HWND hParent, HWND hCtrl, RECT* prc)
{
    if (!hCtrl || !prc || !GetWindowRect(hCtrl, prc))
        return 0;
    MapWindowPoints(HWND_DESKTOP, hParent, reinterpret_cast<POINT*>(prc), 2);
    return 1;
}

void MoveResizeCtrl(HWND hParent, HWND hCtrl, int dx, int dy, int dw, int dh, int bRedraw)
{
    RECT rc;
    if (!GetCtrlRect(hParent, hCtrl, &rc))
        return;
    rc.left += dx;
    rc.top += dy;
    rc.right += dx + dw;
    rc.bottom += dy + dh;
    PlaceCtrl(hCtrl, rc, bRedraw);
}

void MoveCtrl(HWND hParent, HWND hCtrl, int dx, int dy, int bRedraw)
{
    MoveResizeCtrl(hParent, hCtrl, dx, dy, 0, 0, bRedraw);
}

void ResizeCtrl(HWND hParent, HWND hCtrl, int dw, int dh, int bRedraw)
{
    MoveResizeCtrl(hParent, hCtrl, 0, 0, dw, dh, bRedraw);
}

void CenterCtrl(HWND hParent, HWND hCtrl, int bHorizontally, HWND hReference)
{
    RECT rc, rcRef;
    if (!GetCtrlRect(hParent, hCtrl, &rc) || !ClientRectOf(hParent, hReference, &rcRef))
        return;
    if (bHorizontally)
        OffsetRect(&rc, rcRef.left + (rcRef.right - rcRef.left - (rc.right - rc.left)) / 2 - rc.left, 0);
    else
        OffsetRect(&rc, 0, rcRef.top + (rcRef.bottom - rcRef.top - (rc.bottom - rc.top)) / 2 - rc.top);
    PlaceCtrl(hCtrl, rc, 0);
    InvalidateRect(hCtrl, nullptr, TRUE);
}

int GetDlgItemRect(HWND hParent, int nId, RECT* prc)
{
    return GetCtrlRect(hParent, GetDlgItem(hParent, nId), prc);
}

void MoveDlgItem(HWND hParent, int nId, int dx, int dy, int bRedraw)
{
    MoveCtrl(hParent, GetDlgItem(hParent, nId), dx, dy, bRedraw);
}

void ResizeDlgItem(HWND hParent, int nId, int dw, int dh, int bRedraw)
{
    ResizeCtrl(hParent, GetDlgItem(hParent, nId), dw, dh, bRedraw);
}

void MoveResizeDlgItem(HWND hParent, int nId, int dx, int dy, int dw, int dh, int bRedraw)
{
    MoveResizeCtrl(hParent, GetDlgItem(hParent, nId), dx, dy, dw, dh, bRedraw);
}

void CenterDlgItem(HWND hParent, int nId, int bHorizontally, HWND hReference)
{
    CenterCtrl(hParent, GetDlgItem(hParent, nId), bHorizontally, hReference);
}

void ResizeWnd(HWND hWnd, int dw, int dh)
{
    RECT rc;
    if (!hWnd || !GetWindowRect(hWnd, &rc))
        return;
    SetWindowPos(hWnd, nullptr, 0, 0, rc.right - rc.left + dw, rc.bottom - rc.top + dh, kPosFlags | SWP_NOMOVE);
}

void OffsetWnd(HWND hWnd, int dx, int dy)
{
    RECT rc;
    if (!hWnd || !GetWindowRect(hWnd, &rc))
        return;
    HWND hParent = (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hWnd) : nullptr;
    if (hParent)
        MapWindowPoints(HWND_DESKTOP, hParent, reinterpret_cast<POINT*>(&rc), 2);
    SetWindowPos(hWnd, nullptr, rc.left + dx, rc.top + dy, 0, 0, kPosFlags | SWP_NOSIZE);
}

void MoveCtrlToSlot(HWND hDlg, int nId, int nSlotId)
{
    RECT rc, rcSlot;
    HWND hCtrl = GetDlgItem(hDlg, nId);
    if (!GetCtrlRect(hDlg, hCtrl, &rc) || !GetDlgItemRect(hDlg, nSlotId, &rcSlot))
        return;
    OffsetRect(&rc, rcSlot.left - rc.left, rcSlot.top - rc.top);
    PlaceCtrl(hCtrl, rc, 0);
}

void MoveButtonToSlot(HWND hDlg, int nId, int nSlotId)
{
    MoveCtrlToSlot(hDlg, nId, nSlotId);
}

void MoveResizeCtrlToSlot(HWND hDlg, int nId, int nSlotId)
{
    RECT rcSlot;
    HWND hCtrl = GetDlgItem(hDlg, nId);
    if (!hCtrl || !GetDlgItemRect(hDlg, nSlotId, &rcSlot))
        return;
    PlaceCtrl(hCtrl, rcSlot, 0);
}

void MoveCtrlEdge(HWND hDlg, int nId, int nRefId, int bRight)
{
    RECT rc, rcRef;
    HWND hCtrl = GetDlgItem(hDlg, nId);
    if (!GetCtrlRect(hDlg, hCtrl, &rc) || !GetDlgItemRect(hDlg, nRefId, &rcRef))
        return;
    if (bRight)
        rc.right = rcRef.right;
    else
        rc.left = rcRef.left;
    PlaceCtrl(hCtrl, rc, 0);
}

void CenterDlgItem(HWND hDlg, int nId, int bHorizontally, int nFrom, int nTo)
{
    RECT rc, rcClient;
    HWND hCtrl = GetDlgItem(hDlg, nId);
    if (!GetCtrlRect(hDlg, hCtrl, &rc) || !GetClientRect(hDlg, &rcClient))
        return;
    if (nFrom == -1 && nTo == -1) {
        nFrom = bHorizontally ? rcClient.left : rcClient.top;
        nTo = bHorizontally ? rcClient.right : rcClient.bottom;
    }
    if (bHorizontally) {
        OffsetRect(&rc, nFrom + (nTo - nFrom - (rc.right - rc.left)) / 2 - rc.left, 0);
    } else {
        OffsetRect(&rc, 0, nFrom + (nTo - nFrom - (rc.bottom - rc.top)) / 2 - rc.top);
        if (rc.top < nFrom)
            rc.top = nFrom;
        if (rc.bottom > nTo)
            rc.bottom = nTo;
        if (rc.bottom < rc.top)
            rc.bottom = rc.top;
    }
    PlaceCtrl(hCtrl, rc, 0);
}

void ShowDlgItems(HWND hDlg, int nFirstId, int nLastId, int bShow)
{
    ForRun(hDlg, nFirstId, nLastId, 0, [bShow](HWND h) { ShowWindow(h, bShow ? SW_SHOW : SW_HIDE); });
}

void EnableDlgItems(HWND hDlg, int nFirstId, int nLastId, int bEnable)
{
    ForRun(hDlg, nFirstId, nLastId, nFirstId == 0, [bEnable](HWND h) { EnableWindow(h, bEnable ? TRUE : FALSE); });
}

void AlignDlgItems(HWND hDlg, int nFirstId, int nLastId, int bHorizontally)
{
    RECT rcFirst, rcLast, rcClient;
    if (!GetDlgItemRect(hDlg, nFirstId, &rcFirst) || !GetDlgItemRect(hDlg, nLastId, &rcLast) ||
        !GetClientRect(hDlg, &rcClient))
        return;
    int nDelta;
    if (bHorizontally)
        nDelta = (rcClient.right - (rcLast.right - rcFirst.left)) / 2 - rcFirst.left;
    else
        nDelta = (rcClient.bottom - (rcLast.bottom - rcFirst.top)) / 2 - rcFirst.top;
    if (!nDelta)
        return;
    ForRun(hDlg, nFirstId, nLastId, 0, [&](HWND h) {
        MoveCtrl(hDlg, h, bHorizontally ? nDelta : 0, bHorizontally ? 0 : nDelta, IsWindowVisible(h));
    });
}

void ShiftNavButton(HWND hDlg, int nId, int bShow)
{
    RECT rc;
    HWND hCtrl = GetDlgItem(hDlg, nId);
    if (!GetCtrlRect(hDlg, hCtrl, &rc))
        return;
    int bShown = rc.top >= 0;
    if (!bShow == !bShown)
        return;
    OffsetRect(&rc, 0, -rc.bottom - rc.top);
    PlaceCtrl(hCtrl, rc, 0);
}

int AdjustHeight(HWND hDlg, int nId)
{
    HWND hCtrl = GetDlgItem(hDlg, nId);
    RECT rcClient;
    if (!hCtrl || !GetClientRect(hCtrl, &rcClient))
        return 0;
    const int nClientW = rcClient.right - rcClient.left;
    const int nClientH = rcClient.bottom - rcClient.top;
    int bDisplay = 0;
    HDC hDC = GetDC(hCtrl);
    if (!hDC) {
        hDC = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
        bDisplay = 1;
    }
    if (!hDC)
        return 0;
    HGDIOBJ hOldFont = nullptr;
    if (HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(hCtrl, WM_GETFONT, 0, 0)))
        hOldFont = SelectObject(hDC, hFont);
    int nW = 0, nH = 0;
    CSWnd* pWnd = CSWnd::FromHandle(hCtrl);
    if (pWnd && pWnd->IsKindOf("CSStaticHTML")) {
        RECT rc = {0, 0, nClientW, 1000};
        nH = static_cast<CSStaticHTML*>(pWnd)->CalcHeight(hDC, &rc);
        nW = nClientW;
    } else {
        wchar_t szText[1025];
        szText[0] = 0;
        GetWindowTextW(hCtrl, szText, 1025);
        RECT rc = {0, 0, nClientW, 0};
        DrawTextExW(hDC, szText, -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK, nullptr);
        nW = rc.right - rc.left;
        nH = rc.bottom - rc.top;
    }
    if (hOldFont)
        SelectObject(hDC, hOldFont);
    if (bDisplay)
        DeleteDC(hDC);
    else
        ReleaseDC(hCtrl, hDC);
    if (nH <= nClientH && nW <= nClientW)
        return 0;
    int dw = nW - nClientW > 0 ? nW - nClientW : 0;
    int dh = nH - nClientH + 20 > 0 ? nH - nClientH + 20 : 0;
    ResizeWnd(hDlg, dw, dh);
    return dh;
}
