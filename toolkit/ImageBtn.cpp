// ImageBtn: draws its icon transparently, centred in the button's rectangle.
#include "toolkit/ImageBtn.h"

ImageBtn::~ImageBtn()
{
    if (hIcon)
        DestroyIcon(hIcon);
}

int ImageBtn::SetIcon(HINSTANCE hModule, int nId, int nSize)
{
    HICON hNew = static_cast<HICON>(LoadImageW(hModule, MAKEINTRESOURCEW(nId), IMAGE_ICON, nSize, nSize, 0));
    if (!hNew)
        return 0;
    if (hIcon)
        DestroyIcon(hIcon);
    hIcon = hNew;
    nIconId = nId;
    nIconSize = nSize;
    if (hWnd)
        InvalidateRect(hWnd, nullptr, TRUE);
    return 1;
}

void ImageBtn::OnDrawItem(DRAWITEMSTRUCT* pDraw)
{
    if (!pDraw)
        return;
    const RECT& rc = pDraw->rcItem;
    FillRect(pDraw->hDC, &rc, GetSysColorBrush(COLOR_BTNFACE));
    if (!hIcon)
        return;
    int x = rc.left + (rc.right - rc.left - nIconSize) / 2;
    int y = rc.top + (rc.bottom - rc.top - nIconSize) / 2;
    DrawIconEx(pDraw->hDC, x, y, hIcon, nIconSize, nIconSize, 0, nullptr, DI_NORMAL);
}
