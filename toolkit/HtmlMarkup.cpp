// Mini-HTML markup: tag names, case-insensitive matching, tag stripping and escaping.
#include "toolkit/HtmlMarkup.h"
#include <wchar.h>

const wchar_t HtmlMarkup::pszBra_B[] = L"<B>";
const wchar_t HtmlMarkup::pszKet_B[] = L"</B>";
const wchar_t HtmlMarkup::pszBra_I[] = L"<I>";
const wchar_t HtmlMarkup::pszKet_I[] = L"</I>";
const wchar_t HtmlMarkup::pszBra_U[] = L"<U>";
const wchar_t HtmlMarkup::pszKet_U[] = L"</U>";
const wchar_t HtmlMarkup::pszBra_H[] = L"<H>";
const wchar_t HtmlMarkup::pszKet_H[] = L"</H>";
const wchar_t HtmlMarkup::pszBra_BIG[] = L"<BIG>";
const wchar_t HtmlMarkup::pszKet_BIG[] = L"</BIG>";
const wchar_t HtmlMarkup::pszBra_SMALL[] = L"<SMALL>";
const wchar_t HtmlMarkup::pszKet_SMALL[] = L"</SMALL>";
const wchar_t HtmlMarkup::pszBra_A[] = L"<A>";
const wchar_t HtmlMarkup::pszKet_A[] = L"</A>";
const wchar_t HtmlMarkup::pszBra_A1[] = L"<A1>";
const wchar_t HtmlMarkup::pszKet_A1[] = L"</A1>";
const wchar_t HtmlMarkup::pszBra_A2[] = L"<A2>";
const wchar_t HtmlMarkup::pszKet_A2[] = L"</A2>";
const wchar_t HtmlMarkup::pszBra_A3[] = L"<A3>";
const wchar_t HtmlMarkup::pszKet_A3[] = L"</A3>";
const wchar_t HtmlMarkup::pszBra_A4[] = L"<A4>";
const wchar_t HtmlMarkup::pszKet_A4[] = L"</A4>";
const wchar_t HtmlMarkup::pszBra_A5[] = L"<A5>";
const wchar_t HtmlMarkup::pszKet_A5[] = L"</A5>";
const wchar_t HtmlMarkup::pszBra_A6[] = L"<A6>";
const wchar_t HtmlMarkup::pszKet_A6[] = L"</A6>";
const wchar_t HtmlMarkup::pszBra_A7[] = L"<A7>";
const wchar_t HtmlMarkup::pszKet_A7[] = L"</A7>";
const wchar_t HtmlMarkup::pszBra_A8[] = L"<A8>";
const wchar_t HtmlMarkup::pszKet_A8[] = L"</A8>";
const wchar_t HtmlMarkup::pszBra_A9[] = L"<A9>";
const wchar_t HtmlMarkup::pszKet_A9[] = L"</A9>";
const wchar_t HtmlMarkup::pszBra_AA[] = L"<AA>";
const wchar_t HtmlMarkup::pszKet_AA[] = L"</AA>";
const wchar_t HtmlMarkup::pszBra_CT[] = L"<CT>";
const wchar_t HtmlMarkup::pszKet_CT[] = L"</CT>";
const wchar_t HtmlMarkup::pszBra_D[] = L"<D>";
const wchar_t HtmlMarkup::pszKet_D[] = L"</D>";
const wchar_t HtmlMarkup::pszBra_RED[] = L"<RED>";
const wchar_t HtmlMarkup::pszKet_RED[] = L"</RED>";
const wchar_t HtmlMarkup::pszBra_LTRED[] = L"<LTRED>";
const wchar_t HtmlMarkup::pszKet_LTRED[] = L"</LTRED>";
const wchar_t HtmlMarkup::pszBra_DKRED[] = L"<DKRED>";
const wchar_t HtmlMarkup::pszKet_DKRED[] = L"</DKRED>";
const wchar_t HtmlMarkup::pszBra_GREEN[] = L"<GREEN>";
const wchar_t HtmlMarkup::pszKet_GREEN[] = L"</GREEN>";
const wchar_t HtmlMarkup::pszBra_LTGREEN[] = L"<LTGREEN>";
const wchar_t HtmlMarkup::pszKet_LTGREEN[] = L"</LTGREEN>";
const wchar_t HtmlMarkup::pszBra_DKGREEN[] = L"<DKGREEN>";
const wchar_t HtmlMarkup::pszKet_DKGREEN[] = L"</DKGREEN>";
const wchar_t HtmlMarkup::pszBra_BLUE[] = L"<BLUE>";
const wchar_t HtmlMarkup::pszKet_BLUE[] = L"</BLUE>";
const wchar_t HtmlMarkup::pszBra_LTBLUE[] = L"<LTBLUE>";
const wchar_t HtmlMarkup::pszKet_LTBLUE[] = L"</LTBLUE>";
const wchar_t HtmlMarkup::pszBra_DKBLUE[] = L"<DKBLUE>";
const wchar_t HtmlMarkup::pszKet_DKBLUE[] = L"</DKBLUE>";
const wchar_t HtmlMarkup::pszBra_GREY[] = L"<GREY>";
const wchar_t HtmlMarkup::pszKet_GREY[] = L"</GREY>";
const wchar_t HtmlMarkup::pszBra_LTGREY[] = L"<LTGREY>";
const wchar_t HtmlMarkup::pszKet_LTGREY[] = L"</LTGREY>";
const wchar_t HtmlMarkup::pszBra_DKGREY[] = L"<DKGREY>";
const wchar_t HtmlMarkup::pszKet_DKGREY[] = L"</DKGREY>";
const wchar_t HtmlMarkup::pszBra_CENTER[] = L"<CENTER>";
const wchar_t HtmlMarkup::pszKet_CENTER[] = L"</CENTER>";
const wchar_t HtmlMarkup::pszBra_NOBR[] = L"<NOBR>";
const wchar_t HtmlMarkup::pszKet_NOBR[] = L"</NOBR>";
const wchar_t HtmlMarkup::pszBra_T[] = L"<T>";
const wchar_t HtmlMarkup::pszKet_T[] = L"</T>";
const wchar_t HtmlMarkup::pszBR[] = L"<BR>";
const wchar_t HtmlMarkup::pszBRHALF[] = L"<BRHALF>";
const wchar_t HtmlMarkup::pszAMP[] = L"&amp;";
const wchar_t HtmlMarkup::pszLT[] = L"&lt;";
const wchar_t HtmlMarkup::pszGT[] = L"&gt;";
const wchar_t HtmlMarkup::pszNBSP[] = L"&nbsp;";

