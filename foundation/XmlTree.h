// XmlTree: a small XML document held as a tree of elements, with its parser and writer.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

class CSTree;

// Base of the objects a tree node owns; deleted through this virtual destructor.
class CSTreeItem {
public:
    virtual ~CSTreeItem() = default;
};

// One node of a tree level: its element and its child level (null when none), both owned.
struct CSTreeNode {
    CSTreeNode* pNext = nullptr;
    CSTreeNode* pPrev = nullptr;
    CSTreeItem* pItem = nullptr;
    CSTree* pChild = nullptr;
    CSTree* pTree = nullptr;
};

// An ordered list of nodes, one level of a tree. It owns its nodes, their elements and
// their child levels; the node that owns the level is not owned.
class CSTree {
public:
    explicit CSTree(CSTreeNode* pParentNode);
    virtual ~CSTree();
    CSTree(const CSTree&) = delete;
    CSTree& operator=(const CSTree&) = delete;

    virtual CSTreeNode* CreateNode();
    // Deletes the node's child tree (through DeleteTree), its element and the node.
    virtual void DeleteNode(CSTreeNode* pNode);
    virtual CSTree* CreateTree(CSTreeNode* pParentNode);
    virtual void DeleteTree(CSTree* pTree);

    // Gives pNode a new, empty child tree, replacing any earlier one.
    CSTree* AddChild(CSTreeNode* pNode);
    void RemoveChild(CSTreeNode* pNode);
    int IsRoot() const { return pParent == nullptr; }
    CSTreeNode* GetParent() const { return pParent; }
    static CSTree* GetChild(const CSTreeNode* pNode) { return pNode ? pNode->pChild : nullptr; }
    static CSTree* GetThisTree(const CSTreeNode* pNode) { return pNode ? pNode->pTree : nullptr; }

    CSTreeNode* GetHead() const { return pHead; }
    CSTreeNode* GetTail() const { return pTail; }
    int GetCount() const { return nCount; }
    int IsEmpty() const { return nCount == 0; }

    // Links a node at the end; the tree owns it from then on.
    void AppendNode(CSTreeNode* pNode);
    // Unlinks a node without deleting anything; the caller owns it afterwards.
    void UnlinkNode(CSTreeNode* pNode);
    // Deletes every node.
    void RemoveAll();

protected:
    // The list's removal callback: deletes the element of a node that is removed.
    virtual void OnRemoveItem(CSTreeItem* pItem);

private:
    CSTreeNode* pParent;
    CSTreeNode* pHead = nullptr;
    CSTreeNode* pTail = nullptr;
    int nCount = 0;
};

class XmlAttrib {
public:
    XmlAttrib(const wchar_t* pszName, const wchar_t* pszValue) { SetNameValue(pszName, pszValue); }
    const wchar_t* GetAttribName() const { return strName.c_str(); }
    const wchar_t* GetAttribValue() const { return strValue.c_str(); }
    size_t GetValueLength() const { return strValue.size(); }
    void SetNameValue(const wchar_t* pszName, const wchar_t* pszValue);
    void SetValue(const wchar_t* pszValue) { strValue = pszValue ? pszValue : L""; }

private:
    std::wstring strName;
    std::wstring strValue;
};

// One element: name, optional body text and its attributes in document order.
class XmlTreeItem : public CSTreeItem {
public:
    typedef std::vector<std::unique_ptr<XmlAttrib>> AttribList;

    XmlTreeItem(const wchar_t* pszName, const wchar_t* pszBody);
    ~XmlTreeItem() override = default;

    const wchar_t* GetName() const { return strName.c_str(); }
    void SetName(const wchar_t* pszName) { strName = pszName ? pszName : L""; }
    // Null when the element has no body.
    const wchar_t* GetBody() const { return bHasBody ? strBody.c_str() : nullptr; }
    void SetBody(const wchar_t* pszBody);
    void SetNameBody(const wchar_t* pszName, const wchar_t* pszBody);

    const AttribList& GetListAttr() const { return listAttr; }

    // All by case-insensitive name; the first attribute of the name counts.
    XmlAttrib* FindAttrib(const wchar_t* pszName) const;
    const wchar_t* GetAttribValue(const wchar_t* pszName) const;
    // Copies the whole value into pszOut (which must hold it) when not null; returns its
    // length. A missing attribute gives an empty output and 0.
    int GetAttrib(const wchar_t* pszName, wchar_t* pszOut) const;
    XmlAttrib* AddAttrib(const wchar_t* pszName, const wchar_t* pszValue);
    XmlAttrib* SetAttrib(const wchar_t* pszName, const wchar_t* pszValue);
    void DeleteAttrib(const wchar_t* pszName);
    void SetAttribInt(const wchar_t* pszName, int nValue);
    // Signed decimal; 0 when missing, empty or longer than 15 characters.
    int GetAttribInt(const wchar_t* pszName) const;
    void SetAttribUInt(const wchar_t* pszName, unsigned int nValue);
    unsigned int GetAttribUInt(const wchar_t* pszName) const;

