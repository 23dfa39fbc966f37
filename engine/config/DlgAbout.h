// The settings utility's About box (template 105): product name, version, bitness and
// copyright from the engine library's own version block, and the product's web page as a
// link that opens in the default browser.
#pragma once
#include "engine/config/AboutInfo.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSStaticHTML.h"

// Hands a web address to the browser; nonzero when it was handed over.
typedef int (*OpenWebPageFn)(HWND hOwner, const wchar_t* pszUrl);

class DlgAbout : public CSDlg {
public:
    CSStaticHTML htmlText;
    CSStaticHTML htmlLink;
    wchar_t szWebPage[1025] = {};

    DlgAbout();
    ~DlgAbout() override = default;

    int OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    void OnButtonClicked(int nId) override;

    // The About box's mini-HTML text for these facts and bitness (names escaped).
    static void FormatText(const VersionFacts& facts, int nBits, wchar_t* pszOut, int nOut);
};

// Opens pszUrl with the shell's "open" verb when it is a web address (IsWebAddress);
// anything else is refused with ERROR_INVALID_PARAMETER and 0.
int OpenWebPage(HWND hOwner, const wchar_t* pszUrl);
// Replaces the function the link calls (tests record the address instead of starting a
// browser); null puts OpenWebPage back. Returns the one it replaced.
OpenWebPageFn SetWebPageOpener(OpenWebPageFn pfn);

// Shows the About box modally, owned by hOwner.
int ShowAboutBox(HWND hOwner);
