// CSList: ordered, doubly linked list of item pointers; what a removed item means is up to
// the derived list (its OnRemoveItem).
#pragma once

struct CSListNode {
    CSListNode* pNext = nullptr;
    CSListNode* pPrev = nullptr;
    void* pItem = nullptr;
    virtual ~CSListNode() = default;
};

class CSList {
public:
    CSList() = default;
    // Removes every node; the derived class's OnRemoveItem no longer runs here, so a list
    // that owns its items empties itself in its own destructor.
    virtual ~CSList();
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;

    // Node factory and disposal; a derived list may use a node type of its own.
    virtual CSListNode* CreateNode();
    virtual void DeleteNode(CSListNode* pNode);
    // Called for the item of every node that leaves the list; the default keeps the item.
    virtual void OnRemoveItem(void* pItem);

    // New node holding pItem at the tail or the head; null when no memory was available.
    CSListNode* AddTail(void* pItem);
    CSListNode* AddHead(void* pItem);
    // Unlinks and deletes the node (OnRemoveItem runs for its item).
    void RemoveNode(CSListNode* pNode);
    // Removes the first node holding pItem; 0 when there is none.
    int Remove(void* pItem);
    void RemoveAll();

    CSListNode* Find(const void* pItem) const;
    CSListNode* GetHead() const { return pHead; }
    CSListNode* GetTail() const { return pTail; }
    static CSListNode* GetNext(const CSListNode* pNode) { return pNode ? pNode->pNext : nullptr; }
    int GetCount() const { return nCount; }
    int IsEmpty() const { return nCount == 0; }

protected:
    void Link(CSListNode* pNode, CSListNode* pBefore);
    void Unlink(CSListNode* pNode);

private:
    CSListNode* pHead = nullptr;
    CSListNode* pTail = nullptr;
    int nCount = 0;
};
