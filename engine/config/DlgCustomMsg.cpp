// Warning-text editor: template 103, read-only under policy, trimmed on OK.
#include "engine/config/DlgCustomMsg.h"
#include "engine/res/ConfigRes.h"
#include <wchar.h>

int DlgCustomMsg::UpdateControls()
{
    SetDlgItemTextW(IDC_CFG_CUSTOM_MSG_TEXT, szText);
    if (bReadOnly)
        EnableDlgItem(IDOK, 0);
    return 1;
}

int DlgCustomMsg::UpdateData()
{
    GetDlgItemTextW(IDC_CFG_CUSTOM_MSG_TEXT, szText, kCustomMsgChars);
    szText[kCustomMsgChars - 1] = 0;
    bDataStored = 1;
    return 1;
}

int EditCustomMsg(HWND hOwner, wchar_t* pszOption, const wchar_t* pszDefault, int bReadOnly)
{
    DlgCustomMsg dlg;
    GetCustomMsgStart(pszOption, pszDefault, dlg.szText);
    dlg.bReadOnly = bReadOnly;
    // A dialog that could not be created (-1) counts as not confirmed.
    if (dlg.Modal(-IDD_CFG_CUSTOM_MSG, nullptr, hOwner) != IDOK || bReadOnly)
        return 0;
    wchar_t szStore[kCustomMsgChars];
    GetCustomMsgToStore(dlg.szText, pszDefault, szStore);
    const int bChanged = wcscmp(szStore, pszOption) != 0;
    wcscpy(pszOption, szStore);
    return bChanged;
}
