// The entity table shared by the XML parser and writer, and numeric character references.
#include "foundation/XmlEntities.h"
#include <wchar.h>

namespace {

struct Entity {
    wchar_t c;
    const wchar_t* pszEntity;
    size_t nLen;
};

const Entity kEntities[] = {
    {L'"', L"&quot;", 6}, {L'\'', L"&apos;", 6}, {L'<', L"&lt;", 4}, {L'>', L"&gt;", 4}, {L'&', L"&amp;", 5},
};

// The code point of the numeric reference at p ("&#"), and its end after ";" in *ppEnd;
// false when it is malformed or names no allowed character.
bool ReadCharRef(const wchar_t* p, const wchar_t* pEnd, unsigned long& uCode, const wchar_t** ppEnd)
{
    p += 2;
    unsigned int nBase = 10;
    if (p < pEnd && (*p == L'x' || *p == L'X')) {
        nBase = 16;
        ++p;
    }
    unsigned long u = 0;
    int nDigits = 0;
    for (; p < pEnd && *p != L';'; ++p, ++nDigits) {
        int d = -1;
        if (*p >= L'0' && *p <= L'9')
            d = *p - L'0';
        else if (nBase == 16 && *p >= L'a' && *p <= L'f')
            d = *p - L'a' + 10;
        else if (nBase == 16 && *p >= L'A' && *p <= L'F')
            d = *p - L'A' + 10;
        if (d < 0)
            return false;
        u = u * nBase + static_cast<unsigned long>(d);
        if (u > 0x10FFFF)
            return false;
    }
    if (p >= pEnd || nDigits == 0)
        return false;
    bool bAllowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
                    (u >= 0x10000 && u <= 0x10FFFF);
    if (!bAllowed)
        return false;
    uCode = u;
    *ppEnd = p + 1;
    return true;
}

} // namespace

bool DecodeXmlEntities(const wchar_t* pBegin, const wchar_t* pEnd, std::wstring& strOut, const wchar_t** ppBad)
{
    std::wstring str;
    str.reserve(static_cast<size_t>(pEnd - pBegin));
    for (const wchar_t* p = pBegin; p < pEnd; ++p) {
        if (*p != L'&') {
            str += *p;
            continue;
        }
        if (pEnd - p >= 2 && p[1] == L'#') {
            unsigned long uCode = 0;
            const wchar_t* pAfter = nullptr;
            if (!ReadCharRef(p, pEnd, uCode, &pAfter)) {
                if (ppBad)
                    *ppBad = p;
                return false;
            }
            if (uCode >= 0x10000) {
                uCode -= 0x10000;
                str += static_cast<wchar_t>(0xD800 + (uCode >> 10));
                str += static_cast<wchar_t>(0xDC00 + (uCode & 0x3FF));
            } else {
                str += static_cast<wchar_t>(uCode);
            }
            p = pAfter - 1;
            continue;
        }
        const Entity* pFound = nullptr;
        for (const Entity& e : kEntities) {
            if (static_cast<size_t>(pEnd - p) >= e.nLen && _wcsnicmp(p, e.pszEntity, e.nLen) == 0) {
                pFound = &e;
                break;
            }
        }
        if (pFound) {
            str += pFound->c;
            p += pFound->nLen - 1;
            continue;
        }
        str += *p;
    }
    strOut.swap(str);
    return true;
}

size_t EncodeXmlEntities(const wchar_t* psz, wchar_t*& pszOut)
{
    size_t n = 0;
    for (; psz && *psz; ++psz) {
        const Entity* pFound = nullptr;
        for (const Entity& e : kEntities)
            if (*psz == e.c)
                pFound = &e;
        if (pFound) {
            if (pszOut) {
                wmemcpy(pszOut, pFound->pszEntity, pFound->nLen);
                pszOut += pFound->nLen;
            }
            n += pFound->nLen;
        } else {
            if (pszOut)
                *pszOut++ = *psz;
            ++n;
        }
    }
    return n;
}
