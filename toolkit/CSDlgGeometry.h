// Rules of dialog placement and sizing, free of the window system: size limits, sizing hit
// tests, keeping a window on a monitor, the show command of a stored placement.
#pragma once
#include <windows.h>

// New size of a resizable dialog (flags 0x1 / 0x2) during a size change: never below the
// minimum, and exactly the minimum along an axis that is not resizable.
void LimitResizableSize(DWORD dwFlags, int nMinWidth, int nMinHeight, int* pcx, int* pcy);

// Hit-test answer of a resizable dialog for a client point (x, y), given what the window
// itself answered: the grip corner (client width + height - x - y <= 15) answers
// HTBOTTOMRIGHT; with flag 0x100 the edges within sizeEdge answer the sizing codes.
LRESULT ResizeHitTest(DWORD dwFlags, int cxClient, int cyClient, int x, int y, SIZE sizeEdge, LRESULT nAnswer);

// The cursor of the grip for the resize flags: IDC_SIZENWSE, IDC_SIZENS or IDC_SIZEWE.
LPCWSTR ResizingCursorFor(DWORD dwFlags);

// Nonzero when x + y lies within 16 of right + bottom of the client rectangle.
int IsPointInResizingCorner(int x, int y, const RECT& rcClient);

// Moves rcWnd (never resizing it) so that it lies inside rcArea: sticking out on the left
// or top moves it right or down, else sticking out on the right or bottom moves it back.
RECT KeepRectInside(const RECT& rcWnd, const RECT& rcArea);
// rcWnd centred over rcRef, same size.
RECT CenterRectOver(const RECT& rcWnd, const RECT& rcRef);
// rcWnd with its top-left corner at ptRef + (dx, dy), same size.
RECT CascadeRectFrom(const RECT& rcWnd, POINT ptRef, int dx, int dy);

// A window counts as on screen when its caption band (the top nCaption pixels) overlaps a
// work area by at least kMinGrabWidth pixels across (or the whole width of a narrower
// window) and at least one pixel down. Otherwise it is moved, unchanged in size, inside
// the work area nearest to its centre. Returns nonzero when it moved.
const int kMinGrabWidth = 48;
int IsRectReachable(const RECT& rcWnd, const RECT* prcAreas, int nAreas, int nCaption);
int BringRectOnScreen(RECT* prcWnd, const RECT* prcAreas, int nAreas, int nCaption);

// Show command of a stored placement when the dialog opens: hidden and minimised states
// (0, 2, 6, 7) open normal (1); the others stay.
UINT OpeningShowCmd(UINT uStored);

// Main dialogs' stored position: the horizontal centre between 0 and cxScreen, the vertical
// centre not below cyScreen, the top edge never above 0.
POINT FitStoredPosition(POINT ptTopLeft, SIZE size, int cxScreen, int cyScreen);
