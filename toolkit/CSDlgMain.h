// CSDlgMain: a program's main dialog, with its icons, the About item of the system menu and
// its stored position.
#pragma once
#include "toolkit/CSDlg.h"

const UINT kSysCmdAbout = 0x10;

class CSDlgMain : public CSDlg {
public:
    HICON hIconLarge = nullptr;
    HICON hIconSmall = nullptr;

    // nIconId: icon resource of the engine library (negative) or of the current application
    // (positive); 0 = no icons.
    explicit CSDlgMain(int nIconId = 0);
    ~CSDlgMain() override;

    int IsKindOf(const char* pszClassName) const override;
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnDlgMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual int OnPaint(WPARAM wParam, LPARAM lParam);
    virtual int OnAbout();

    // "posLeft" / "posTop" under the current application's root key.
    int StorePosition();
    int RestorePosition();
};
