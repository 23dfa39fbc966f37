// The XML tree: levels of nodes, elements and their attributes.
#include "foundation/XmlTree.h"
#include <stdio.h>
#include <wchar.h>

CSTree::CSTree(CSTreeNode* pParentNode) : pParent(pParentNode) {}

CSTree::~CSTree()
{
    RemoveAll();
}

CSTreeNode* CSTree::CreateNode()
{
    return new CSTreeNode;
}

void CSTree::DeleteNode(CSTreeNode* pNode)
{
    if (!pNode)
        return;
    if (pNode->pChild)
        DeleteTree(pNode->pChild);
    pNode->pChild = nullptr;
    OnRemoveItem(pNode->pItem);
    pNode->pItem = nullptr;
    delete pNode;
}

CSTree* CSTree::CreateTree(CSTreeNode* pParentNode)
{
    return new CSTree(pParentNode);
}

void CSTree::DeleteTree(CSTree* pTree)
{
    delete pTree;
}

void CSTree::OnRemoveItem(CSTreeItem* pItem)
{
    delete pItem;
}

CSTree* CSTree::AddChild(CSTreeNode* pNode)
{
    if (!pNode)
        return nullptr;
    RemoveChild(pNode);
    pNode->pChild = CreateTree(pNode);
    return pNode->pChild;
}

void CSTree::RemoveChild(CSTreeNode* pNode)
{
    if (pNode && pNode->pChild) {
        DeleteTree(pNode->pChild);
        pNode->pChild = nullptr;
    }
}

void CSTree::AppendNode(CSTreeNode* pNode)
{
    pNode->pTree = this;
    pNode->pNext = nullptr;
    pNode->pPrev = pTail;
    if (pTail)
        pTail->pNext = pNode;
    else
        pHead = pNode;
    pTail = pNode;
    ++nCount;
}

void CSTree::UnlinkNode(CSTreeNode* pNode)
{
    if (pNode->pPrev)
        pNode->pPrev->pNext = pNode->pNext;
    else
        pHead = pNode->pNext;
    if (pNode->pNext)
        pNode->pNext->pPrev = pNode->pPrev;
    else
        pTail = pNode->pPrev;
    pNode->pNext = pNode->pPrev = nullptr;
    --nCount;
}

void CSTree::RemoveAll()
{
    while (pHead) {
        CSTreeNode* pNode = pHead;
        UnlinkNode(pNode);
        DeleteNode(pNode);
    }
}

void XmlAttrib::SetNameValue(const wchar_t* pszName, const wchar_t* pszValue)
{
    strName = pszName ? pszName : L"";
    strValue = pszValue ? pszValue : L"";
}

XmlTreeItem::XmlTreeItem(const wchar_t* pszName, const wchar_t* pszBody)
{
    SetNameBody(pszName, pszBody);
}

void XmlTreeItem::SetBody(const wchar_t* pszBody)
{
    bHasBody = pszBody != nullptr;
    strBody = pszBody ? pszBody : L"";
}

void XmlTreeItem::SetNameBody(const wchar_t* pszName, const wchar_t* pszBody)
{
    SetName(pszName);
    SetBody(pszBody);
}

XmlAttrib* XmlTreeItem::FindAttrib(const wchar_t* pszName) const
{
    if (!pszName)
        return nullptr;
    for (const auto& pAttr : listAttr)
        if (_wcsicmp(pAttr->GetAttribName(), pszName) == 0)
            return pAttr.get();
    return nullptr;
}

const wchar_t* XmlTreeItem::GetAttribValue(const wchar_t* pszName) const
{
    XmlAttrib* pAttr = FindAttrib(pszName);
    return pAttr ? pAttr->GetAttribValue() : nullptr;
}

int XmlTreeItem::GetAttrib(const wchar_t* pszName, wchar_t* pszOut) const
{
    XmlAttrib* pAttr = FindAttrib(pszName);
    if (!pAttr) {
        if (pszOut)
            pszOut[0] = 0;
        return 0;
    }
    size_t n = pAttr->GetValueLength();
    if (pszOut)
        wmemcpy(pszOut, pAttr->GetAttribValue(), n + 1);
    return static_cast<int>(n);
}

XmlAttrib* XmlTreeItem::AddAttrib(const wchar_t* pszName, const wchar_t* pszValue)
{
    listAttr.push_back(std::unique_ptr<XmlAttrib>(new XmlAttrib(pszName, pszValue)));
    return listAttr.back().get();
}

XmlAttrib* XmlTreeItem::SetAttrib(const wchar_t* pszName, const wchar_t* pszValue)
{
    XmlAttrib* pAttr = FindAttrib(pszName);
    if (!pAttr)
        return AddAttrib(pszName, pszValue);
    pAttr->SetValue(pszValue);
    return pAttr;
}

void XmlTreeItem::DeleteAttrib(const wchar_t* pszName)
{
    if (!pszName)
        return;
    for (auto it = listAttr.begin(); it != listAttr.end(); ++it) {
        if (_wcsicmp((*it)->GetAttribName(), pszName) == 0) {
            listAttr.erase(it);
            return;
        }
    }
}

void XmlTreeItem::SetAttribInt(const wchar_t* pszName, int nValue)
{
    wchar_t sz[16];
    _snwprintf(sz, 16, L"%ld", static_cast<long>(nValue));
    sz[15] = 0;
    SetAttrib(pszName, sz);
}

