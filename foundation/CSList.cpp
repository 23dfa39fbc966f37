// Doubly linked list of item pointers.
#include "foundation/CSList.h"
#include <new>

CSList::~CSList()
{
    while (pHead) {
        CSListNode* p = pHead;
        Unlink(p);
        delete p;
    }
}

CSListNode* CSList::CreateNode()
{
    return new (std::nothrow) CSListNode;
}

void CSList::DeleteNode(CSListNode* pNode)
{
    delete pNode;
}

void CSList::OnRemoveItem(void*)
{
}

void CSList::Link(CSListNode* pNode, CSListNode* pBefore)
{
    pNode->pNext = pBefore;
    pNode->pPrev = pBefore ? pBefore->pPrev : pTail;
    if (pNode->pPrev)
        pNode->pPrev->pNext = pNode;
    else
        pHead = pNode;
    if (pBefore)
        pBefore->pPrev = pNode;
    else
        pTail = pNode;
    ++nCount;
}

void CSList::Unlink(CSListNode* pNode)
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

CSListNode* CSList::AddTail(void* pItem)
{
    CSListNode* pNode = CreateNode();
    if (!pNode)
        return nullptr;
    pNode->pItem = pItem;
    Link(pNode, nullptr);
    return pNode;
}

CSListNode* CSList::AddHead(void* pItem)
{
    CSListNode* pNode = CreateNode();
    if (!pNode)
        return nullptr;
    pNode->pItem = pItem;
    Link(pNode, pHead);
    return pNode;
}

void CSList::RemoveNode(CSListNode* pNode)
{
    if (!pNode)
        return;
    Unlink(pNode);
    OnRemoveItem(pNode->pItem);
    DeleteNode(pNode);
}

int CSList::Remove(void* pItem)
{
    CSListNode* pNode = Find(pItem);
    if (!pNode)
        return 0;
    RemoveNode(pNode);
    return 1;
}

void CSList::RemoveAll()
{
    while (pHead)
        RemoveNode(pHead);
}

CSListNode* CSList::Find(const void* pItem) const
{
    for (CSListNode* p = pHead; p; p = p->pNext)
        if (p->pItem == pItem)
            return p;
    return nullptr;
}
