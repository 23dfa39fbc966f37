// The entity table shared by the XML parser and writer.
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

} // namespace

std::wstring DecodeXmlEntities(const wchar_t* pBegin, const wchar_t* pEnd)
{
    std::wstring str;
    str.reserve(static_cast<size_t>(pEnd - pBegin));
    for (const wchar_t* p = pBegin; p < pEnd; ++p) {
        if (*p == L'&') {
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
        }
        str += *p;
    }
    return str;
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
