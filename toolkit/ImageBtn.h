// ImageBtn: an owner-drawn push button that shows one icon, centred; the message dialog's
// large icon. The template disables it, so it never reacts to the mouse or the keyboard.
#pragma once
#include "toolkit/CSCtrl.h"

class ImageBtn : public CSCtrl {
public:
    ImageBtn() = default;
    ~ImageBtn() override;

    // Loads icon nIconId of hModule at nSize x nSize pixels, replacing the one shown.
    int SetIcon(HINSTANCE hModule, int nIconId, int nSize);
    int GetIconId() const { return nIconId; }
    int GetIconSize() const { return nIconSize; }
    void OnDrawItem(DRAWITEMSTRUCT* pDraw) override;

private:
    HICON hIcon = nullptr;
    int nIconId = 0;
    int nIconSize = 0;
};
