// The XML writer: an XmlTree as indented text with CR LF line ends.
#include "foundation/XmlTree.h"
#include "foundation/XmlEntities.h"
#include <wchar.h>

namespace {

size_t Emit(wchar_t*& pszOut, const wchar_t* psz)
{
    size_t n = wcslen(psz);
    if (pszOut) {
        wmemcpy(pszOut, psz, n);
        pszOut += n;
    }
    return n;
}

size_t EmitTabs(wchar_t*& pszOut, int nDepth)
{
    for (int i = 0; i < nDepth; ++i)
        Emit(pszOut, L"\t");
    return static_cast<size_t>(nDepth);
}

} // namespace

size_t XmlTree::Put(wchar_t*& pszOut) const
{
    int nDepth = 0;
    for (const CSTreeNode* pNode = GetParent(); pNode && pNode->pTree; pNode = pNode->pTree->GetParent())
        ++nDepth;
    size_t n = 0;
    if (IsRoot()) {
        n += Emit(pszOut, GetProlog() ? GetProlog() : L"<?xml version=\"1.0\"?>");
        n += Emit(pszOut, L"\r\n");
    }
    n += PutLevel(pszOut, nDepth);
    if (IsRoot()) {
        if (pszOut)
            *pszOut++ = 0;
        ++n;
    }
    return n;
}

size_t XmlTree::PutLevel(wchar_t*& pszOut, int nDepth) const
{
    size_t n = 0;
    for (const CSTreeNode* pNode = GetHead(); pNode; pNode = pNode->pNext) {
        const XmlTreeItem* pItem = GetItem(pNode);
        n += EmitTabs(pszOut, nDepth);
        n += Emit(pszOut, L"<");
        n += Emit(pszOut, pItem->GetName());
        for (const auto& pAttr : pItem->GetListAttr()) {
            n += Emit(pszOut, L" ");
            n += Emit(pszOut, pAttr->GetAttribName());
            n += Emit(pszOut, L"=\"");
            n += EncodeXmlEntities(pAttr->GetAttribValue(), pszOut);
            n += Emit(pszOut, L"\"");
        }
        const XmlTree* pChild = GetChildTree(pNode);
        if (pChild) {
            n += Emit(pszOut, L">\r\n");
            n += pChild->PutLevel(pszOut, nDepth + 1);
            n += EmitTabs(pszOut, nDepth);
            n += Emit(pszOut, L"</");
            n += Emit(pszOut, pItem->GetName());
            n += Emit(pszOut, L">\r\n");
        } else if (pItem->GetBody()) {
            n += Emit(pszOut, L">");
            n += EncodeXmlEntities(pItem->GetBody(), pszOut);
            n += Emit(pszOut, L"</");
            n += Emit(pszOut, pItem->GetName());
            n += Emit(pszOut, L">\r\n");
        } else {
            n += Emit(pszOut, L"/>\r\n");
        }
    }
    return n;
}
