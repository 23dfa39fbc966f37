// Command-line switch helpers.
#include "foundation/CmdLine.h"
#include <windows.h>
#include <wctype.h>

namespace {

int StartsWithNoCase(const wchar_t* psz, const wchar_t* pszPrefix)
{
    size_t n = wcslen(pszPrefix);
    return n == 0 || _wcsnicmp(psz, pszPrefix, n) == 0;
}

int IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// Value of a decimal digit of any script, or -1.
int DigitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    WORD wType = 0;
    if (ch < 0x80 || !GetStringTypeW(CT_CTYPE1, &ch, 1, &wType) || !(wType & C1_DIGIT))
        return -1;
    wchar_t szFolded[4] = {};
    if (FoldStringW(MAP_FOLDDIGITS, &ch, 1, szFolded, 4) == 1 && szFolded[0] >= L'0' && szFolded[0] <= L'9')
        return szFolded[0] - L'0';
    return -1;
}

} // namespace

int IsCmdLineSwitchPrefix(const wchar_t* pszArg, const wchar_t* pszSwitch)
{
    if (!pszArg || !pszSwitch || (pszArg[0] != L'/' && pszArg[0] != L'-'))
        return 0;
    const wchar_t* pszRest = pszArg + 1;
    if (StartsWithNoCase(pszRest, pszSwitch))
        return 1;
    return pszSwitch[0] != 0 && StartsWithNoCase(pszRest, pszSwitch + 1);
}

int GetCmdLineSwitchData(const wchar_t* pszSrc, wchar_t* pszDst, int nDst, const wchar_t** ppszRest)
{
    if (ppszRest)
        *ppszRest = nullptr;
    if (pszDst && nDst > 0)
        pszDst[0] = 0;
    if (!pszSrc)
        return 0;
    const wchar_t* pszSep = pszSrc;
    while (*pszSep && *pszSep != L':' && *pszSep != L'=')
        ++pszSep;
    if (!*pszSep)
        return 0;

    const wchar_t* pszBegin = pszSep + 1;
    const wchar_t* pszEnd = pszBegin;
    if (*pszEnd == L'"') {
        ++pszEnd;
        while (*pszEnd && *pszEnd != L'"')
            ++pszEnd;
        if (*pszEnd == L'"')
            ++pszEnd;
    } else {
        while (*pszEnd && *pszEnd != L' ')
            ++pszEnd;
    }
    if (pszDst && nDst > 0) {
        size_t nCopy = static_cast<size_t>(pszEnd - pszBegin);
        if (nCopy > static_cast<size_t>(nDst - 1))
            nCopy = static_cast<size_t>(nDst - 1);
        wmemcpy(pszDst, pszBegin, nCopy);
        pszDst[nCopy] = 0;
    }
    if (ppszRest) {
        while (IsBlank(*pszEnd))
            ++pszEnd;
        *ppszRest = *pszEnd ? pszEnd : nullptr;
    }
    return 1;
}

int IsCmdLinePrefix(const wchar_t* pszArg, const wchar_t* pszName)
{
    if (!pszArg || !pszName)
        return 0;
    size_t n = wcslen(pszName);
    if (_wcsnicmp(pszArg, pszName, n) != 0)
        return 0;
    return pszArg[n] == L':' || pszArg[n] == L'=';
}

int IsCmdLineOption(const wchar_t* pszArg, const wchar_t* pszName)
{
    if (!pszArg || !*pszArg || !pszName)
        return 0;
    if (_wcsicmp(pszArg, pszName) == 0)
        return 1;
    if (pszArg[0] == L'/' || pszArg[0] == L'-')
        return _wcsicmp(pszArg + 1, pszName) == 0;
    return 0;
}

long CmdLineValueToLong(const wchar_t* pszValue)
{
    if (!pszValue)
        return 0;
    const wchar_t* p = pszValue;
    while (iswspace(*p))
        ++p;
    int bNegative = 0;
    if (*p == L'+' || *p == L'-') {
        bNegative = *p == L'-';
        ++p;
    }
    long long nValue = 0;
    int bClamped = 0;
    for (int nDigit; (nDigit = DigitValue(*p)) >= 0; ++p) {
        if (!bClamped) {
            nValue = nValue * 10 + nDigit;
            if (nValue > 2147483648LL)
                bClamped = 1;
        }
    }
    if (bNegative)
        return (bClamped || nValue >= 2147483648LL) ? (-2147483647L - 1) : -static_cast<long>(nValue);
    return (bClamped || nValue > 2147483647LL) ? 2147483647L : static_cast<long>(nValue);
}
