// The dialog's layout members: the free layout helpers applied to its controls by id.
#include "toolkit/CSDlg.h"
#include "toolkit/CtrlLayout.h"

int CSDlg::MoveCtrl(int nId, int dx, int dy, int bRedraw)
{
    HWND hCtrl = GetDlgItem(nId);
    ::MoveCtrl(hWnd, hCtrl, dx, dy, bRedraw);
    return hCtrl != nullptr;
}

int CSDlg::ResizeCtrl(int nId, int dw, int dh, int bRedraw)
{
    HWND hCtrl = GetDlgItem(nId);
    ::ResizeCtrl(hWnd, hCtrl, dw, dh, bRedraw);
    return hCtrl != nullptr;
}

int CSDlg::MoveResizeCtrl(int nId, int dx, int dy, int dw, int dh, int bRedraw)
{
    HWND hCtrl = GetDlgItem(nId);
    ::MoveResizeCtrl(hWnd, hCtrl, dx, dy, dw, dh, bRedraw);
    return hCtrl != nullptr;
}

int CSDlg::CenterCtrl(int nId, int bHorizontally, HWND hRef)
{
    HWND hCtrl = GetDlgItem(nId);
    ::CenterCtrl(hWnd, hCtrl, bHorizontally, hRef);
    return hCtrl != nullptr;
}

int CSDlg::GetDlgItemRect(int nId, RECT* pRect) const
{
    return ::GetDlgItemRect(hWnd, nId, pRect);
}

int CSDlg::MoveCtrlToSlot(int nId, int nSlotId)
{
    ::MoveCtrlToSlot(hWnd, nId, nSlotId);
    return GetDlgItem(nId) && GetDlgItem(nSlotId);
}

int CSDlg::MoveButtonToSlot(int nId, int nSlotId)
{
    return MoveCtrlToSlot(nId, nSlotId);
}

int CSDlg::MoveResizeCtrlToSlot(int nId, int nSlotId)
{
    ::MoveResizeCtrlToSlot(hWnd, nId, nSlotId);
    return GetDlgItem(nId) && GetDlgItem(nSlotId);
}

int CSDlg::MoveCtrlEdge(int nId, int nRefId, int bRight)
{
    ::MoveCtrlEdge(hWnd, nId, nRefId, bRight);
    return GetDlgItem(nId) && GetDlgItem(nRefId);
}

int CSDlg::CenterDlgItem(int nId, int bHorizontally, int nFrom, int nTo)
{
    ::CenterDlgItem(hWnd, nId, bHorizontally, nFrom, nTo);
    return GetDlgItem(nId) != nullptr;
}

void CSDlg::ShowDlgItems(int nFirstId, int nLastId, int bShow)
{
    ::ShowDlgItems(hWnd, nFirstId, nLastId, bShow);
}

void CSDlg::EnableDlgItems(int nFirstId, int nLastId, int bEnable)
{
    ::EnableDlgItems(hWnd, nFirstId, nLastId, bEnable);
}

void CSDlg::AlignDlgItems(int nFirstId, int nLastId, int bHorizontally)
{
    ::AlignDlgItems(hWnd, nFirstId, nLastId, bHorizontally);
}

int CSDlg::ShiftNavButton(int nId, int bShow)
{
    ::ShiftNavButton(hWnd, nId, bShow);
    return GetDlgItem(nId) != nullptr;
}

int CSDlg::AdjustHeight(int nId)
{
    return ::AdjustHeight(hWnd, nId);
}
