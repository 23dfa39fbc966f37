// The data-loss warning (template 104) that must be acknowledged once before monitoring is
// switched on for this computer.
#pragma once
#include "toolkit/CSDlg.h"

class DlgWarningDataLoss : public CSDlg {
public:
    DlgWarningDataLoss() = default;
    ~DlgWarningDataLoss() override = default;

    // Opens with the agreement box clear and OK disabled.
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    // OK is enabled exactly while the agreement box is checked.
    void OnButtonClicked(int nId) override;
};

// Shows the warning owned by hOwner: 1 when it was accepted with OK, 0 for Cancel, Esc or
// a dialog that could not be created.
int ConfirmDataLossWarning(HWND hOwner);