    // Line of the element's start tag in the document it was parsed from; 0 when it was built.
    unsigned int nLine = 0;

private:
    std::wstring strName;
    std::wstring strBody;
    bool bHasBody = false;
    AttribList listAttr;
};

// Why XmlTree::Get failed: the string id of the error text (XmlTreeRes.h; IDS_XML_NO_DATA
// when the document holds no element), the line and the character offset in the text where
// the error was noticed, and the text from there on (at most 20 characters). The caller
// shows it; nStringId 0: no parse error (a document that did not fit in memory).
// A document that parses but cannot be taken as it is written (a number out of its type's
// range, a key without a name, an encoding that is not the text's) gives the string id of
// that fault, the line of the element and, in szName, the value, key or encoding it names.
struct XmlParseError {
    int nStringId = 0;
    unsigned int nLine = 0;
    size_t nPos = 0;
    wchar_t szAt[21] = {};
    wchar_t szName[256] = {};
};

// One level of an XML document. The root level also holds the prolog. One Get and one Put
// at a time per process (nParseLineNo is process-wide).
class XmlTree : public CSTree {
public:
    // Thrown inside Get only; carries the string id of the error text.
    struct ParseException {
        int nStringId;
    };

    // Elements may nest this many levels below the top level; deeper documents fail.
    static const int nMaxParseDepth = 8;
    static unsigned int nParseLineNo;

    explicit XmlTree(CSTreeNode* pParentNode = nullptr);
    ~XmlTree() override = default;

    // Creates an XmlTree; derived trees create their own kind.
    CSTree* CreateTree(CSTreeNode* pParentNode) override;
    // Creates the element object; derived trees create their own element kind.
    virtual XmlTreeItem* CreateTreeItem(const wchar_t* pszName, const wchar_t* pszBody);

    // Parses pszText into this tree; nonzero on success. pszText is left where parsing
    // stopped. On failure the elements parsed so far stay, the error goes to pError when
    // given, and the last error is ERROR_INVALID_DATA (ERROR_NOT_ENOUGH_MEMORY when the
    // document does not fit in memory).
    int Get(const wchar_t*& pszText, XmlParseError* pError = nullptr);
    // Writes the tree as text and returns the number of characters, the terminating zero
    // included at the root. A null pszOut only counts; otherwise pszOut is advanced.
    size_t Put(wchar_t*& pszOut) const;

    XmlTreeItem* AddItem(const wchar_t* pszName, const wchar_t* pszBody);
    // Appends an item the tree then owns.
    XmlTreeItem* AddItem(XmlTreeItem* pItem);
    // Gives pItem (null: the last element) a new child tree and returns it.
    XmlTree* AddSubTree(XmlTreeItem* pItem);

    XmlTreeItem* FindItem(const wchar_t* pszName, const wchar_t* pszAttr = nullptr, const wchar_t* pszValue = nullptr,
                          int bIgnoreCase = 1) const;
    XmlTreeItem* FindItemReverse(const wchar_t* pszName, const wchar_t* pszAttr = nullptr,
                                 const wchar_t* pszValue = nullptr, int bIgnoreCase = 1) const;
    CSTreeNode* FindItemPos(const wchar_t* pszName, const wchar_t* pszAttr = nullptr, const wchar_t* pszValue = nullptr,
                            int bIgnoreCase = 1) const;
    XmlTree* FindSubTree(const wchar_t* pszName) const;
    XmlTree* GetSubTree(const wchar_t* pszName);

    void DeleteItem(XmlTreeItem* pItem);
    // Removes pItem from this level without deleting it; its child tree is deleted.
    XmlTreeItem* ExtractItem(XmlTreeItem* pItem);

    void SetProlog(const wchar_t* pszProlog);
    // Null when none is set.
    const wchar_t* GetProlog() const { return bHasProlog ? strProlog.c_str() : nullptr; }

    static XmlTreeItem* GetItem(const CSTreeNode* pNode) { return pNode ? static_cast<XmlTreeItem*>(pNode->pItem) : nullptr; }
    static XmlTree* GetChildTree(const CSTreeNode* pNode) { return pNode ? static_cast<XmlTree*>(pNode->pChild) : nullptr; }
    CSTreeNode* FindNode(const XmlTreeItem* pItem) const;

private:
    // Gives pNode a new child tree of this tree's kind.
    XmlTree* NewChild(CSTreeNode* pNode);
    size_t PutLevel(wchar_t*& pszOut, int nDepth) const;

    std::wstring strProlog;
    bool bHasProlog = false;
};
