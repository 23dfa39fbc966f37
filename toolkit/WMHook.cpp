// Message hook defaults and window-level registration.
#include "toolkit/WMHook.h"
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
