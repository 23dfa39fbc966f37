// Registry keys into registry documents and back.
#include "foundation/RegXmlTree.h"
#include "foundation/XmlTreeRes.h"
#include <wchar.h>

namespace {

// REG_SZ data read for a document: the text and its terminator.
const DWORD kMaxTextBytes = (kRegXmlMaxText + 1) * sizeof(wchar_t);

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

bool IsKeyItem(const XmlTreeItem* pItem)
{
    return pItem && wcscmp(pItem->GetName(), L"KEY") == 0;
}

bool IsValidName(const wchar_t* pszName)
{
    return !pszName || (wcslen(pszName) <= static_cast<size_t>(kRegXmlMaxName) && !wcschr(pszName, L'\\'));
}

void Fault(XmlParseError* pError, int nStringId, const XmlTreeItem& item, const wchar_t* pszName)
{
    SetLastError(ERROR_INVALID_DATA);
    if (!pError)
        return;
    *pError = XmlParseError();
    pError->nStringId = nStringId;
    pError->nLine = item.nLine;
    if (pszName)
        wcsncpy(pError->szName, pszName, 255);
    pError->szName[255] = 0;
}

template <class T>
T* FindByName(std::vector<T>& list, const std::wstring& strName)
{
    for (T& t : list)
        if (_wcsicmp(t.strName.c_str(), strName.c_str()) == 0)
            return &t;
    return nullptr;
}

// The value one "DATA" element stands for.
int BuildValue(const RegXmlTreeItem& item, RegImage::Value& value, XmlParseError* pError)
{
    int nType = item.GetType();
    const XmlAttrib* pValue = item.FindAttrib(L"Value");
    if (nType == RXT_SZ) {
        std::wstring strText;
        if (pValue && pValue->GetValueLength() <= static_cast<size_t>(kRegXmlMaxText))
            strText = pValue->GetAttribValue();
        value.dwType = REG_SZ;
        const BYTE* pb = reinterpret_cast<const BYTE*>(strText.c_str());
        value.data.assign(pb, pb + (strText.size() + 1) * sizeof(wchar_t));
    } else if (nType == RXT_BINARY) {
        value.dwType = REG_BINARY;
        value.data.assign(item.GetBinSize(), 0);
        if (!value.data.empty())
            item.GetBin(value.data.data(), static_cast<DWORD>(value.data.size()));
    } else {
        unsigned long long qw = 0;
        if (pValue && !ParseRegXmlNumber(pValue->GetAttribValue(), nType, qw)) {
            Fault(pError, IDS_XML_BAD_NUMBER, item, value.strName.c_str());
            return 0;
        }
        value.dwType = RegXmlNumberType(nType);
        size_t cb = value.dwType == REG_QWORD ? 8 : 4;
        value.data.resize(cb);
        for (size_t i = 0; i < cb; ++i)
            value.data[i] = static_cast<BYTE>(qw >> (8 * i));
    }
    return 1;
}

int BuildLevel(const RegXmlTree& tree, RegImage& image, XmlParseError* pError);

int BuildItem(const CSTreeNode* pNode, RegImage& image, XmlParseError* pError)
{
    const RegXmlTreeItem& item = *RegXmlTree::GetRegItem(pNode);
    const wchar_t* pszName = item.GetAttribValue(L"Name");
    if (IsKeyItem(&item)) {
        if (!pszName || !*pszName) {
            Fault(pError, IDS_XML_KEY_WITHOUT_NAME, item, nullptr);
            return 0;
        }
        if (!IsValidName(pszName)) {
            Fault(pError, IDS_XML_BAD_NAME, item, pszName);
            return 0;
        }
        RegImage::SubKey* pSub = FindByName(image.subKeys, pszName);
        if (!pSub) {
            image.subKeys.push_back(RegImage::SubKey{pszName, RegImage()});
            pSub = &image.subKeys.back();
        }
        const RegXmlTree* pChild = RegXmlTree::GetRegSubTree(pNode);
        return !pChild || BuildLevel(*pChild, pSub->image, pError);
    }
    if (!IsValidName(pszName)) {
        Fault(pError, IDS_XML_BAD_NAME, item, pszName);
        return 0;
    }
    RegImage::Value value = {pszName ? pszName : L"", REG_NONE, {}};
    if (!BuildValue(item, value, pError))
        return 0;
    if (RegImage::Value* pOld = FindByName(image.values, value.strName)) {
        pOld->dwType = value.dwType;
        pOld->data.swap(value.data);
    } else {
        image.values.push_back(value);
    }
    return 1;
}

int BuildLevel(const RegXmlTree& tree, RegImage& image, XmlParseError* pError)
{
    for (const CSTreeNode* pNode = tree.GetHead(); pNode; pNode = pNode->pNext)
        if (!BuildItem(pNode, image, pError))
            return 0;
    return 1;
}

void CloseKeepingError(HKEY hKey)
{
    DWORD dwError = GetLastError();
    RegCloseKey(hKey);
    SetLastError(dwError);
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


int BuildRegImage(const RegXmlTree& tree, RegImage& image, XmlParseError* pError)
{
    image = RegImage();
    return BuildLevel(tree, image, pError);
}

int ReadRegImage(HKEY hKey, RegImage& image)
{
    image = RegImage();
    DWORD cSubKeys = 0, cchMaxSubKey = 0, cValues = 0, cchMaxValue = 0, cbMaxData = 0;
    LONG r = RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &cSubKeys, &cchMaxSubKey, nullptr, &cValues, &cchMaxValue,
                              &cbMaxData, nullptr, nullptr);
    if (r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return 0;
    }
    std::vector<wchar_t> name(static_cast<size_t>(cchMaxValue > cchMaxSubKey ? cchMaxValue : cchMaxSubKey) + 2);
    std::vector<BYTE> data(static_cast<size_t>(cbMaxData) + 2);
    for (DWORD i = 0;; ++i) {
        DWORD cch = static_cast<DWORD>(name.size());
        DWORD cb = static_cast<DWORD>(data.size());
        DWORD dwType = REG_NONE;
        r = RegEnumValueW(hKey, i, name.data(), &cch, nullptr, &dwType, data.data(), &cb);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS) {
            SetLastError(static_cast<DWORD>(r));
            return 0;
        }
        image.values.push_back(RegImage::Value{std::wstring(name.data(), cch), dwType, std::vector<BYTE>(data.begin(), data.begin() + cb)});
    }
    for (DWORD i = 0;; ++i) {
        DWORD cch = static_cast<DWORD>(name.size());
        r = RegEnumKeyExW(hKey, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS) {
            SetLastError(static_cast<DWORD>(r));
            return 0;
        }
        image.subKeys.push_back(RegImage::SubKey{std::wstring(name.data(), cch), RegImage()});
        HKEY hSub = RegKey::OpenKey(hKey, image.subKeys.back().strName.c_str(), 0);
        if (!hSub)
            return 0;
        int bOk = ReadRegImage(hSub, image.subKeys.back().image);
        CloseKeepingError(hSub);
        if (!bOk)
            return 0;
    }
    return 1;
}

