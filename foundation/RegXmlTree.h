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
    RXT_QWORD = 12,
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

// Registry content in memory: what a document stands for, or what a key holds. Value names
// and subkey names are unique without regard to case, as in the registry; "" names the
// default value.
struct RegImage {
    struct Value {
        std::wstring strName;
        DWORD dwType;
        std::vector<BYTE> data;
    };
    struct SubKey;
    std::vector<Value> values;
    std::vector<SubKey> subKeys;
};
struct RegImage::SubKey {
    std::wstring strName;
    RegImage image;
};

// The number in the text of a numeric value of type nType (RXT_DWORD, RXT_INT8 to
// RXT_UINT64, RXT_QWORD): decimal with an optional sign, or hexadecimal after "0x", blanks
// around it allowed. Nonzero when it is such a number inside the type's range; qwData is
// then the data as the registry keeps it (see RegXmlNumberType), signed types in two's
// complement.
int ParseRegXmlNumber(const wchar_t* pszText, int nType, unsigned long long& qwData);
// REG_QWORD for RXT_INT64, RXT_UINT64 and RXT_QWORD, REG_DWORD for the other numbers.
DWORD RegXmlNumberType(int nType);

// What the tree would write, without the registry. 0 (last error ERROR_INVALID_DATA, the
// fault in pError when given) for a "KEY" without a name, a key or value name that is not a
// valid registry name (a "\" or more than kRegXmlMaxName characters), or a number that
// does not fit its type. A "DATA" without "Value" is the number 0 or the empty text; a
// text longer than kRegXmlMaxText is empty; binary data reads pairs of hexadecimal digits,
// any other character as 0.
int BuildRegImage(const RegXmlTree& tree, RegImage& image, XmlParseError* pError);
// Everything below the open key, data as stored; 0 when a value or subkey cannot be read.
int ReadRegImage(HKEY hKey, RegImage& image);

// The registry writes of an import, each nonzero on success (last error set on failure).
// Tests put a failing one in their place.
class RegWriteOps {
public:
    virtual ~RegWriteOps() = default;
    // Deletes every subkey and value of the key.
    virtual int Empty(HKEY hKey);
    // Opens or creates the subkey for writing; null on failure.
    virtual HKEY CreateSubKey(HKEY hParent, const wchar_t* pszName);
    virtual int SetValue(HKEY hKey, const wchar_t* pszName, DWORD dwType, const BYTE* pData, DWORD cbData);
};
// Writes the image below the key, adding to what is there; 0 at the first failed write.
int WriteRegImage(RegWriteOps& ops, HKEY hKey, const RegImage& image);
// Replaces the key's content by the image. Every failure, from reading the old content to
// the last write, leaves the key with its old content (read first and written back after a
// failed write; only a failure of that writing back too leaves it partly written). Nonzero
// on success; the last error of the first failure otherwise.
int ReplaceRegKeyContent(HKEY hKey, const RegImage& image, RegWriteOps& ops);

// Appends the layout of the open key to the tree; always 1.
int ReadRegKeyToTree(RegKey& key, RegXmlTree& tree);
// Writes every item of the tree below the writable key; 0, with nothing written, when the
// tree is not writable (BuildRegImage), else 0 at the first write that fails.
int WriteRegKeyFromTree(RegKey& key, RegXmlTree& tree);
// Creates the subkey of the "KEY" item at pNode (null: the tree's first item) and writes
// its sub-tree; 0 when the item is no "KEY" with a valid name or the subkey fails.
int WriteRegSubKeyFromTree(RegKey& key, RegXmlTree& tree, CSTreeNode* pNode);

// Writes the key's document to the file, UTF-16LE with a byte-order mark. The file is
// written beside the target first and then replaces it in one step, so a failed write
// leaves any previous file as it was. The caller's handle stays open. Nonzero on success.
int ExportRegKey(HWND hOwner, HKEY hKey, const wchar_t* pszPath);
// Writes a document to the file in the same way.
int ExportRegXmlTree(const RegXmlTree& tree, const wchar_t* pszPath);
// Replaces the key's content by the file's. A file that cannot be read, decoded, parsed or
// taken as written (BuildRegImage) fails before anything is written; a failed write leaves
// the old content (ReplaceRegKeyContent). The fault goes to pError when given (a parse
// error's place counted in the file's decoded text). Nonzero on success.
int ImportRegKey(HKEY hKey, const wchar_t* pszPath, XmlParseError* pError = nullptr);
// The same with the registry writes of ops.
int ImportRegKeyWith(HKEY hKey, const wchar_t* pszPath, XmlParseError* pError, RegWriteOps& ops);

// The text of a settings file's bytes. UTF-16 in either byte order and UTF-8 are known by
// their byte-order marks, which outrank a declaration. Without a mark the declaration's
// "encoding" is honoured (UTF-8, the Windows and ISO 8859 code pages, US-ASCII and a few
// more); without one the text is read as strict UTF-8, and in the ANSI code page only when
// its bytes are not valid UTF-8. Text declared or marked UTF-8 that is not valid UTF-8, and
// an encoding that is unknown or cannot be the bytes' (UTF-16 without a mark), give 0 with
// the fault in pError (last error ERROR_NO_UNICODE_TRANSLATION or ERROR_INVALID_DATA). In
// 8-bit text, control characters other than tab, line feed, form feed, carriage return and
// 0x1A become ".". An odd trailing byte of UTF-16 is ignored.
int DecodeRegXmlText(const std::vector<unsigned char>& bytes, std::wstring& text, XmlParseError* pError);
