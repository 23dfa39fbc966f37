// Layout helpers: move, size, centre, align, show and hide the controls of a dialog laid out
// at run time. Coordinates are in the parent's client area. Each call does nothing for a null
// control; positioning never activates a window or changes the z-order.
#pragma once
#include <windows.h>

// bRedraw: a visible control is hidden, then moved and shown again in the same positioning
// call, so that it repaints whole; a hidden control stays hidden.
int GetCtrlRect(HWND hParent, HWND hCtrl, RECT* prc);
void MoveCtrl(HWND hParent, HWND hCtrl, int dx, int dy, int bRedraw);
void ResizeCtrl(HWND hParent, HWND hCtrl, int dw, int dh, int bRedraw);
void MoveResizeCtrl(HWND hParent, HWND hCtrl, int dx, int dy, int dw, int dh, int bRedraw);
// Centres the control over the reference window (the parent when null) along x or y, then
// repaints it.
void CenterCtrl(HWND hParent, HWND hCtrl, int bHorizontally, HWND hReference);

int GetDlgItemRect(HWND hParent, int nId, RECT* prc);
void MoveDlgItem(HWND hParent, int nId, int dx, int dy, int bRedraw);
void ResizeDlgItem(HWND hParent, int nId, int dw, int dh, int bRedraw);
void MoveResizeDlgItem(HWND hParent, int nId, int dx, int dy, int dw, int dh, int bRedraw);
void CenterDlgItem(HWND hParent, int nId, int bHorizontally, HWND hReference);

// A window's size or position changes by the given amounts, the rest is kept.
void ResizeWnd(HWND hWnd, int dw, int dh);
void OffsetWnd(HWND hWnd, int dx, int dy);

// Dialog layout by control ids (the dialog's own members call these).
// The control's top-left corner goes to the slot control's; its size is kept.
void MoveCtrlToSlot(HWND hDlg, int nId, int nSlotId);
void MoveButtonToSlot(HWND hDlg, int nId, int nSlotId);
// The control takes the slot control's whole rectangle.
void MoveResizeCtrlToSlot(HWND hDlg, int nId, int nSlotId);
// The control's left edge (right edge when bRight) becomes the reference control's.
void MoveCtrlEdge(HWND hDlg, int nId, int nRefId, int bRight);
// Centres the control in [nFrom, nTo] (the client area when both are -1); vertically it also
// moves and shrinks the control so that it lies inside the span.
void CenterDlgItem(HWND hDlg, int nId, int bHorizontally, int nFrom, int nTo);
// Every control from the first id through the last one in the dialog's child order (the
// template order). EnableDlgItems starts at the first child when nFirstId is 0.
void ShowDlgItems(HWND hDlg, int nFirstId, int nLastId, int bShow);
void EnableDlgItems(HWND hDlg, int nFirstId, int nLastId, int bEnable);
// Moves that run of controls together so that it is centred in the client area.
void AlignDlgItems(HWND hDlg, int nFirstId, int nLastId, int bHorizontally);
// Hides a control by moving it above the client area and shows it by moving it back; asking
// for the state it already has does nothing.
void ShiftNavButton(HWND hDlg, int nId, int bShow);

// Grows the dialog so that the text of control nId fits its client width: measured with the
// mini-HTML renderer for a CSStaticHTML (its marked-up text, 1000 pixels high), else with
// DrawTextExW word breaking of the window text (at most 1024 characters), in the control's
// font. When the text is taller or wider than the control's client area, the dialog (not the
// control) grows by the excess width and the excess height plus 20. Returns the height added
// to the dialog (0: it fitted, or there is no such control).
int AdjustHeight(HWND hDlg, int nId);
