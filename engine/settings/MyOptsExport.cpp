// Settings files: the option set through the "Temp" subkey as a registry document.
#include "engine/settings/MyOpts.h"
#include "foundation/RegXmlTree.h"
#include <algorithm>
#include <vector>
#include <wchar.h>

namespace {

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

int MyOpts::Import(HWND, const wchar_t* pszPath)
{
    bTemp = 1;
    DelTemp();
    int nResult = 0;
    const wchar_t* pszRoot = GetRegKeyName();
    RegKey key;
    if (pszRoot && key.Open(pszRoot, pszRegTempKeyName, 1)) {
        nResult = ImportRegKey(key.hKey, pszPath);
        key.Close();
    }
    DWORD dwError = GetLastError();
    if (nResult)
        LoadTemp();
    DelTemp();
    bTemp = 0;
    SetLastError(nResult ? ERROR_SUCCESS : dwError);
    return nResult;
}
