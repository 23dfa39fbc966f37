// CSDlgChild: a modeless dialog laid over a placeholder control of its parent dialog.
#pragma once
#include "toolkit/CSDlg.h"

class CSDlgChild : public CSDlg {
public:
    CSDlg* pParentDlg = nullptr;
    int nPlaceholderId = 0;

    CSDlgChild();

    int IsKindOf(const char* pszClassName) const override;
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int OnOK() override;
    int OnCancel() override;
    void OnButtonClicked(int nId) override;
    void OnComboSelChanged(int nId) override;
    // Creates the dialog nTemplateId over the placeholder; the window or null.
    virtual HWND Init(CSDlg* pParent, int nPlaceholder, int nTemplateId, HINSTANCE hModuleFrom, int bShow);
};