int RegWriteOps::Empty(HKEY hKey)
{
    // The handle stays the caller's.
    RegKey key(hKey);
    int nResult = key.DelAll();
    key.hKey = nullptr;
    return nResult;
}

HKEY RegWriteOps::CreateSubKey(HKEY hParent, const wchar_t* pszName)
{
    return RegKey::OpenKey(hParent, pszName, 1);
}

int RegWriteOps::SetValue(HKEY hKey, const wchar_t* pszName, DWORD dwType, const BYTE* pData, DWORD cbData)
{
    LONG r = RegSetValueExW(hKey, pszName, 0, dwType, pData, cbData);
    if (r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return 0;
    }
    return 1;
}

int WriteRegImage(RegWriteOps& ops, HKEY hKey, const RegImage& image)
{
    for (const RegImage::Value& v : image.values) {
        static const BYTE kNone = 0;
        if (!ops.SetValue(hKey, v.strName.c_str(), v.dwType, v.data.empty() ? &kNone : v.data.data(),
                          static_cast<DWORD>(v.data.size())))
            return 0;
    }
    for (const RegImage::SubKey& sub : image.subKeys) {
        HKEY hSub = ops.CreateSubKey(hKey, sub.strName.c_str());
        if (!hSub)
            return 0;
        int bOk = WriteRegImage(ops, hSub, sub.image);
        CloseKeepingError(hSub);
        if (!bOk)
            return 0;
    }
    return 1;
}

int ReplaceRegKeyContent(HKEY hKey, const RegImage& image, RegWriteOps& ops)
{
    RegImage old;
    if (!ReadRegImage(hKey, old))
        return 0;
    if (ops.Empty(hKey) && WriteRegImage(ops, hKey, image))
        return 1;
    DWORD dwError = GetLastError();
    ops.Empty(hKey);
    WriteRegImage(ops, hKey, old);
    SetLastError(dwError ? dwError : ERROR_WRITE_FAULT);
    return 0;
}

int WriteRegSubKeyFromTree(RegKey& key, RegXmlTree& tree, CSTreeNode* pNode)
{
    if (!pNode)
        pNode = tree.GetHead();
    if (!pNode || !IsKeyItem(XmlTree::GetItem(pNode))) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    RegImage image;
    if (!BuildItem(pNode, image, nullptr))
        return 0;
    RegWriteOps ops;
    return WriteRegImage(ops, key.hKey, image);
}

int WriteRegKeyFromTree(RegKey& key, RegXmlTree& tree)
{
    RegImage image;
    if (!BuildRegImage(tree, image, nullptr))
        return 0;
    RegWriteOps ops;
    return WriteRegImage(ops, key.hKey, image);
}
