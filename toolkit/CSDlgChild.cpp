// Dialogs embedded over a placeholder control of their parent dialog.
#include "toolkit/CSDlgChild.h"
#include <string.h>

CSDlgChild::CSDlgChild()
{
    bDoNotActivate = 1;
}

int CSDlgChild::IsKindOf(const char* pszClassName) const
{
    return (pszClassName && strcmp(pszClassName, "CSDlgChild") == 0) || CSDlg::IsKindOf(pszClassName);
}

int CSDlgChild::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    int nResult = CSDlg::OnInitDialog(wParam, lParam);
    EnableFullDrag(0);
    return nResult;
}

LRESULT CSDlgChild::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Without colours of its own the embedded dialog takes its parent's, so that it looks
    // like a part of it.
    if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC && !hBkgBrush && pParentDlg && pParentDlg->hBkgBrush) {
        HBRUSH hBrush = nullptr;
        if (pParentDlg->OnCtlColor(uMsg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), &hBrush))
            return reinterpret_cast<LRESULT>(hBrush);
    }
    return CSDlg::OnWndMessage(uMsg, wParam, lParam);
}

int CSDlgChild::OnOK()
{
    return 1;
}

int CSDlgChild::OnCancel()
{
    return 1;
}

void CSDlgChild::OnButtonClicked(int nId)
{
    if (pParentDlg)
        pParentDlg->OnButtonClicked(nId);
}

void CSDlgChild::OnComboSelChanged(int nId)
{
    if (pParentDlg)
        pParentDlg->OnComboSelChanged(nId);
}

HWND CSDlgChild::Init(CSDlg* pParent, int nPlaceholder, int nTemplateId, HINSTANCE hModuleFrom, int bShow)
{
    if (!pParent || !pParent->hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    pParentDlg = pParent;
    nPlaceholderId = nPlaceholder;
    HWND hNew = Modeless(nTemplateId, hModuleFrom, pParent->hWnd, bShow);
    if (!hNew)
        return nullptr;
    SIZE sizeGrow = pParent->GetResizeData();
    if (sizeGrow.cx || sizeGrow.cy)
        OnResize(sizeGrow.cx, sizeGrow.cy);
    RECT rc;
    HWND hPlaceholder = pParent->GetDlgItem(nPlaceholder);
    if (hPlaceholder && GetWindowRect(hPlaceholder, &rc)) {
        if (GetWindowLongPtrW(hNew, GWL_STYLE) & WS_CHILD)
            MapWindowPoints(nullptr, pParent->hWnd, reinterpret_cast<POINT*>(&rc), 2);
        SetWindowPos(hNew, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return hNew;
}
