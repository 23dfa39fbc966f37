// Message hook defaults and registration at window and dialog level.
#include "toolkit/WMHook.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSWnd.h"

int WMHook::OnWndMessage(CSWnd*, UINT, WPARAM, LPARAM, LRESULT*)
{
    return 0;
}

int WMHook::OnDlgMessage(CSDlg*, UINT, WPARAM, LPARAM, LRESULT*)
{
    return 0;
}

void WMHook::AddToWnd(CSWnd* pWnd)
{
    if (pWnd)
        pWnd->AddWndHook(this);
}

void WMHook::RemoveFromWnd(CSWnd* pWnd)
{
    if (pWnd)
        pWnd->RemoveWndHook(this);
}

void WMHook::AddToDlg(CSDlg* pDlg)
{
    if (pDlg)
        pDlg->AddDlgHook(this);
}

void WMHook::RemoveFromDlg(CSDlg* pDlg)
{
    if (pDlg)
        pDlg->RemoveDlgHook(this);
}
