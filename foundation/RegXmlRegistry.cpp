// Registry keys into registry documents and back.
#include "foundation/RegXmlTree.h"
#include <stdlib.h>
#include <wchar.h>

namespace {

// REG_SZ data read for a document: the text and its terminator.
const DWORD kMaxTextBytes = (kRegXmlMaxText + 1) * sizeof(wchar_t);
// A "REG_DWORD" value of this many characters or more is written as 0.
const int kMaxNumberChars = 20;

void AddValueItem(HKEY hKey, RegXmlTree& tree, const wchar_t* pszName)
{
    RegXmlTreeItem* pItem = tree.AddDataItem(pszName);
    DWORD dwType = REG_NONE;
    DWORD cb = 0;
    if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS || dwType == REG_NONE)
        return;
    if (dwType == REG_SZ) {
        wchar_t szText[kRegXmlMaxText + 2] = L"";
        DWORD cbRead = kMaxTextBytes;
        if (cb > kMaxTextBytes ||
            RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szText), &cbRead) != ERROR_SUCCESS ||
            dwType != REG_SZ)
            cbRead = 0;
        szText[cbRead / sizeof(wchar_t)] = 0;
        if (wcslen(szText) > static_cast<size_t>(kRegXmlMaxText))
            szText[0] = 0;
        pItem->PutValue(RXT_SZ, szText);
    } else if (dwType == REG_BINARY) {
        std::vector<BYTE> data(cb ? cb : 1);
        DWORD cbRead = cb;
        if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, data.data(), &cbRead) != ERROR_SUCCESS || cbRead > cb)
            cbRead = 0;
        pItem->PutBin(data.data(), cbRead, RXT_BINARY);
    } else {
        DWORD dwValue = 0;
        DWORD cbRead = sizeof(dwValue);
        if (cb > sizeof(dwValue) ||
            RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cbRead) != ERROR_SUCCESS)
            dwValue = 0;
        pItem->PutDWORD(dwValue);
    }
}

void WriteDataItem(RegKey& key, const RegXmlTreeItem& item)
{
    const wchar_t* pszName = item.GetAttribValue(L"Name");
    if (pszName && !*pszName)
        pszName = nullptr;
    int nType = item.GetType();
    if (nType == RXT_SZ) {
        wchar_t szText[kRegXmlMaxText + 1];
        if (!item.GetValue(szText, kRegXmlMaxText + 1))
            szText[0] = 0;
        key.PutStr(pszName, szText, 1);
    } else if (nType == RXT_BINARY) {
        DWORD cb = item.GetBinSize();
        std::vector<BYTE> data(cb ? cb : 1);
        item.GetBin(data.data(), cb);
        key.PutBin(pszName, data.data(), cb, REG_BINARY);
    } else {
        DWORD dwValue = 0;
        wchar_t szNumber[kMaxNumberChars];
        if (nType == RXT_DWORD && item.GetValue(szNumber, kMaxNumberChars))
            dwValue = static_cast<DWORD>(wcstoul(szNumber, nullptr, 10));
        key.PutDword(pszName, dwValue, 1);
    }
}

bool IsKeyItem(const XmlTreeItem* pItem)
{
    return pItem && wcscmp(pItem->GetName(), L"KEY") == 0;
}

bool IsValidName(const wchar_t* pszName)
{
    return !pszName || (wcslen(pszName) <= static_cast<size_t>(kRegXmlMaxName) && !wcschr(pszName, L'\\'));
}

} // namespace

int ReadRegKeyToTree(RegKey& key, RegXmlTree& tree)
{
    if (!key.hKey)
        return 1;
    wchar_t szName[kRegXmlMaxName + 1];
    for (key.dwEnumIndex = 0;; ++key.dwEnumIndex) {
        DWORD cch = kRegXmlMaxName + 1;
        if (RegEnumKeyExW(key.hKey, key.dwEnumIndex, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            !szName[0])
            break;
        HKEY hSub = RegKey::OpenKey(key.hKey, szName, 0);
        if (!hSub)
            continue;
        RegKey sub(hSub);
        ReadRegKeyToTree(sub, *tree.AddSubTreeItem(szName));
    }
    AddValueItem(key.hKey, tree, nullptr);
    for (DWORD dwIndex = 0;; ++dwIndex) {
        DWORD cch = kRegXmlMaxName + 1;
        LONG r = RegEnumValueW(key.hKey, dwIndex, szName, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA)
            continue;  // a name too long for a document
        if (r != ERROR_SUCCESS)
            break;
        if (!szName[0]) {
            if (dwIndex == 0)
                continue;
            break;
        }
        AddValueItem(key.hKey, tree, szName);
    }
    return 1;
}

int WriteRegSubKeyFromTree(RegKey& key, RegXmlTree& tree, CSTreeNode* pNode)
{
    if (!pNode)
        pNode = tree.GetHead();
    const XmlTreeItem* pItem = XmlTree::GetItem(pNode);
    const wchar_t* pszName = pItem ? pItem->GetAttribValue(L"Name") : nullptr;
    if (!IsKeyItem(pItem) || !pszName || !*pszName || !IsValidName(pszName)) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    HKEY hSub = RegKey::OpenKey(key.hKey, pszName, 1);
    if (!hSub)
        return 0;
    RegKey sub(hSub);
    RegXmlTree* pSubTree = RegXmlTree::GetRegSubTree(pNode);
    return pSubTree ? WriteRegKeyFromTree(sub, *pSubTree) : 1;
}

int WriteRegKeyFromTree(RegKey& key, RegXmlTree& tree)
{
    for (CSTreeNode* pNode = tree.GetHead(); pNode; pNode = pNode->pNext) {
        if (IsKeyItem(XmlTree::GetItem(pNode))) {
            if (!WriteRegSubKeyFromTree(key, tree, pNode))
                return 0;
        } else {
            WriteDataItem(key, *RegXmlTree::GetRegItem(pNode));
        }
    }
    return 1;
}

int IsRegXmlTreeWritable(const RegXmlTree& tree)
{
    for (const CSTreeNode* pNode = tree.GetHead(); pNode; pNode = pNode->pNext) {
        const XmlTreeItem* pItem = XmlTree::GetItem(pNode);
        if (!IsValidName(pItem->GetAttribValue(L"Name")))
            return 0;
        const RegXmlTree* pSub = RegXmlTree::GetRegSubTree(pNode);
        if (IsKeyItem(pItem) && pSub && !IsRegXmlTreeWritable(*pSub))
            return 0;
    }
    return 1;
}
