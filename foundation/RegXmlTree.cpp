// The registry document's elements: "KEY" and "DATA" with typed values.
#include "foundation/RegXmlTree.h"
#include <stdio.h>
#include <wchar.h>

namespace {

const wchar_t* const kTypeNames[] = {
    L"REG_SZ", L"REG_BINARY", L"REG_DWORD", L"INT8",  L"UINT8",    L"INT16",
    L"UINT16", L"INT32",      L"UINT32",    L"INT64", L"UINT64", L"REG_QWORD",
};

// The range of a numeric type; signed types reach down to minus qwMinMagnitude.
struct NumberRange {
    int nType;
    bool bSigned;
    unsigned long long qwMinMagnitude;  // of the lowest value, for signed types
    unsigned long long qwMax;
};

const NumberRange kRanges[] = {
    {RXT_DWORD, false, 0, 0xFFFFFFFFull},
    {RXT_INT8, true, 0x80ull, 0x7Full},
    {RXT_UINT8, false, 0, 0xFFull},
    {RXT_INT16, true, 0x8000ull, 0x7FFFull},
    {RXT_UINT16, false, 0, 0xFFFFull},
    {RXT_INT32, true, 0x80000000ull, 0x7FFFFFFFull},
    {RXT_UINT32, false, 0, 0xFFFFFFFFull},
    {RXT_INT64, true, 0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull},
    {RXT_UINT64, false, 0, 0xFFFFFFFFFFFFFFFFull},
    {RXT_QWORD, false, 0, 0xFFFFFFFFFFFFFFFFull},
};

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

int DigitOf(wchar_t c, unsigned int nBase)
{
    int d = -1;
    if (c >= L'0' && c <= L'9')
        d = c - L'0';
    else if (c >= L'A' && c <= L'F')
        d = c - L'A' + 10;
    else if (c >= L'a' && c <= L'f')
        d = c - L'a' + 10;
    return d >= 0 && static_cast<unsigned int>(d) < nBase ? d : -1;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

} // namespace

const wchar_t* RegXmlTreeItem::GetTypeName(int nType)
{
    if (nType < RXT_SZ || nType > RXT_QWORD)
        nType = RXT_DWORD;
    return kTypeNames[nType - 1];
}

void RegXmlTreeItem::PutValue(int nType, const wchar_t* pszText)
{
    SetAttrib(L"Type", GetTypeName(nType));
    SetAttrib(L"Value", pszText);
}

void RegXmlTreeItem::PutDWORD(DWORD dwValue)
{
    wchar_t sz[16];
    _snwprintf(sz, 16, L"%lu", static_cast<unsigned long>(dwValue));
    sz[15] = 0;
    PutValue(RXT_DWORD, sz);
}

void RegXmlTreeItem::PutBin(const void* pData, DWORD cbData, int nType)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring str;
    str.reserve(static_cast<size_t>(cbData) * 2);
    const unsigned char* pb = static_cast<const unsigned char*>(pData);
    for (DWORD i = 0; i < cbData; ++i) {
        str += kHex[pb[i] >> 4];
        str += kHex[pb[i] & 15];
    }
    PutValue(nType, str.c_str());
}

int RegXmlTreeItem::GetType() const
{
    const wchar_t* pszType = GetAttribValue(L"Type");
    if (pszType)
        for (int i = 0; i < RXT_QWORD; ++i)
            if (wcscmp(pszType, kTypeNames[i]) == 0)
                return i + 1;
    return RXT_DWORD;
}

int RegXmlTreeItem::GetValue(wchar_t* pszBuf, int nCapacity) const
{
    const XmlAttrib* pAttr = FindAttrib(L"Value");
    size_t n = pAttr ? pAttr->GetValueLength() : 0;
    if (!pszBuf || nCapacity <= 0 || n >= static_cast<size_t>(nCapacity))
        return 0;
    if (pAttr)
        wmemcpy(pszBuf, pAttr->GetAttribValue(), n + 1);
    else
        pszBuf[0] = 0;
    return 1;
}

DWORD RegXmlTreeItem::GetBinSize() const
{
    const XmlAttrib* pAttr = FindAttrib(L"Value");
    return pAttr ? static_cast<DWORD>(pAttr->GetValueLength() / 2) : 0;
}

void RegXmlTreeItem::GetBin(void* pBuf, DWORD cbBuf) const
{
    const XmlAttrib* pAttr = FindAttrib(L"Value");
    if (!pAttr || !pBuf)
        return;
    const wchar_t* psz = pAttr->GetAttribValue();
    DWORD cb = GetBinSize();
    if (cb > cbBuf)
        cb = cbBuf;
    unsigned char* pb = static_cast<unsigned char*>(pBuf);
    for (DWORD i = 0; i < cb; ++i)
        pb[i] = static_cast<unsigned char>(HexDigit(psz[2 * i]) * 16 + HexDigit(psz[2 * i + 1]));
}

CSTree* RegXmlTree::CreateTree(CSTreeNode* pParentNode)
{
    return new RegXmlTree(pParentNode);
}

XmlTreeItem* RegXmlTree::CreateTreeItem(const wchar_t* pszName, const wchar_t* pszBody)
{
    return new RegXmlTreeItem(pszName, pszBody);
}

RegXmlTree* RegXmlTree::AddSubTreeItem(const wchar_t* pszSubKey)
{
    XmlTreeItem* pItem = AddItem(L"KEY", nullptr);
    pItem->AddAttrib(L"Name", pszSubKey);
    return static_cast<RegXmlTree*>(AddSubTree(pItem));
}

RegXmlTreeItem* RegXmlTree::AddDataItem(const wchar_t* pszValueName)
{
    XmlTreeItem* pItem = AddItem(L"DATA", nullptr);
    pItem->AddAttrib(L"Name", pszValueName ? pszValueName : L"");
    return static_cast<RegXmlTreeItem*>(pItem);
}

DWORD RegXmlNumberType(int nType)
{
    return nType == RXT_INT64 || nType == RXT_UINT64 || nType == RXT_QWORD ? REG_QWORD : REG_DWORD;
}

int ParseRegXmlNumber(const wchar_t* pszText, int nType, unsigned long long& qwData)
{
    const NumberRange* pRange = nullptr;
    for (const NumberRange& r : kRanges)
        if (r.nType == nType)
            pRange = &r;
    if (!pRange || !pszText)
        return 0;
    const wchar_t* p = pszText;
    while (IsBlank(*p))
        ++p;
    bool bNegative = false;
    if (*p == L'+' || *p == L'-')
        bNegative = *p++ == L'-';
    unsigned int nBase = 10;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && DigitOf(p[2], 16) >= 0) {
        nBase = 16;
        p += 2;
    }
    if (DigitOf(*p, nBase) < 0)
        return 0;
    unsigned long long qw = 0;
    for (int d; (d = DigitOf(*p, nBase)) >= 0; ++p) {
        if (qw > (0xFFFFFFFFFFFFFFFFull - static_cast<unsigned>(d)) / nBase)
            return 0;
        qw = qw * nBase + static_cast<unsigned>(d);
    }
    while (IsBlank(*p))
        ++p;
    if (*p)
        return 0;
    if (bNegative && qw != 0) {
        if (!pRange->bSigned || qw > pRange->qwMinMagnitude)
            return 0;
        qw = 0 - qw;
    } else if (qw > pRange->qwMax) {
        return 0;
    }
    if (RegXmlNumberType(nType) == REG_DWORD)
        qw &= 0xFFFFFFFFull;
    qwData = qw;
    return 1;
}
