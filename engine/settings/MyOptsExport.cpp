// Settings files: the option set through the "Temp" subkey as a registry document.
#include "engine/settings/MyOpts.h"
#include "foundation/RegXmlTree.h"
#include <algorithm>
#include <stdio.h>
#include <string.h>
#include <vector>
#include <wchar.h>

namespace {

// A whole decimal number, blanks around it allowed, that fits an int.
bool ParseWholeNumber(const wchar_t* psz, int* pn)
{
    while (*psz == L' ' || *psz == L'\t')
        ++psz;
    const bool bNegative = *psz == L'-';
    if (*psz == L'-' || *psz == L'+')
        ++psz;
    if (*psz < L'0' || *psz > L'9')
        return false;
    long long n = 0;
    for (; *psz >= L'0' && *psz <= L'9'; ++psz) {
        n = n * 10 + (*psz - L'0');
        if (n > 0x80000000LL)
            return false;
    }
    while (*psz == L' ' || *psz == L'\t')
        ++psz;
    if (*psz)
        return false;
    n = bNegative ? -n : n;
    if (n > 0x7FFFFFFFLL)
        return false;
    *pn = static_cast<int>(n);
    return true;
}

// The first number setting of the key that is present but no number inside its range; its
// text (as imported) goes to pRefused. False when every present number is inside.
bool FindRefusedNumber(HKEY hKey, MyOpts::RefusedValue* pRefused)
{
    for (const SettingInfo* p = MyOpts::aSettings; p->pszName; ++p) {
        if (p->kind != SettingNumber)
            continue;
        wchar_t szData[64] = {};
        DWORD dwType = REG_NONE;
        DWORD cb = sizeof(szData) - sizeof(wchar_t);
        const LONG r = RegQueryValueExW(hKey, p->pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &cb);
        if (r == ERROR_FILE_NOT_FOUND || (r == ERROR_SUCCESS && dwType == REG_NONE))
            continue;
        int n = 0;
        bool bNumber = false;
        wchar_t szHeld[64] = L"";
        if (r == ERROR_SUCCESS && (dwType == REG_DWORD || dwType == REG_BINARY) && cb >= sizeof(DWORD)) {
            DWORD dw = 0;
            memcpy(&dw, szData, sizeof(dw));
            n = static_cast<int>(dw);
            bNumber = true;
            _snwprintf(szHeld, 63, L"%d", n);
        } else if (r == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ)) {
            szData[cb / sizeof(wchar_t)] = 0;
            bNumber = ParseWholeNumber(szData, &n);
            wcsncpy(szHeld, szData, 63);
        }
        szHeld[63] = 0;
        if (bNumber && MyOpts::CheckRange(p, n) == RangeInside)
            continue;
        if (pRefused) {
            pRefused->pInfo = p;
            wcscpy(pRefused->szHeld, szHeld);
        }
        return true;
    }
    return false;
}

// Rank of a top-level element: the lists, the default value, the settings in the order
// they are stored, then anything else. The registry enumerates a fresh key's values in
// this order on Windows; ranking keeps the file the same where it enumerates otherwise.
int TopRank(const XmlTreeItem* pItem)
{
    if (wcscmp(pItem->GetName(), L"KEY") == 0)
        return 0;
    const wchar_t* pszName = pItem->GetAttribValue(L"Name");
    if (!pszName || !*pszName)
        return 1;
    static const wchar_t* const kOrder[] = {
        MyOpts::pszNotConfigured, MyOpts::pszEnable, MyOpts::pszIdleTimeout, MyOpts::pszMsgTimeout,
        MyOpts::pszFullScreen, MyOpts::pszMonitorKB, MyOpts::pszMonitorMouse, MyOpts::pszMonitorCPU,
        MyOpts::pszPercentCPU, MyOpts::pszShutdown, MyOpts::pszShutdownTimeout, MyOpts::pszShutdownAction,
        MyOpts::pszMsgText, MyOpts::pszMsgTextLocked, L"Options",
    };
    for (size_t i = 0; i < sizeof(kOrder) / sizeof(kOrder[0]); ++i)
        if (_wcsicmp(pszName, kOrder[i]) == 0)
            return 2 + static_cast<int>(i);
    return 1000;
}

// Rank inside a list: the default value, then the entries by number.
int ListRank(const XmlTreeItem* pItem)
{
    const wchar_t* pszName = pItem->GetAttribValue(L"Name");
    if (!pszName || !*pszName)
        return 0;
    int n = 0;
    for (const wchar_t* p = pszName; *p; ++p) {
        if (*p < L'0' || *p > L'9' || n > 100000000)
            return 0x7FFFFFFF;
        n = n * 10 + (*p - L'0');
    }
    return n;
}

void SortLevel(XmlTree& tree, int (*pfnRank)(const XmlTreeItem*))
{
    std::vector<CSTreeNode*> nodes;
    while (CSTreeNode* pNode = tree.GetHead()) {
        tree.UnlinkNode(pNode);
        nodes.push_back(pNode);
    }
    std::stable_sort(nodes.begin(), nodes.end(), [pfnRank](const CSTreeNode* a, const CSTreeNode* b) {
        return pfnRank(XmlTree::GetItem(a)) < pfnRank(XmlTree::GetItem(b));
    });
    for (CSTreeNode* pNode : nodes)
        tree.AppendNode(pNode);
}

void SortSettingsDocument(RegXmlTree& tree)
{
    SortLevel(tree, TopRank);
    for (CSTreeNode* pNode = tree.GetHead(); pNode; pNode = pNode->pNext)
        if (XmlTree* pSub = XmlTree::GetChildTree(pNode))
            SortLevel(*pSub, ListRank);
}

} // namespace

int MyOpts::Export(HWND, const wchar_t* pszPath)
{
    bTemp = 1;
    DelTemp();
    StoreTemp();
    int nResult = 0;
    DWORD dwError = ERROR_PATH_NOT_FOUND;
    const wchar_t* pszRoot = GetRegKeyName();
    RegKey key;
    if (pszRoot && key.Open(pszRoot, pszRegTempKeyName, 0)) {
        RegXmlTree tree;
        ReadRegKeyToTree(key, tree);
        SortSettingsDocument(tree);
        nResult = ExportRegXmlTree(tree, pszPath);
        key.Close();
    }
    dwError = GetLastError();
    DelTemp();
    bTemp = 0;
    SetLastError(nResult ? ERROR_SUCCESS : dwError);
    return nResult;
}

int MyOpts::Import(HWND, const wchar_t* pszPath, RefusedValue* pRefused)
{
    bTemp = 1;
    DelTemp();
    int nResult = 0;
    const wchar_t* pszRoot = GetRegKeyName();
    RegKey key;
    DWORD dwError = ERROR_SUCCESS;
    if (pszRoot && key.Open(pszRoot, pszRegTempKeyName, 1)) {
        nResult = ImportRegKey(key.hKey, pszPath, pRefused ? &pRefused->parse : nullptr);
        dwError = GetLastError();
        if (nResult && FindRefusedNumber(key.hKey, pRefused)) {
            nResult = 0;
            dwError = ERROR_INVALID_DATA;
        }
        key.Close();
    } else {
        dwError = GetLastError();
    }
    if (nResult)
        LoadTemp();
    DelTemp();
    bTemp = 0;
    SetLastError(nResult ? ERROR_SUCCESS : dwError);
    return nResult;
}
