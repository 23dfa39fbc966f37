// The built-in dispatcher of every dialog, and the sizing grip at window level.
#include "toolkit/CSDlgMsgHandler.h"
#include "toolkit/CSCtrl.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSDlgGeometry.h"
#include "toolkit/CompanyMsg.h"
#include <windowsx.h>

int CSDlgMsgHandler::OnCompanyCode(CSDlg* pDlg, WPARAM wCode, LPARAM lParam, LRESULT* pResult)
{
    switch (wCode) {
    case DLGMSG_ACTIVATE: {
        HWND hRoot = GetAncestor(pDlg->hWnd, GA_ROOT);
        if (IsIconic(pDlg->hWnd))
            ShowWindow(pDlg->hWnd, SW_RESTORE);
        else if (hRoot && IsIconic(hRoot))
            ShowWindow(hRoot, SW_RESTORE);
        HWND hPopup = GetLastActivePopup(hRoot ? hRoot : pDlg->hWnd);
        SetForegroundWindow(hPopup ? hPopup : pDlg->hWnd);
        *pResult = kActivateAnswer;
        return 1;
    }
    case DLGMSG_HELP_PAGE: {
        // The record is read and written only when this thread's own code sent it.
        if (!CSDlg::IsLocalPtrMsg(lParam))
            return 0;
        DlgHelpLookup* pLookup = reinterpret_cast<DlgHelpLookup*>(lParam);
        const wchar_t* pszPage = pDlg->GetHtmlPage(static_cast<int>(pLookup->dwDialogId));
        if (pszPage) {
            pLookup->pszPage = pszPage;
            *pResult = 1;
            return 1;
        }
        if (pDlg->hOwner && pDlg->hOwner != pDlg->hWnd) {
            *pResult = CSDlg::SendLocalPtrMsg(pDlg->hOwner, DLGMSG_HELP_PAGE, pLookup);
            return 1;
        }
        return 0;
    }
    case DLGMSG_INSTANCE:
        if (pDlg->wInstance && static_cast<LPARAM>(pDlg->wInstance) == lParam) {
            *pResult = 1;
            return 1;
        }
        return 0;
    }
    return 0;
}

int CSDlgMsgHandler::OnDlgMessage(CSDlg* pDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!pDlg)
        return 0;
    if (uMsg == GetMyCompanyMsg()) {
        if (pDlg->OnMyCompanyMsg(wParam, lParam, pResult))
            return 1;
        return OnCompanyCode(pDlg, wParam, lParam, pResult);
    }
    switch (uMsg) {
    case WM_SHOWWINDOW:
        pDlg->OnShowWindow(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_DRAWITEM:
        if (CSCtrl* pCtrl = wParam ? pDlg->GetDlgCtrl(static_cast<int>(wParam)) : nullptr)
            pCtrl->OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        *pResult = 0;
        return 1;
    case WM_MEASUREITEM:
        if (CSCtrl* pCtrl = wParam ? pDlg->GetDlgCtrl(static_cast<int>(wParam)) : nullptr)
            pCtrl->OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        *pResult = 0;
        return 1;
    case WM_DELETEITEM:
        if (CSCtrl* pCtrl = pDlg->GetDlgCtrl(static_cast<int>(wParam)))
            pCtrl->OnDeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        *pResult = 0;
        return 1;
    case WM_WINDOWPOSCHANGING:
        pDlg->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        pDlg->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_NOTIFY:
        *pResult = pDlg->OnNotify(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam));
        return 1;
    case WM_HELP:
        pDlg->OnHelp(reinterpret_cast<HELPINFO*>(lParam));
        *pResult = 1;
        return 1;
    case WM_INITDIALOG:
        *pResult = pDlg->OnInitDialog(wParam, lParam);
        pDlg->PostInitDialog();
        return 1;
    case WM_COMMAND: {
        int bHandled = pDlg->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        *pResult = 0;
        return bHandled != 0;
    }
    case WM_SYSCOMMAND:
        if (pDlg->OnSysCommand(static_cast<UINT>(wParam & 0xFFF0), static_cast<short>(LOWORD(lParam)),
                               static_cast<short>(HIWORD(lParam)))) {
            *pResult = 0;
            return 1;
        }
        return 0;
    case WM_TIMER:
        if (pDlg->hTimerWnd && wParam == pDlg->uTimerId)
            pDlg->OnDelayedAction(pDlg->nDelayedAction);
        return 0;
    case WM_MOUSEMOVE:
        if (static_cast<DWORD>(lParam) != 0xFFFFFFFF) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, pDlg->hWnd, 0};
            TrackMouseEvent(&tme);
        }
        return 0;
    case WM_MOUSELEAVE:
        PostMessageW(pDlg->hWnd, WM_MOUSEMOVE, 0, static_cast<LPARAM>(0xFFFFFFFF));
        return 0;
    }
    return 0;
}

int CSDlgMsgHandler::OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!pWnd || !pWnd->bIsDialog || !pWnd->hWnd)
        return 0;
    CSDlg* pDlg = static_cast<CSDlg*>(pWnd);
    if (!pDlg->IsFlag(DLGF_RESIZE_H | DLGF_RESIZE_V) || IsZoomed(pDlg->hWnd))
        return 0;
    switch (uMsg) {
    case WM_PAINT:
    case WM_ERASEBKGND: {
        if (pDlg->IsFlag(DLGF_NO_GRIP))
            return 0;
        *pResult = pDlg->DoWndMessage(uMsg, wParam, lParam, this);
        if (!pDlg->hWnd)
            return 1;
        if (uMsg == WM_PAINT) {
            HDC hdc = GetDC(pDlg->hWnd);
            if (hdc) {
                pDlg->DrawResizingCorner(hdc);
                ReleaseDC(pDlg->hWnd, hdc);
            }
        } else {
            pDlg->DrawResizingCorner(reinterpret_cast<HDC>(wParam));
        }
        return 1;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTBOTTOMRIGHT) {
            pDlg->SetResizingCursor();
            *pResult = 1;
            return 1;
        }
        return 0;
    case WM_NCHITTEST: {
        LRESULT nAnswer = pDlg->DoWndMessage(uMsg, wParam, lParam, this);
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT rc;
        if (!pDlg->hWnd || !ScreenToClient(pDlg->hWnd, &pt) || !GetClientRect(pDlg->hWnd, &rc)) {
            *pResult = nAnswer;
            return 1;
        }
        *pResult = ResizeHitTest(pDlg->dwFlags, rc.right, rc.bottom, pt.x, pt.y, CSDlg::sizeEdge, nAnswer);
        return 1;
    }
    }
    return 0;
}
