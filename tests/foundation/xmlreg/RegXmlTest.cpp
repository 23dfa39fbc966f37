// Registry subtrees as documents: exact export text, what an import writes, encodings,
// hostile names, and a failed export that must keep the previous file.
#include "foundation/RegXmlTree.h"
#include "foundation/XmlTreeRes.h"
#include "tests/common/BoxWatcher.h"
#include "tests/foundation/xmlreg/RegXmlFixture.h"
#include "toolkit/XmlErrorMsg.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

// Texts of the boxes the watcher closed since the last call; each box has the caption.
std::vector<std::wstring> TakeBoxes(BoxWatcher& watcher, size_t& nSeen)
{
    std::vector<SeenBox> boxes = watcher.Boxes();
    std::vector<std::wstring> texts;
    for (size_t i = nSeen; i < boxes.size(); ++i) {
        EXPECT_EQ(L"Kelvane", boxes[i].strCaption);
        texts.push_back(boxes[i].strText);
    }
    nSeen = boxes.size();
    return texts;
}

const wchar_t kProlog[] = L"<?xml version=\"1.0\"?>\r\n";

std::wstring FileText(const std::wstring& path)
{
    std::vector<unsigned char> bytes = ReadBytes(path);
    EXPECT_GE(bytes.size(), 2u);
    if (bytes.size() < 2)
        return std::wstring();
    EXPECT_EQ(0xFF, bytes[0]);
    EXPECT_EQ(0xFE, bytes[1]);
    EXPECT_EQ(0u, bytes.size() % 2);
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

void SetValue(HKEY hKey, const wchar_t* pszName, DWORD dwType, const void* pData, DWORD cb)
{
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(hKey, pszName, 0, dwType, static_cast<const BYTE*>(pData), cb));
}

