// MyConfig: what the configuration utility remembers between runs (last export file,
// last Group Policy Object, main dialog placement, hidden messages), kept in the product key.
#pragma once
#include "engine/settings/BoolOpts.h"

// The system's window-placement record, 44 bytes in both builds.
typedef WINDOWPLACEMENT MyWindowPlacement;

class MyConfig : public BoolOpts {
public:
    // Bits of the flag word "Config".
    enum {
        OPTF_WARNING_ACCEPTED = 0x1,  // the data-loss warning was accepted; not shown again
        OPTF_HIDE_SAVED_MSG = 0x4,    // the settings-saved message is not shown again
    };
    enum { nPathChars = 260 };

    static const wchar_t* const pszImpExpPath;
    static const wchar_t* const pszGPOPath;
    static const wchar_t* const pszDlgMain;

    wchar_t szImpExpPath[nPathChars] = {};  // file last exported or imported
    wchar_t szGPOPath[nPathChars] = {};     // Group Policy Object edited; empty: this computer
    MyWindowPlacement wpDlgMain = {};       // all zero until first filled

    MyConfig();

    // Flag word 0 and both paths empty; wpDlgMain stays as it is.
    void Reset() override;
    // A path whose data exceeds 520 bytes loads empty; a "DlgMain" of more than 44 bytes
    // is ignored, a shorter one fills the start of wpDlgMain.
    int OnLoad(RegKey& key) override;
    // Empty paths delete their values; every write only when the value changes.
    int OnStore(RegKey& key) override;

    int IsGPO() const { return szGPOPath[0] != 0; }
    // Shows the hidden messages again: clears OPTF_WARNING_ACCEPTED and OPTF_HIDE_SAVED_MSG.
    void RestoreHiddenMsg() { Set(OPTF_WARNING_ACCEPTED | OPTF_HIDE_SAVED_MSG, 0); }
};
