// Warning-text editor rules: default when empty, trimmed, default stored as empty.
#include "engine/config/CustomMsgText.h"
#include <wchar.h>

namespace {

bool IsTrimmed(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

void CopyCut(const wchar_t* pszFrom, size_t nChars, wchar_t* pszOut)
{
    if (nChars > kCustomMsgChars - 1)
        nChars = kCustomMsgChars - 1;
    wmemcpy(pszOut, pszFrom, nChars);
    pszOut[nChars] = 0;
}

} // namespace

void GetCustomMsgStart(const wchar_t* pszOption, const wchar_t* pszDefault, wchar_t* pszOut)
{
    const wchar_t* pszFrom = (pszOption && pszOption[0]) ? pszOption : (pszDefault ? pszDefault : L"");
    CopyCut(pszFrom, wcslen(pszFrom), pszOut);
}

void GetCustomMsgToStore(const wchar_t* pszEdited, const wchar_t* pszDefault, wchar_t* pszOut)
{
    const wchar_t* pszBegin = pszEdited ? pszEdited : L"";
    while (*pszBegin && IsTrimmed(*pszBegin))
        ++pszBegin;
    size_t n = wcslen(pszBegin);
    while (n && IsTrimmed(pszBegin[n - 1]))
        --n;
    const wchar_t* pszDef = pszDefault ? pszDefault : L"";
    if (wcslen(pszDef) == n && wcsncmp(pszBegin, pszDef, n) == 0)
        n = 0;
    CopyCut(pszBegin, n, pszOut);
}