void SetText(HKEY hKey, const wchar_t* pszName, const std::wstring& text, DWORD dwType = REG_SZ)
{
    SetValue(hKey, pszName, dwType, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(HKEY hKey, const wchar_t* pszName, DWORD dw)
{
    SetValue(hKey, pszName, REG_DWORD, &dw, sizeof(dw));
}

TEST(RegXmlExport, EmptyKeyIsPrologAndDefaultValue)
{
    ScratchKey key(L"xmlreg-empty");
    ScratchFolder folder(L"kv-xmlreg-empty");
    std::wstring path = folder.File(L"empty.cfg");
    ASSERT_EQ(1, ExportRegKey(nullptr, key.hKey, path.c_str()));
    std::vector<unsigned char> expected = Utf16LE(std::wstring(kProlog) + L"<DATA Name=\"\"/>\r\n");
    EXPECT_EQ(expected, ReadBytes(path));
    EXPECT_EQ(0, ExportRegKey(nullptr, nullptr, path.c_str()));
}

// Names are created in alphabetical order, so that the registry's enumeration order is
// the same on every implementation.
TEST(RegXmlExport, EveryValueKind)
{
    ScratchKey key(L"xmlreg-kinds");
    HKEY hA = RegKey::OpenKey(key.hKey, L"A", 1);
    HKEY hB = RegKey::OpenKey(hA, L"B", 1);
    SetDword(hB, L"v", 7);
    RegCloseKey(hB);
    RegCloseKey(hA);
    RegCloseKey(RegKey::OpenKey(key.hKey, L"Z", 1));

    SetText(key.hKey, nullptr, L"root");
    const BYTE bin[] = {0x00, 0xAB, 0x10};
    SetValue(key.hKey, L"Bin", REG_BINARY, bin, sizeof(bin));
    SetText(key.hKey, L"Esc", L"<&\"'>");
    SetText(key.hKey, L"Exp", L"%PATH%", REG_EXPAND_SZ);
    const wchar_t multi[] = L"a\0bc\0";
    SetValue(key.hKey, L"Multi", REG_MULTI_SZ, multi, sizeof(multi));
    SetValue(key.hKey, L"None", REG_NONE, nullptr, 0);
    SetDword(key.hKey, L"Num", 4294967295u);
    const unsigned long long q = 5;
    SetValue(key.hKey, L"Q", REG_QWORD, &q, sizeof(q));
    SetText(key.hKey, L"Text511", std::wstring(511, L'x'));
    SetText(key.hKey, L"Text512", std::wstring(512, L'y'));
    const wchar_t two[] = L"Z";
    SetValue(key.hKey, L"Unterminated", REG_SZ, two, 2);

    ScratchFolder folder(L"kv-xmlreg-kinds");
    std::wstring path = folder.File(L"kinds.cfg");
    ASSERT_EQ(1, ExportRegKey(nullptr, key.hKey, path.c_str()));
    std::wstring expected = std::wstring(kProlog) +
                            L"<KEY Name=\"A\">\r\n"
                            L"\t<KEY Name=\"B\">\r\n"
                            L"\t\t<DATA Name=\"\"/>\r\n"
                            L"\t\t<DATA Name=\"v\" Type=\"REG_DWORD\" Value=\"7\"/>\r\n"
                            L"\t</KEY>\r\n"
                            L"\t<DATA Name=\"\"/>\r\n"
                            L"</KEY>\r\n"
                            L"<KEY Name=\"Z\">\r\n"
                            L"\t<DATA Name=\"\"/>\r\n"
                            L"</KEY>\r\n"
                            L"<DATA Name=\"\" Type=\"REG_SZ\" Value=\"root\"/>\r\n"
                            L"<DATA Name=\"Bin\" Type=\"REG_BINARY\" Value=\"00AB10\"/>\r\n"
                            L"<DATA Name=\"Esc\" Type=\"REG_SZ\" Value=\"&lt;&amp;&quot;&apos;&gt;\"/>\r\n"
                            L"<DATA Name=\"Exp\" Type=\"REG_DWORD\" Value=\"0\"/>\r\n"
                            L"<DATA Name=\"Multi\" Type=\"REG_DWORD\" Value=\"0\"/>\r\n"
                            L"<DATA Name=\"None\"/>\r\n"
                            L"<DATA Name=\"Num\" Type=\"REG_DWORD\" Value=\"4294967295\"/>\r\n"
                            L"<DATA Name=\"Q\" Type=\"REG_DWORD\" Value=\"0\"/>\r\n"
                            L"<DATA Name=\"Text511\" Type=\"REG_SZ\" Value=\"" + std::wstring(511, L'x') + L"\"/>\r\n"
                            L"<DATA Name=\"Text512\" Type=\"REG_SZ\" Value=\"\"/>\r\n"
                            L"<DATA Name=\"Unterminated\" Type=\"REG_SZ\" Value=\"Z\"/>\r\n";
    EXPECT_EQ(expected, FileText(path));

    // The document imports into another key as the same content.
    ScratchKey copy(L"xmlreg-kinds-copy");
    ASSERT_EQ(1, ImportRegKey(copy.hKey, path.c_str()));
    std::wstring path2 = folder.File(L"again.cfg");
    ASSERT_EQ(1, ExportRegKey(nullptr, copy.hKey, path2.c_str()));
    // Only the values exported in empty or zero form differ; the default value of each
    // subkey becomes a REG_DWORD 0.
    std::wstring again = FileText(path2);
    EXPECT_NE(std::wstring::npos, again.find(L"<DATA Name=\"Text511\" Type=\"REG_SZ\" Value=\"" + std::wstring(511, L'x')));
    EXPECT_NE(std::wstring::npos, again.find(L"<DATA Name=\"Bin\" Type=\"REG_BINARY\" Value=\"00AB10\"/>"));
    EXPECT_NE(std::wstring::npos, again.find(L"\t\t<DATA Name=\"\" Type=\"REG_DWORD\" Value=\"0\"/>\r\n"));
    EXPECT_NE(std::wstring::npos, again.find(L"<DATA Name=\"None\" Type=\"REG_DWORD\" Value=\"0\"/>"));
}

struct ImportCase {
    const char* pszWhat;
    std::wstring doc;     // after the prolog line
    int nResult;
    std::wstring dump;    // the key afterwards (DumpKey)
};

const std::wstring kOld = L":Old=DWORD:1\n";

std::wstring Name(size_t n)
{
    return std::wstring(n, L'n');
}

TEST(RegXmlImport, WhatAnImportWrites)
{
    const ImportCase cases[] = {
        {"no type is a number", L"<DATA Name=\"n\"/>", 1, L":n=DWORD:0\n"},
        {"type names are exact", L"<DATA Name=\"n\" Type=\"reg_sz\" Value=\"12\"/>", 1, L":n=DWORD:12\n"},
        {"attribute names are not", L"<DATA NAME=\"n\" type=\"REG_SZ\" vALUE=\"x\"/>", 1, L":n=SZ:x\n"},
        {"any element is a value", L"<Other Name=\"n\" Type=\"REG_SZ\" Value=\"x\"/>", 1, L":n=SZ:x\n"},
        {"default value", L"<DATA Name=\"\" Type=\"REG_SZ\" Value=\"d\"/><DATA Type=\"REG_DWORD\" Value=\"3\"/>", 1,
         L":=DWORD:3\n"},
        {"hex digits", L"<DATA Name=\"a\" Type=\"REG_BINARY\" Value=\"0a1\"/><DATA Name=\"b\" Type=\"REG_BINARY\" Value=\"zZ0F\"/>",
         1, L":a=T3:0A\n:b=T3:000F\n"},
        {"numbers", L"<DATA Name=\"a\" Value=\"4294967295\"/><DATA Name=\"b\" Value=\"  +42\t\"/>"
                    L"<DATA Name=\"c\" Value=\"0000000000000000042\"/><DATA Name=\"d\" Value=\"00000000000000000042\"/>"
                    L"<DATA Name=\"e\" Type=\"INT64\" Value=\"0102\"/>",
         1, L":a=DWORD:4294967295\n:b=DWORD:42\n:c=DWORD:42\n:d=DWORD:42\n:e=T11:6600000000000000\n"},
        {"text after a number", L"<DATA Name=\"a\" Value=\"1\"/><DATA Name=\"b\" Value=\"  +42x\"/>", 0, kOld},
        {"a later value of a name wins", L"<DATA Name=\"a\" Value=\"1\"/><DATA Name=\"A\" Type=\"REG_SZ\" Value=\"x\"/>", 1,
         L":a=SZ:x\n"},
        {"texts up to 511", L"<DATA Name=\"a\" Type=\"REG_SZ\" Value=\"" + std::wstring(511, L'x') +
                                L"\"/><DATA Name=\"b\" Type=\"REG_SZ\" Value=\"" + std::wstring(512, L'y') + L"\"/>",
         1, L":a=SZ:" + std::wstring(511, L'x') + L"\n:b=SZ:\n"},
        {"nested keys", L"<KEY Name=\"S\"><KEY Name=\"T\"><DATA Name=\"v\" Value=\"3\"/></KEY></KEY>", 1,
         L"S\\\nS\\T:v=DWORD:3\nS\\T\\\n"},
        {"names of 255", L"<KEY Name=\"" + Name(255) + L"\"/><DATA Name=\"" + Name(255) + L"\" Value=\"1\"/>", 1,
         L":" + Name(255) + L"=DWORD:1\n" + Name(255) + L"\\\n"},
        {"empty key name fails with nothing written", L"<DATA Name=\"a\" Value=\"1\"/><KEY Name=\"\"/><DATA Name=\"b\"/>",
         0, kOld},
        {"key name with a backslash", L"<DATA Name=\"a\"/><KEY Name=\"x\\y\"/>", 0, kOld},
        {"nested key name with a backslash", L"<KEY Name=\"x\"><KEY Name=\"..\\..\\y\"/></KEY>", 0, kOld},
        {"value name with a backslash", L"<DATA Name=\"a\\b\"/>", 0, kOld},
        {"key name of 256", L"<KEY Name=\"" + Name(256) + L"\"/>", 0, kOld},
        {"value name of 256", L"<DATA Name=\"" + Name(256) + L"\"/>", 0, kOld},
        {"malformed", L"<DATA Name=\"a\"/><DATA Name=\"b\"", 0, kOld},
        {"too deep", L"<KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\">"
                     L"<KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><DATA/></KEY></KEY></KEY></KEY></KEY></KEY></KEY></KEY></KEY>",
         0, kOld},
    };
    ScratchFolder folder(L"kv-xmlreg-import");
    std::wstring path = folder.File(L"in.cfg");
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ScratchKey key(L"xmlreg-import");
        SetDword(key.hKey, L"Old", 1);
        ASSERT_TRUE(WriteBytes(path, Utf16LE(kProlog + c.doc)));
        EXPECT_EQ(c.nResult, ImportRegKey(key.hKey, path.c_str()));
        EXPECT_EQ(c.dump, DumpKey(key.hKey));
    }
}

TEST(RegXmlImport, EncodingsReadAlike)
{
    const std::wstring doc = std::wstring(kProlog) +
                             L"<DATA Name=\"Text\" Type=\"REG_SZ\" Value=\"Gr\x00FC\x00DF" L"e &amp; caf\x00E9\"/>\r\n"
                             L"<DATA Name=\"Tab\" Type=\"REG_SZ\" Value=\"a\tb\"/>\r\n";
    const std::wstring dump = L":Tab=SZ:a\tb\n:Text=SZ:Gr\x00FC\x00DF" L"e & caf\x00E9\n";
    struct EncodingCase {
        const char* pszWhat;
        std::vector<unsigned char> bytes;
        int nResult;
    };
    std::vector<unsigned char> odd = Utf16LE(doc);
    odd.push_back('x');
    const EncodingCase cases[] = {
        {"UTF-16LE", Utf16LE(doc), 1},
        {"UTF-16BE", Utf16BE(doc), 1},
        {"UTF-8", InCodePage(doc, CP_UTF8), 1},
        {"ANSI", InCodePage(doc, CP_ACP), 1},
        {"UTF-16LE with an odd byte", odd, 1},
        {"UTF-16LE without its mark", Utf16LE(doc, false), 0},
        {"byte-order mark alone", {0xFF, 0xFE}, 0},
        {"empty", {}, 0},
    };
    ScratchFolder folder(L"kv-xmlreg-enc");
    std::wstring path = folder.File(L"in.cfg");
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ScratchKey key(L"xmlreg-enc");
        SetDword(key.hKey, L"Old", 1);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        EXPECT_EQ(c.nResult, ImportRegKey(key.hKey, path.c_str()));
        EXPECT_EQ(c.nResult ? dump : kOld, DumpKey(key.hKey));
    }

    ScratchKey key(L"xmlreg-enc");
    EXPECT_EQ(0, ImportRegKey(key.hKey, folder.File(L"missing.cfg").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(RegXmlImport, ControlCharactersOf8BitText)
{
    const char raw[] = "<?xml version=\"1.0\"?>\r\n<DATA Name=\"t\" Type=\"REG_SZ\" Value=\"a\x01" "b\x1A" "c\x0C" "d\x00" "e\x7F\"/>";
    std::vector<unsigned char> bytes(raw, raw + sizeof(raw) - 1);
    ScratchFolder folder(L"kv-xmlreg-ctl");
    std::wstring path = folder.File(L"in.cfg");
    ASSERT_TRUE(WriteBytes(path, bytes));
    ScratchKey key(L"xmlreg-ctl");
    ASSERT_EQ(1, ImportRegKey(key.hKey, path.c_str()));
    EXPECT_EQ(L":t=SZ:a.b\x1A" L"c\x0C" L"d.e.\n", DumpKey(key.hKey));
}

TEST(RegXmlImport, AParseErrorGoesToTheCallerWithItsPlaceAndShowsNoBox)
{
    BoxWatcher watcher;
    size_t nSeen = 0;
    ScratchFolder folder(L"kv-xmlreg-msg");
    std::wstring path = folder.File(L"bad.cfg");
    const std::wstring doc = std::wstring(kProlog) + L"<DATA Name=\"a\"/>\r\n<DATA Name=b/>";
    ASSERT_TRUE(WriteBytes(path, Utf16LE(doc)));
    ScratchKey key(L"xmlreg-msg");
    EXPECT_EQ(0, ImportRegKey(key.hKey, path.c_str()));
    XmlParseError error;
    EXPECT_EQ(0, ImportRegKey(key.hKey, path.c_str(), &error));
    EXPECT_TRUE(TakeBoxes(watcher, nSeen).empty());
    EXPECT_EQ(IDS_XML_UNQUOTED_VALUE, error.nStringId);
    EXPECT_EQ(3u, error.nLine);
    EXPECT_EQ(doc.size() - 3, error.nPos);  // counted in the decoded text, without its byte-order mark
    EXPECT_EQ(std::wstring(L"b/>"), error.szAt);

    // The caller's box says what the import's own box said.
    MsgXmlParseError(nullptr, error);
    std::vector<std::wstring> boxes = TakeBoxes(watcher, nSeen);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Error parsing XML document in line 3:\n\nUnquoted attribute value: b/>", boxes[0]);
}

TEST(RegXmlExport, FailedWriteKeepsThePreviousFile)
{
    ScratchKey key(L"xmlreg-keep");
    SetDword(key.hKey, L"New", 2);
    ScratchFolder folder(L"kv-xmlreg-keep");
    std::wstring path = folder.File(L"settings.cfg");
    const std::vector<unsigned char> old = {'o', 'l', 'd'};

    // A target that cannot be replaced.
    ASSERT_TRUE(WriteBytes(path, old));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(0, ExportRegKey(nullptr, key.hKey, path.c_str()));
    EXPECT_NE(0u, GetLastError());
    EXPECT_EQ(old, ReadBytes(path));
    EXPECT_EQ(std::vector<std::wstring>{L"settings.cfg"}, folder.List());

    // A target that is a folder.
    std::wstring dir = folder.File(L"dir.cfg");
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    EXPECT_EQ(0, ExportRegKey(nullptr, key.hKey, dir.c_str()));
    EXPECT_EQ(2u, folder.List().size());
    RemoveDirectoryW(dir.c_str());

    // A target held open without sharing: the write beside it succeeds, the replacing
    // step fails, and the temporary file goes again.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    HANDLE hLock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_EQ(0, ExportRegKey(nullptr, key.hKey, path.c_str()));
    CloseHandle(hLock);
    EXPECT_EQ(old, ReadBytes(path));
    EXPECT_EQ(std::vector<std::wstring>{L"settings.cfg"}, folder.List());

    // A folder that does not exist.
    EXPECT_EQ(0, ExportRegKey(nullptr, key.hKey, folder.File(L"no\\such.cfg").c_str()));

    // A writable target is replaced whole, with nothing left beside it.
    ASSERT_EQ(1, ExportRegKey(nullptr, key.hKey, path.c_str()));
    EXPECT_EQ(std::wstring(kProlog) + L"<DATA Name=\"\"/>\r\n<DATA Name=\"New\" Type=\"REG_DWORD\" Value=\"2\"/>\r\n",
              FileText(path));
    EXPECT_EQ(std::vector<std::wstring>{L"settings.cfg"}, folder.List());
}

TEST(RegXmlTree, TypedValues)
{
    RegXmlTree tree;
    RegXmlTreeItem* pItem = tree.AddDataItem(nullptr);
    EXPECT_STREQ(L"", pItem->GetAttribValue(L"Name"));
    EXPECT_EQ(RXT_DWORD, pItem->GetType());
    pItem->PutValue(RXT_SZ, L"abc");
    pItem->PutValue(RXT_UINT16, L"0102");
    ASSERT_EQ(3u, pItem->GetListAttr().size());
    EXPECT_EQ(RXT_UINT16, pItem->GetType());
    wchar_t sz[5];
    EXPECT_EQ(1, pItem->GetValue(sz, 5));
    EXPECT_STREQ(L"0102", sz);
    EXPECT_EQ(0, pItem->GetValue(sz, 4));
    const BYTE bin[] = {0xDE, 0xAD, 0x01};
    pItem->PutBin(bin, 3, RXT_BINARY);
    EXPECT_STREQ(L"DEAD01", pItem->GetAttribValue(L"Value"));
    EXPECT_EQ(3u, pItem->GetBinSize());
    BYTE out[3] = {};
    pItem->GetBin(out, 3);
    EXPECT_EQ(0, memcmp(bin, out, 3));
    pItem->PutDWORD(0x80000000u);
    EXPECT_STREQ(L"2147483648", pItem->GetAttribValue(L"Value"));

    RegXmlTree* pSub = tree.AddSubTreeItem(L"Sub");
    ASSERT_NE(nullptr, pSub);
    EXPECT_NE(nullptr, dynamic_cast<RegXmlTreeItem*>(pSub->AddItem(L"DATA", nullptr)));
    EXPECT_NE(nullptr, dynamic_cast<RegXmlTree*>(pSub->AddSubTree(nullptr)));
}

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// A file, and either what the key holds after its import or the message of its refusal
// (the key then keeps kOld).
struct FileCase {
    const char* pszWhat;
    std::vector<unsigned char> bytes;
    std::wstring dump;     // empty: refused
    std::wstring message;  // the refusal's text
};

const char kU8Prolog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const char kGruesseUtf8[] = "Gr\xC3\xBC\xC3\x9F" "e";
const wchar_t kGruesse[] = L"Gr\x00FC\x00DF" L"e";

std::vector<unsigned char> WideDoc(const std::wstring& body)
{
    return Utf16LE(std::wstring(kProlog) + body);
}

std::wstring NumberFault(const wchar_t* pszName)
{
    return std::wstring(L"Error in the XML document in line 2:\n\nThe value '") + pszName +
           L"' is not a number of its type, or it is outside the type's range.";
}

TEST(RegXmlImport, FilesAsWrittenThroughTheImport)
{
    const std::wstring kMsgText = std::wstring(L":MessageText=SZ:") + kGruesse + L"\n";
    const std::wstring kKeyWithoutName = L"Error in the XML document in line 2:\n\nA KEY element has no name.";
    const std::vector<unsigned char> ansi = InCodePage(std::wstring(kProlog) + L"<DATA Name=\"MessageText\" Type=\"REG_SZ\" Value=\"" +
                                                           kGruesse + L"\"/>",
                                                       CP_ACP);
    const std::string valueU8 = std::string("<DATA Name=\"MessageText\" Type=\"REG_SZ\" Value=\"") + kGruesseUtf8 + "\"/>";
    const std::string valueAnsi = "<DATA Name=\"MessageText\" Type=\"REG_SZ\" Value=\"Gr\xFC\xDF" "e\"/>";
    const FileCase cases[] = {
        {"a document on one line",
         Bytes("<?xml version=\"1.0\"?><KEY Name=\"ApplyTo\"><DATA Name=\"1\" Type=\"REG_SZ\" Value=\"Users\"/></KEY>"
               "<DATA Name=\"Timeout\" Type=\"REG_DWORD\" Value=\"30\"/>"),
         L":Timeout=DWORD:30\nApplyTo:1=SZ:Users\nApplyTo\\\n", L""},
        {"the declaration and an element on one line",
         Bytes("<?xml version=\"1.0\"?><DATA Name=\"Timeout\" Value=\"30\"/>\r\n<DATA Name=\"Enable\" Value=\"1\"/>\r\n"),
         L":Enable=DWORD:1\n:Timeout=DWORD:30\n", L""},
        {"UTF-8 with a mark", Bytes("\xEF\xBB\xBF" + std::string(kU8Prolog) + valueU8), kMsgText, L""},
        {"UTF-8 without a mark, declared", Bytes(kU8Prolog + valueU8), kMsgText, L""},
        {"UTF-8 without a mark or an encoding", Bytes("<?xml version=\"1.0\"?>\r\n" + valueU8), kMsgText, L""},
        {"UTF-8 bytes declared windows-1252",
         Bytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + valueU8),
         L":MessageText=SZ:Gr\x00C3\x00BC\x00C3\x0178" L"e\n", L""},
        {"a mark outranks the declaration",
         Bytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + valueU8), kMsgText, L""},
        {"ISO-8859-1 declared", Bytes("<?xml version='1.0' encoding='iso-8859-1'?>\r\n" + valueAnsi), kMsgText, L""},
        {"ANSI bytes that are not UTF-8", ansi, kMsgText, L""},
        {"ANSI bytes declared UTF-8", Bytes(kU8Prolog + valueAnsi), L"",
         L"Error in the XML document in line 2:\n\nThe text is not valid UTF-8."},
        {"UTF-16 declared without a mark", Bytes("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + valueU8), L"",
         L"Error in the XML document in line 1:\n\nThe text is not valid UTF-16."},
        {"an unknown encoding", Bytes("<?xml version=\"1.0\" encoding=\"x-mac-klingon\"?>\r\n" + valueU8), L"",
         L"Error in the XML document in line 1:\n\nThe encoding 'x-mac-klingon' is not supported."},
        {"&#233; and &#xA;", WideDoc(L"<DATA Name=\"t\" Type=\"REG_SZ\" Value=\"caf&#233;&#xA;end\"/>"),
         L":t=SZ:caf\x00E9\nend\n", L""},
        {"&#0;", WideDoc(L"<DATA Name=\"t\" Type=\"REG_SZ\" Value=\"a&#0;\"/>"), L"",
         L"Error parsing XML document in line 2:\n\nInvalid character reference: &#0;\"/>"},
        {"&#x110000;", WideDoc(L"<DATA Name=\"t\" Type=\"REG_SZ\" Value=\"&#x110000;\"/>"), L"",
         L"Error parsing XML document in line 2:\n\nInvalid character reference: &#x110000;\"/>"},
        {"UINT32 in range", WideDoc(L"<DATA Name=\"n\" Type=\"UINT32\" Value=\"4294967295\"/>"), L":n=DWORD:4294967295\n", L""},
        {"UINT32 out of range", WideDoc(L"<DATA Name=\"n\" Type=\"UINT32\" Value=\"4294967296\"/>"), L"", NumberFault(L"n")},
        {"INT8 in range", WideDoc(L"<DATA Name=\"lo\" Type=\"INT8\" Value=\"-128\"/><DATA Name=\"hi\" Type=\"INT8\" Value=\"0x7F\"/>"),
         L":hi=DWORD:127\n:lo=DWORD:4294967168\n", L""},
        {"INT8 out of range", WideDoc(L"<DATA Name=\"n\" Type=\"INT8\" Value=\"128\"/>"), L"", NumberFault(L"n")},
        {"UINT8 negative", WideDoc(L"<DATA Name=\"n\" Type=\"UINT8\" Value=\"-1\"/>"), L"", NumberFault(L"n")},
        {"QWORD in range", WideDoc(L"<DATA Name=\"q\" Type=\"REG_QWORD\" Value=\"0x100000000\"/>"),
         L":q=T11:0000000001000000\n", L""},
        {"QWORD out of range", WideDoc(L"<DATA Name=\"q\" Type=\"REG_QWORD\" Value=\"18446744073709551616\"/>"), L"",
         NumberFault(L"q")},
        {"INT64 at its lowest", WideDoc(L"<DATA Name=\"q\" Type=\"INT64\" Value=\"-9223372036854775808\"/>"),
         L":q=T11:0000000000000080\n", L""},
        {"hexadecimal", WideDoc(L"<DATA Name=\"Timeout\" Type=\"REG_DWORD\" Value=\"0x1E\"/><DATA Name=\"b\" Value=\"0XfFfFfFfF\"/>"),
         L":Timeout=DWORD:30\n:b=DWORD:4294967295\n", L""},
        {"hexadecimal out of range", WideDoc(L"<DATA Name=\"Timeout\" Value=\"0x100000000\"/>"), L"", NumberFault(L"Timeout")},
        {"hexadecimal without digits", WideDoc(L"<DATA Name=\"Timeout\" Value=\"0x\"/>"), L"", NumberFault(L"Timeout")},
        {"an empty number", WideDoc(L"<DATA Name=\"Timeout\" Value=\"\"/>"), L"", NumberFault(L"Timeout")},
        {"<KEY>", WideDoc(L"<KEY><DATA Name=\"a\"/></KEY>"), L"", kKeyWithoutName},
        {"<KEY Name=\"\">", WideDoc(L"<DATA Name=\"a\" Value=\"1\"/>\r\n<KEY Name=\"\"/>"), L"",
         L"Error in the XML document in line 3:\n\nA KEY element has no name."},
        {"a key name with a backslash", WideDoc(L"<KEY Name=\"x\\y\"/>"), L"",
         L"Error in the XML document in line 2:\n\nThe name 'x\\y' is not a valid registry name."},
    };
    ScratchFolder folder(L"kv-xmlreg-files");
    std::wstring path = folder.File(L"in.cfg");
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ScratchKey key(L"xmlreg-files");
        SetDword(key.hKey, L"Old", 1);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        XmlParseError error;
        int nResult = ImportRegKey(key.hKey, path.c_str(), &error);
        DWORD dwError = GetLastError();
        if (c.dump.empty()) {
            EXPECT_EQ(0, nResult);
            EXPECT_NE(0u, dwError);
            EXPECT_EQ(c.message, FormatXmlParseError(error));
            EXPECT_EQ(kOld, DumpKey(key.hKey));
        } else {
            EXPECT_EQ(1, nResult) << FormatXmlParseError(error).c_str();
            EXPECT_EQ(c.dump, DumpKey(key.hKey));
        }
    }
}

// The registry writes of an import, the nth of which fails with access denied.
class FailingOps : public RegWriteOps {
public:
    explicit FailingOps(int nFailAt) : nFailAt(nFailAt) {}
    int nCalls = 0;

    int Empty(HKEY hKey) override { return Fails() ? 0 : RegWriteOps::Empty(hKey); }
    HKEY CreateSubKey(HKEY hParent, const wchar_t* pszName) override
    {
        return Fails() ? nullptr : RegWriteOps::CreateSubKey(hParent, pszName);
    }
    int SetValue(HKEY hKey, const wchar_t* pszName, DWORD dwType, const BYTE* pData, DWORD cbData) override
    {
        return Fails() ? 0 : RegWriteOps::SetValue(hKey, pszName, dwType, pData, cbData);
    }

private:
    bool Fails()
    {
        if (++nCalls != nFailAt)
            return false;
        SetLastError(ERROR_ACCESS_DENIED);
        return true;
    }
    int nFailAt;
};

// The old content has kinds that no document carries (REG_QWORD, REG_MULTI_SZ, REG_NONE,
// a text longer than a document holds), so only a copy as stored brings it back.
void FillOld(HKEY hKey)
{
    SetDword(hKey, L"Old", 1);
    const unsigned long long q = 0x1122334455667788ull;
    SetValue(hKey, L"Q", REG_QWORD, &q, sizeof(q));
    const wchar_t multi[] = L"a\0bc\0";
    SetValue(hKey, L"Multi", REG_MULTI_SZ, multi, sizeof(multi));
    SetValue(hKey, L"None", REG_NONE, nullptr, 0);
    SetText(hKey, L"Long", std::wstring(600, L'z'));
    SetText(hKey, nullptr, L"default");
    HKEY hA = RegKey::OpenKey(hKey, L"ApplyTo", 1);
    SetText(hA, L"1", L"Users");
    HKEY hB = RegKey::OpenKey(hA, L"Deeper", 1);
    SetDword(hB, L"v", 7);
    RegCloseKey(hB);
    RegCloseKey(hA);
}

TEST(RegXmlImport, AFailedWriteLeavesTheOldContentWhereverItFails)
{
    ScratchFolder folder(L"kv-xmlreg-fail");
    std::wstring path = folder.File(L"in.cfg");
    ASSERT_TRUE(WriteBytes(path, WideDoc(L"<KEY Name=\"ApplyTo\">\r\n\t<DATA Name=\"1\" Type=\"REG_SZ\" Value=\"Guests\"/>\r\n"
                                         L"\t<KEY Name=\"New\"><DATA Name=\"x\" Value=\"2\"/></KEY>\r\n</KEY>\r\n"
                                         L"<KEY Name=\"Exclude\"/>\r\n<DATA Name=\"\"/>\r\n"
                                         L"<DATA Name=\"Timeout\" Value=\"30\"/>\r\n<DATA Name=\"MessageText\" Type=\"REG_SZ\" Value=\"hi\"/>")));
    std::wstring old;
    {
        ScratchKey key(L"xmlreg-fail");
        FillOld(key.hKey);
        old = DumpKey(key.hKey);
    }
    // A run without a failure counts the writes; then each of them fails once in turn.
    FailingOps counting(0);
    std::wstring imported;
    {
        ScratchKey key(L"xmlreg-fail");
        FillOld(key.hKey);
        ASSERT_EQ(1, ImportRegKeyWith(key.hKey, path.c_str(), nullptr, counting));
        imported = DumpKey(key.hKey);
    }
    EXPECT_EQ(L":=DWORD:0\n:MessageText=SZ:hi\n:Timeout=DWORD:30\nApplyTo:1=SZ:Guests\nApplyTo\\\nApplyTo\\New:x=DWORD:2\n"
              L"ApplyTo\\New\\\nExclude\\\n",
              imported);
    ASSERT_GT(counting.nCalls, 5);
    for (int nFailAt = 1; nFailAt <= counting.nCalls; ++nFailAt) {
        SCOPED_TRACE(testing::Message() << "write " << nFailAt << " of " << counting.nCalls << " fails");
        ScratchKey key(L"xmlreg-fail");
        FillOld(key.hKey);
        FailingOps ops(nFailAt);
        EXPECT_EQ(0, ImportRegKeyWith(key.hKey, path.c_str(), nullptr, ops));
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ(old, DumpKey(key.hKey));
    }
}

TEST(RegXmlTree, NumbersOfEachType)
{
    struct NumberCase {
        int nType;
        const wchar_t* pszText;
        int nOk;
        unsigned long long qwData;
    };
    const NumberCase cases[] = {
        {RXT_DWORD, L"0", 1, 0},
        {RXT_DWORD, L" 4294967295 ", 1, 0xFFFFFFFFull},
        {RXT_DWORD, L"4294967296", 0, 0},
        {RXT_DWORD, L"-1", 0, 0},
        {RXT_DWORD, L"-0", 1, 0},
        {RXT_DWORD, L"0x1e", 1, 30},
        {RXT_DWORD, L"1e", 0, 0},
        {RXT_DWORD, L"", 0, 0},
        {RXT_DWORD, L"+", 0, 0},
        {RXT_DWORD, L"99999999999999999999999", 0, 0},
        {RXT_INT8, L"-0x80", 1, 0xFFFFFF80ull},
        {RXT_INT8, L"-129", 0, 0},
        {RXT_UINT8, L"255", 1, 255},
        {RXT_UINT8, L"256", 0, 0},
        {RXT_INT16, L"-32768", 1, 0xFFFF8000ull},
        {RXT_INT16, L"32768", 0, 0},
        {RXT_UINT16, L"0xFFFF", 1, 0xFFFF},
        {RXT_UINT16, L"0x10000", 0, 0},
        {RXT_INT32, L"-2147483648", 1, 0x80000000ull},
        {RXT_INT32, L"2147483648", 0, 0},
        {RXT_UINT32, L"0xFFFFFFFF", 1, 0xFFFFFFFFull},
        {RXT_INT64, L"9223372036854775807", 1, 0x7FFFFFFFFFFFFFFFull},
        {RXT_INT64, L"9223372036854775808", 0, 0},
        {RXT_INT64, L"-1", 1, 0xFFFFFFFFFFFFFFFFull},
        {RXT_UINT64, L"18446744073709551615", 1, 0xFFFFFFFFFFFFFFFFull},
        {RXT_UINT64, L"18446744073709551616", 0, 0},
        {RXT_QWORD, L"0xFFFFFFFFFFFFFFFF", 1, 0xFFFFFFFFFFFFFFFFull},
        {RXT_QWORD, L"0x10000000000000000", 0, 0},
        {RXT_SZ, L"1", 0, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << ": "
                                        << std::string(c.pszText, c.pszText + wcslen(c.pszText)));
        unsigned long long qw = 0x5A5A;
        EXPECT_EQ(c.nOk, ParseRegXmlNumber(c.pszText, c.nType, qw));
        if (c.nOk) {
            EXPECT_EQ(c.qwData, qw);
        }
    }
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), RegXmlNumberType(RXT_INT32));
    EXPECT_EQ(static_cast<DWORD>(REG_QWORD), RegXmlNumberType(RXT_UINT64));
    RegXmlTreeItem item(L"DATA", nullptr);
    item.AddAttrib(L"Type", L"REG_QWORD");
    EXPECT_EQ(RXT_QWORD, item.GetType());
}

} // namespace