namespace {

// ASCII-only folding: every tag and entity name is ASCII, and text around them must not be
// folded by the user's locale.
wchar_t Fold(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

}  // namespace

int HtmlMarkup::IsNextItem(const wchar_t** ppsz, const wchar_t* pszItem)
{
    const wchar_t* p = *ppsz;
    for (const wchar_t* q = pszItem; *q; ++p, ++q) {
        if (!*p || Fold(*p) != Fold(*q))
            return 0;
    }
    *ppsz = p;
    return 1;
}

int HtmlMarkup::IsNextItem(const wchar_t** ppsz, const wchar_t* pEnd, const wchar_t* pszItem)
{
    const wchar_t* p = *ppsz;
    for (const wchar_t* q = pszItem; *q; ++p, ++q) {
        if (p >= pEnd || Fold(*p) != Fold(*q))
            return 0;
    }
    *ppsz = p;
    return 1;
}

const wchar_t* HtmlMarkup::FindNextItem(const wchar_t* pszText, const wchar_t* pszItem)
{
    for (const wchar_t* p = pszText; *p; ++p) {
        const wchar_t* q = p;
        if (IsNextItem(&q, pszItem))
            return p;
    }
    return nullptr;
}

const wchar_t* HtmlMarkup::FindNextItem(const wchar_t* pFirst, const wchar_t* pEnd, const wchar_t* pszItem)
{
    for (const wchar_t* p = pFirst; p < pEnd; ++p) {
        const wchar_t* q = p;
        if (IsNextItem(&q, pEnd, pszItem))
            return p;
    }
    return nullptr;
}

int HtmlMarkup::GetHTMLTextStripTags(const wchar_t* pszText, wchar_t* pszOut)
{
    int n = 0;
    const wchar_t* p = pszText ? pszText : L"";
    while (*p) {
        if (*p != L'<') {
            if (pszOut)
                pszOut[n] = *p;
            ++n;
            ++p;
            continue;
        }
        if (IsNextItem(&p, pszBR)) {
            if (pszOut) {
                pszOut[n] = L'\r';
                pszOut[n + 1] = L'\n';
            }
            n += 2;
            continue;
        }
        while (*p && *p != L'>')
            ++p;
        if (*p)
            ++p;
    }
    if (pszOut)
        pszOut[n] = 0;
    return n + 1;
}

int HtmlEscape(const wchar_t* pszText, wchar_t* pszOut, size_t nOut)
{
    size_t nNeed = 0;
    size_t nWritten = 0;
    int bFull = !pszOut || nOut == 0;
    for (const wchar_t* p = pszText ? pszText : L""; *p; ++p) {
        const wchar_t* pszPiece = nullptr;
        wchar_t sz[2] = {*p, 0};
        switch (*p) {
        case L'&': pszPiece = HtmlMarkup::pszAMP; break;
        case L'<': pszPiece = HtmlMarkup::pszLT; break;
        case L'>': pszPiece = HtmlMarkup::pszGT; break;
        default: pszPiece = sz; break;
        }
        size_t nPiece = wcslen(pszPiece);
        nNeed += nPiece;
        if (!bFull && nWritten + nPiece < nOut) {
            wmemcpy(pszOut + nWritten, pszPiece, nPiece);
            nWritten += nPiece;
        } else {
            bFull = 1;
        }
    }
    if (pszOut && nOut)
        pszOut[nWritten] = 0;
    return static_cast<int>(nNeed + 1);
}
