// The log-off warning: which route shows it and the text, a template with "%d" and "%%".
#include "engine/service/session/WarningText.h"
#include <wchar.h>

int FormatWarningText(const wchar_t* pszTemplate, long nMinutes, wchar_t* pszOut, int nOutChars)
{
    if (!pszOut || nOutChars <= 0)
        return 0;
    wchar_t szNumber[24];
    _snwprintf(szNumber, 24, L"%ld", nMinutes);
    szNumber[23] = 0;
    const int nNumber = static_cast<int>(wcslen(szNumber));

    int n = 0;
    const int nMax = nOutChars - 1;
    for (const wchar_t* p = pszTemplate ? pszTemplate : L""; *p && n < nMax; p++) {
        if (p[0] == L'%' && p[1] == L'd') {
            if (n + nNumber > nMax)
                break;
            wmemcpy(pszOut + n, szNumber, static_cast<size_t>(nNumber));
            n += nNumber;
            p++;
        } else if (p[0] == L'%' && p[1] == L'%') {
            pszOut[n++] = L'%';
            p++;
        } else {
            pszOut[n++] = *p;
        }
    }
    pszOut[n] = 0;
    return n;
}

int WarnThroughWarningProcess(int bLocked, int bFullScreen)
{
    return !bLocked && bFullScreen;
}

const wchar_t* PickWarningTemplate(int bLocked, const wchar_t* pszMessageText, const wchar_t* pszMessageTextIfLocked,
                                   int* pnStringId)
{
    const wchar_t* pszText = bLocked ? pszMessageTextIfLocked : pszMessageText;
    if (pnStringId)
        *pnStringId = bLocked ? IDS_WARNING_TEXT_LOCKED : IDS_WARNING_TEXT;
    return pszText && *pszText ? pszText : nullptr;
}
