// Message hook interface: a window's messages pass a chain of hooks before its handlers.
#pragma once
#include <windows.h>

class CSWnd;
class CSDlg;

// A hook belongs to whoever created it; the lists it is registered in never delete it.
// Each operation returns nonzero when it handled the message, having set *pResult.
class WMHook {
public:
    virtual ~WMHook() {}
    virtual int OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual int OnDlgMessage(CSDlg* pDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Window level: same as CSWnd::AddWndHook / RemoveWndHook with this hook.
    void AddToWnd(CSWnd* pWnd);
    void RemoveFromWnd(CSWnd* pWnd);
    // Dialog level: same as CSDlg::AddDlgHook / RemoveDlgHook with this hook.
    void AddToDlg(CSDlg* pDlg);
    void RemoveFromDlg(CSDlg* pDlg);
};
