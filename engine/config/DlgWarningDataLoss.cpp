// Data-loss warning: OK only after the agreement box is ticked.
#include "engine/config/DlgWarningDataLoss.h"
#include "engine/res/ConfigRes.h"

int DlgWarningDataLoss::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    const int nResult = CSDlg::OnInitDialog(wParam, lParam);
    CheckDlgButton(IDC_CFG_DATA_LOSS_AGREE, BST_UNCHECKED);
    EnableDlgItem(IDOK, 0);
    return nResult;
}

void DlgWarningDataLoss::OnButtonClicked(int nId)
{
    if (nId == IDC_CFG_DATA_LOSS_AGREE)
        EnableDlgItem(IDOK, IsDlgButtonChecked(IDC_CFG_DATA_LOSS_AGREE));
}

int ConfirmDataLossWarning(HWND hOwner)
{
    DlgWarningDataLoss dlg;
    return dlg.Modal(-IDD_CFG_DATA_LOSS, nullptr, hOwner) == IDOK ? 1 : 0;
}
