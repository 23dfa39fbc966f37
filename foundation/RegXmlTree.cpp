// The registry document's elements: "KEY" and "DATA" with typed values.
#include "foundation/RegXmlTree.h"
#include <stdio.h>
#include <wchar.h>

namespace {

const wchar_t* const kTypeNames[] = {
    L"REG_SZ", L"REG_BINARY", L"REG_DWORD", L"INT8", L"UINT8", L"INT16", L"UINT16", L"INT32", L"UINT32", L"INT64", L"UINT64",
};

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
    if (nType < RXT_SZ || nType > RXT_UINT64)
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
        for (int i = 0; i < RXT_UINT64; ++i)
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