int XmlTreeItem::GetAttribInt(const wchar_t* pszName) const
{
    const wchar_t* psz = GetAttribValue(pszName);
    if (!psz || !*psz || wcslen(psz) > 15)
        return 0;
    while (*psz == L' ' || *psz == L'\t')
        ++psz;
    bool bNegative = false;
    if (*psz == L'-' || *psz == L'+')
        bNegative = *psz++ == L'-';
    unsigned long long n = 0;
    while (*psz >= L'0' && *psz <= L'9')
        n = n * 10 + static_cast<unsigned>(*psz++ - L'0');
    if (bNegative)
        n = 0 - n;
    return static_cast<int>(static_cast<unsigned int>(n));
}

void XmlTreeItem::SetAttribUInt(const wchar_t* pszName, unsigned int nValue)
{
    SetAttribInt(pszName, static_cast<int>(nValue));
}

unsigned int XmlTreeItem::GetAttribUInt(const wchar_t* pszName) const
{
    return static_cast<unsigned int>(GetAttribInt(pszName));
}

unsigned int XmlTree::nParseLineNo = 0;

XmlTree::XmlTree(CSTreeNode* pParentNode) : CSTree(pParentNode) {}

CSTree* XmlTree::CreateTree(CSTreeNode* pParentNode)
{
    return new XmlTree(pParentNode);
}

XmlTreeItem* XmlTree::CreateTreeItem(const wchar_t* pszName, const wchar_t* pszBody)
{
    return new XmlTreeItem(pszName, pszBody);
}

XmlTreeItem* XmlTree::AddItem(const wchar_t* pszName, const wchar_t* pszBody)
{
    return AddItem(CreateTreeItem(pszName, pszBody));
}

XmlTreeItem* XmlTree::AddItem(XmlTreeItem* pItem)
{
    if (!pItem)
        return nullptr;
    std::unique_ptr<XmlTreeItem> guard(pItem);
    CSTreeNode* pNode = CreateNode();
    pNode->pItem = guard.release();
    AppendNode(pNode);
    return pItem;
}

XmlTree* XmlTree::NewChild(CSTreeNode* pNode)
{
    return static_cast<XmlTree*>(AddChild(pNode));
}

XmlTree* XmlTree::AddSubTree(XmlTreeItem* pItem)
{
    CSTreeNode* pNode = pItem ? FindNode(pItem) : GetTail();
    return pNode ? NewChild(pNode) : nullptr;
}

CSTreeNode* XmlTree::FindNode(const XmlTreeItem* pItem) const
{
    for (CSTreeNode* pNode = GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->pItem == pItem)
            return pNode;
    return nullptr;
}

namespace {

bool ItemMatches(const XmlTreeItem* pItem, const wchar_t* pszName, const wchar_t* pszAttr, const wchar_t* pszValue,
                 int bIgnoreCase)
{
    if (!pItem || !pszName || wcscmp(pItem->GetName(), pszName) != 0)
        return false;
    if (!pszAttr || !pszValue)
        return true;
    const XmlAttrib* pAttr = pItem->FindAttrib(pszAttr);
    if (!pAttr)
        return false;
    return (bIgnoreCase ? _wcsicmp(pAttr->GetAttribValue(), pszValue) : wcscmp(pAttr->GetAttribValue(), pszValue)) == 0;
}

} // namespace

CSTreeNode* XmlTree::FindItemPos(const wchar_t* pszName, const wchar_t* pszAttr, const wchar_t* pszValue,
                                 int bIgnoreCase) const
{
    for (CSTreeNode* pNode = GetHead(); pNode; pNode = pNode->pNext)
        if (ItemMatches(GetItem(pNode), pszName, pszAttr, pszValue, bIgnoreCase))
            return pNode;
    return nullptr;
}

XmlTreeItem* XmlTree::FindItem(const wchar_t* pszName, const wchar_t* pszAttr, const wchar_t* pszValue,
                               int bIgnoreCase) const
{
    return GetItem(FindItemPos(pszName, pszAttr, pszValue, bIgnoreCase));
}

XmlTreeItem* XmlTree::FindItemReverse(const wchar_t* pszName, const wchar_t* pszAttr, const wchar_t* pszValue,
                                      int bIgnoreCase) const
{
    for (CSTreeNode* pNode = GetTail(); pNode; pNode = pNode->pPrev)
        if (ItemMatches(GetItem(pNode), pszName, pszAttr, pszValue, bIgnoreCase))
            return GetItem(pNode);
    return nullptr;
}

XmlTree* XmlTree::FindSubTree(const wchar_t* pszName) const
{
    return GetChildTree(FindItemPos(pszName));
}

XmlTree* XmlTree::GetSubTree(const wchar_t* pszName)
{
    CSTreeNode* pNode = FindItemPos(pszName);
    if (!pNode)
        return nullptr;
    return pNode->pChild ? GetChildTree(pNode) : NewChild(pNode);
}

void XmlTree::DeleteItem(XmlTreeItem* pItem)
{
    CSTreeNode* pNode = FindNode(pItem);
    if (!pNode)
        return;
    UnlinkNode(pNode);
    DeleteNode(pNode);
}

XmlTreeItem* XmlTree::ExtractItem(XmlTreeItem* pItem)
{
    CSTreeNode* pNode = FindNode(pItem);
    if (!pNode)
        return nullptr;
    UnlinkNode(pNode);
    RemoveChild(pNode);
    pNode->pItem = nullptr;
    DeleteNode(pNode);
    return pItem;
}

void XmlTree::SetProlog(const wchar_t* pszProlog)
{
    bHasProlog = pszProlog != nullptr;
    strProlog = pszProlog ? pszProlog : L"";
}
