// CSDlgMsgHandler: the built-in dispatcher every dialog carries. At dialog level it turns
// the standard dialog messages into the dialog's handlers; at window level it draws the
// sizing grip and answers the sizing hit tests and cursor of resizable dialogs.
#pragma once
#include "toolkit/WMHook.h"

class CSDlgMsgHandler : public WMHook {
public:
    int OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnDlgMessage(CSDlg* pDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The toolkit codes of "TessaroMessage" after the dialog's OnMyCompanyMsg declined.
    static int OnCompanyCode(CSDlg* pDlg, WPARAM wCode, LPARAM lParam, LRESULT* pResult);
};
