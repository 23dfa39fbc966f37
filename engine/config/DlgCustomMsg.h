// The editor of one warning text (template 103), and the main dialog's use of it.
#pragma once
#include "engine/config/CustomMsgText.h"
#include "toolkit/CSDlg.h"

class DlgCustomMsg : public CSDlg {
public:
    wchar_t szText[kCustomMsgChars] = {};
    int bReadOnly = 0;  // the text can be read, OK is disabled

    DlgCustomMsg() = default;
    ~DlgCustomMsg() override = default;

    int UpdateControls() override;
    int UpdateData() override;
};

// Edits pszOption (kCustomMsgChars characters) in template 103 owned by hOwner, starting
// from the option or pszDefault. With bReadOnly nothing can be stored. Returns 1 when the
// option was changed by OK (trimmed; the default stored as the empty text).
int EditCustomMsg(HWND hOwner, wchar_t* pszOption, const wchar_t* pszDefault, int bReadOnly);
