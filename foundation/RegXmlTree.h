// RegXmlTree: a registry subtree as an XML document of "KEY" and "DATA" elements, and
// its conversion to and from registry keys and files.
#pragma once
#include "foundation/RegKey.h"
#include "foundation/XmlTree.h"
#include <string>
#include <vector>

enum RegXmlTreeItemType {
    RXT_SZ = 1,
    RXT_BINARY = 2,
    RXT_DWORD = 3,
    RXT_INT8 = 4,
    RXT_UINT8 = 5,
    RXT_INT16 = 6,
    RXT_UINT16 = 7,
    RXT_INT32 = 8,
    RXT_UINT32 = 9,
    RXT_INT64 = 10,
    RXT_UINT64 = 11,
};

// Longest REG_SZ text carried whole through a document; longer texts travel as empty.
const int kRegXmlMaxText = 511;
// Longest key or value name a document may carry.
const int kRegXmlMaxName = 255;

class RegXmlTreeItem : public XmlTreeItem {
public:
    RegXmlTreeItem(const wchar_t* pszName, const wchar_t* pszBody) : XmlTreeItem(pszName, pszBody) {}

    // Sets "Type" to the type's text and "Value" to pszText.
    void PutValue(int nType, const wchar_t* pszText);
    void PutDWORD(DWORD dwValue);
    void PutBin(const void* pData, DWORD cbData, int nType);
    // Code of "Type"; a missing or unknown type counts as RXT_DWORD.
    int GetType() const;
    // Copies "Value" (empty when absent); 0 without copying when it has nCapacity or more
    // characters.
    int GetValue(wchar_t* pszBuf, int nCapacity) const;
    DWORD GetBinSize() const;
    // Converts "Value" from hexadecimal into cbBuf bytes at most.
    void GetBin(void* pBuf, DWORD cbBuf) const;

    static const wchar_t* GetTypeName(int nType);
};

class RegXmlTree : public XmlTree {
public:
    explicit RegXmlTree(CSTreeNode* pParentNode = nullptr) : XmlTree(pParentNode) {}

    CSTree* CreateTree(CSTreeNode* pParentNode) override;
    XmlTreeItem* CreateTreeItem(const wchar_t* pszName, const wchar_t* pszBody) override;

    // Appends a "KEY" element named pszSubKey; returns its new, empty sub-tree.
    RegXmlTree* AddSubTreeItem(const wchar_t* pszSubKey);
    // Appends a "DATA" element with its "Name" (empty for null).
    RegXmlTreeItem* AddDataItem(const wchar_t* pszValueName);

    static RegXmlTreeItem* GetRegItem(const CSTreeNode* pNode) { return static_cast<RegXmlTreeItem*>(GetItem(pNode)); }
    static RegXmlTree* GetRegSubTree(const CSTreeNode* pNode) { return static_cast<RegXmlTree*>(GetChildTree(pNode)); }
};

// Appends the layout of the open key to the tree; always 1.
int ReadRegKeyToTree(RegKey& key, RegXmlTree& tree);
// Writes every item of the tree below the writable key; 0 at the first subkey that cannot
// be written.
int WriteRegKeyFromTree(RegKey& key, RegXmlTree& tree);
// Creates the subkey of the "KEY" item at pNode (null: the tree's first item) and writes
// its sub-tree; 0 when the item is no "KEY" with a valid name or the subkey fails.
int WriteRegSubKeyFromTree(RegKey& key, RegXmlTree& tree, CSTreeNode* pNode);
// Nonzero when every name the tree would write is a valid registry name: no "\" and at
// most kRegXmlMaxName characters, for "KEY" elements and value names alike.
int IsRegXmlTreeWritable(const RegXmlTree& tree);

// Writes the key's document to the file, UTF-16LE with a byte-order mark. The file is
// written beside the target first and then replaces it in one step, so a failed write
// leaves any previous file as it was. The caller's handle stays open. Nonzero on success.
int ExportRegKey(HWND hOwner, HKEY hKey, const wchar_t* pszPath);
// Writes a document to the file in the same way.
int ExportRegXmlTree(const RegXmlTree& tree, const wchar_t* pszPath);
// Replaces the key's content by the file's. A file that cannot be read or parsed, or that
// names an invalid key or value, fails with the key untouched; a parse error goes to pError
// when given (its place counted in the file's decoded text). Nonzero on success.
int ImportRegKey(HKEY hKey, const wchar_t* pszPath, XmlParseError* pError = nullptr);

// The text of a settings file's bytes: UTF-16 in either byte order and UTF-8 by their
// byte-order marks, else the ANSI code page; in 8-bit text, control characters other than
// tab, line feed, form feed, carriage return and 0x1A become ".". An odd trailing byte of
// UTF-16 is ignored.
std::wstring DecodeRegXmlText(const std::vector<unsigned char>& bytes);
