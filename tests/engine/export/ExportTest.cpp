// Settings files: the exact file of the defaults, round trips, what an import takes from
// a file, and that no file can leave the option set half replaced.
#include "tests/engine/export/ExportFixture.h"
#include <random>
#include <vector>

namespace {

const wchar_t kProlog[] = L"<?xml version=\"1.0\"?>\r\n";

TEST_F(ExportTest, DefaultsGiveTheGoldenFile)
{
    MyOpts opts;
    opts.Reset();
    std::wstring path = File(L"Kelvane.cfg");
    ASSERT_EQ(1, opts.Export(nullptr, path.c_str()));
    std::vector<unsigned char> golden = ReadBytes(KV_EXPORT_GOLDEN_DIR L"/defaults.cfg");
    ASSERT_EQ(2340u, golden.size());
    EXPECT_EQ(golden, ReadBytes(path));
}

struct RoundTripCase {
    const char* pszWhat;
    void (*pfnFill)(MyOpts&);
};

TEST_F(ExportTest, RoundTrips)
{
    const RoundTripCase cases[] = {
        {"defaults", [](MyOpts& o) { o.Reset(); }},
        {"every setting changed", ChangeEverything},
        {"configured as disabled", [](MyOpts& o) { ChangeEverything(o); o.nConfigured = 2; o.bEnable = 0; }},
        {"not configured", [](MyOpts& o) { ChangeEverything(o); o.nConfigured = 0; }},
        {"texts of 300", [](MyOpts& o) {
             o.Reset();
             SetText(o.szMsgText, std::wstring(299, L'a') + L"&");
             SetText(o.szMsgTextLocked, std::wstring(300, L'<'));
         }},
        {"texts of 511", [](MyOpts& o) {
             o.Reset();
             SetText(o.szMsgText, std::wstring(510, L'b') + L"\"");
             SetText(o.szMsgTextLocked, L"%d " + std::wstring(508, L'c'));
         }},
        {"empty lists", [](MyOpts& o) { o.Reset(); o.listInclude.RemoveAll(); o.listExclude.RemoveAll(); }},
        {"a long list", [](MyOpts& o) {
             o.Reset();
             for (int i = 0; i < 25; ++i)
                 o.listInclude.Add((L"Group " + std::to_wstring(i)).c_str());
         }},
    };
    std::wstring path = File(L"round.cfg");
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        MyOpts stored;
        c.pfnFill(stored);
        ASSERT_EQ(1, stored.Export(nullptr, path.c_str()));
        MyOpts loaded;
        ChangeOtherwise(loaded);
        ASSERT_EQ(1, loaded.Import(nullptr, path.c_str()));
        EXPECT_EQ(0, loaded.IsDifferent(&stored));
        EXPECT_EQ(stored.nConfigured, loaded.nConfigured);
        EXPECT_STREQ(stored.szMsgText, loaded.szMsgText);
        EXPECT_STREQ(stored.szMsgTextLocked, loaded.szMsgTextLocked);
        // List order is kept, which the comparison above does not look at.
        ASSERT_EQ(stored.listInclude.GetCount(), loaded.listInclude.GetCount());
        for (int i = 0; i < stored.listInclude.GetCount(); ++i)
            EXPECT_STREQ(stored.listInclude.GetAt(i), loaded.listInclude.GetAt(i));
    }
}

// Builds a file from DATA lines (and optional KEY blocks) after the prolog.
std::wstring Doc(const std::wstring& body)
{
    return kProlog + body;
}

std::wstring Data(const wchar_t* pszName, const wchar_t* pszType, const std::wstring& value)
{
    return std::wstring(L"<DATA Name=\"") + pszName + L"\" Type=\"" + pszType + L"\" Value=\"" + value + L"\"/>\r\n";
}

struct ImportCase {
    const char* pszWhat;
    std::wstring doc;
    int nResult;
    // Checks the set after the import; for a failed one it is the set from before.
    void (*pfnCheck)(const MyOpts&);
};

void ExpectDefaultsBut(const MyOpts& o, int nTimeout)
{
    MyOpts defaults;
    defaults.Reset();
    defaults.nConfigured = 2;
    defaults.nIdleTimeout = nTimeout;
    EXPECT_EQ(0, o.IsDifferent(&defaults));
}

void ExpectUnchanged(const MyOpts& o)
{
    MyOpts before;
    ChangeOtherwise(before);
    EXPECT_EQ(0, o.IsDifferent(&before));
}

TEST_F(ExportTest, WhatAnImportTakes)
{
    const std::wstring timeout = Data(L"Timeout", L"REG_DWORD", L"30");
    const ImportCase cases[] = {
        {"values absent from the file take their defaults", Doc(timeout), 1,
         [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"a number stored as text", Doc(Data(L"Timeout", L"REG_SZ", L"30")), 1,
         [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"a number without type", Doc(L"<DATA Name=\"Timeout\" Value=\"30\"/>"), 1,
         [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"power action out of range", Doc(Data(L"ShutdownAction", L"REG_DWORD", L"7")), 1,
         [](const MyOpts& o) { EXPECT_EQ(1, o.nShutdownAction); }},
        {"NotConfigured 0 and Enable 0 are disabled",
         Doc(Data(L"NotConfigured", L"REG_DWORD", L"0") + Data(L"Enable", L"REG_DWORD", L"0")), 1,
         [](const MyOpts& o) { EXPECT_EQ(2, o.nConfigured); }},
        {"NotConfigured 0 and Enable 1 are enabled",
         Doc(Data(L"NotConfigured", L"REG_DWORD", L"0") + Data(L"Enable", L"REG_DWORD", L"1")), 1,
         [](const MyOpts& o) { EXPECT_EQ(1, o.nConfigured); EXPECT_EQ(1, o.bEnable); }},
        {"NotConfigured 1 is not configured",
         Doc(Data(L"NotConfigured", L"REG_DWORD", L"1") + Data(L"Enable", L"REG_DWORD", L"1")), 1,
         [](const MyOpts& o) { EXPECT_EQ(0, o.nConfigured); }},
        {"a list without entries is empty", Doc(L"<KEY Name=\"ApplyTo\">\r\n\t<DATA Name=\"\"/>\r\n</KEY>\r\n" + timeout), 1,
         [](const MyOpts& o) { EXPECT_EQ(0, o.listInclude.GetCount()); EXPECT_EQ(1, o.listExclude.GetCount()); }},
        {"a file without lists keeps the default groups", Doc(timeout), 1,
         [](const MyOpts& o) { EXPECT_STREQ(L"Remote Desktop Users", o.listInclude.GetAt(2)); }},
        {"list entries are read up to the first gap",
         Doc(L"<KEY Name=\"Exclude\"><DATA Name=\"1\" Type=\"REG_SZ\" Value=\"A\"/><DATA Name=\"3\" Type=\"REG_SZ\" Value=\"C\"/></KEY>"),
         1, [](const MyOpts& o) { ASSERT_EQ(1, o.listExclude.GetCount()); EXPECT_STREQ(L"A", o.listExclude.GetAt(0)); }},
        {"a text of 300 characters", Doc(Data(L"MessageText", L"REG_SZ", std::wstring(300, L'x'))), 1,
         [](const MyOpts& o) { EXPECT_EQ(300u, wcslen(o.szMsgText)); }},
        {"a text of 512 characters is empty", Doc(Data(L"MessageText", L"REG_SZ", std::wstring(512, L'x'))), 1,
         [](const MyOpts& o) { EXPECT_STREQ(L"", o.szMsgText); }},
        {"unknown elements and values are written and ignored",
         Doc(L"<Other Name=\"Foo\" Value=\"1\"/><KEY Name=\"Extra\"><DATA Name=\"x\"/></KEY>" + timeout), 1,
         [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"malformed", Doc(timeout + L"<DATA Name=\"Enable\" Value=1/>"), 0, ExpectUnchanged},
        {"a key with an empty name", Doc(timeout + L"<KEY Name=\"\"/>"), 0, ExpectUnchanged},
        {"a key name with a backslash", Doc(L"<KEY Name=\"..\\..\\Run\"/>" + timeout), 0, ExpectUnchanged},
        {"a value name of 256 characters", Doc(Data(std::wstring(256, L'v').c_str(), L"REG_DWORD", L"1") + timeout), 0,
         ExpectUnchanged},
        {"nested too deeply",
         Doc(L"<KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\"><KEY Name=\"a\">"
             L"<KEY Name=\"a\"><KEY Name=\"a\"><DATA/></KEY></KEY></KEY></KEY></KEY></KEY></KEY></KEY></KEY>"),
         0, ExpectUnchanged},
        {"only a prolog", Doc(L""), 0, ExpectUnchanged},
        {"the declaration and the first setting on one line",
         L"<?xml version=\"1.0\"?>" + timeout + Data(L"MessageTimeout", L"REG_DWORD", L"5"), 1,
         [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"a document on one line",
         L"<?xml version=\"1.0\"?><KEY Name=\"Exclude\"><DATA Name=\"1\" Type=\"REG_SZ\" Value=\"Guests\"/></KEY>"
         L"<DATA Name=\"Timeout\" Type=\"REG_DWORD\" Value=\"30\"/>",
         1, [](const MyOpts& o) {
             EXPECT_EQ(30, o.nIdleTimeout);
             ASSERT_EQ(1, o.listExclude.GetCount());
             EXPECT_STREQ(L"Guests", o.listExclude.GetAt(0));
         }},
        {"a hexadecimal number", Doc(Data(L"Timeout", L"REG_DWORD", L"0x1E")), 1,
         [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"a typed number", Doc(Data(L"Timeout", L"UINT16", L"30")), 1, [](const MyOpts& o) { ExpectDefaultsBut(o, 30); }},
        {"a number outside its type", Doc(Data(L"Timeout", L"INT8", L"300")), 0, ExpectUnchanged},
        {"a key without a name", Doc(timeout + L"<KEY><DATA Name=\"1\" Type=\"REG_SZ\" Value=\"x\"/></KEY>"), 0,
         ExpectUnchanged},
        {"numeric character references", Doc(Data(L"MessageText", L"REG_SZ", L"caf&#233;&#xA;&#X21;")), 1,
         [](const MyOpts& o) { EXPECT_STREQ(L"caf\x00E9\n!", o.szMsgText); }},
        {"a reference that names no character", Doc(Data(L"MessageText", L"REG_SZ", L"&#0;")), 0, ExpectUnchanged},
    };
    std::wstring path = File(L"import.cfg");
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(WriteBytes(path, Utf16LE(c.doc)));
        MyOpts opts;
        ChangeOtherwise(opts);
        EXPECT_EQ(c.nResult, opts.Import(nullptr, path.c_str()));
        c.pfnCheck(opts);
        EXPECT_EQ(0, opts.bTemp);
    }

    MyOpts opts;
    ChangeOtherwise(opts);
    EXPECT_EQ(0, opts.Import(nullptr, File(L"missing.cfg").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    ExpectUnchanged(opts);
}

// A file whose number lies outside its setting's range is refused whole, naming the value
// and what the file holds; the set stays as it was. The ends of each range are taken.
TEST_F(ExportTest, ImportRefusesNumbersOutsideTheirRanges)
{
    struct RangeCase {
        const wchar_t* pszName;
        const wchar_t* pszType;
        const wchar_t* pszValue;
    };
    std::vector<RangeCase> refused;
    for (const wchar_t* pszName : {L"Timeout", L"MessageTimeout", L"ShutdownTimeout"}) {
        refused.push_back({pszName, L"REG_SZ", L""});
        refused.push_back({pszName, L"REG_DWORD", L"0"});
        refused.push_back({pszName, L"REG_DWORD", L"10000"});
    }
    for (const RangeCase& c : {RangeCase{L"PercentCPU", L"REG_SZ", L""}, RangeCase{L"PercentCPU", L"REG_DWORD", L"0"},
                               RangeCase{L"PercentCPU", L"REG_SZ", L"-5"}, RangeCase{L"PercentCPU", L"REG_DWORD", L"101"},
                               RangeCase{L"PercentCPU", L"REG_SZ", L"25 percent"}})
        refused.push_back(c);
    const std::wstring path = File(L"range.cfg");
    for (const RangeCase& c : refused) {
        SCOPED_TRACE(testing::Message() << std::string(c.pszName, c.pszName + wcslen(c.pszName)) << " \""
                                        << std::string(c.pszValue, c.pszValue + wcslen(c.pszValue)) << "\"");
        // The bad value among good ones, after them: nothing of the file is taken.
        ASSERT_TRUE(WriteBytes(path, Utf16LE(Doc(Data(L"Enable", L"REG_DWORD", L"1") +
                                                 Data(L"MonitorCPU", L"REG_DWORD", L"1") +
                                                 Data(c.pszName, c.pszType, c.pszValue)))));
        MyOpts opts;
        ChangeOtherwise(opts);
        MyOpts::RefusedValue why;
        EXPECT_EQ(0, opts.Import(nullptr, path.c_str(), &why));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
        ASSERT_NE(nullptr, why.pInfo);
        EXPECT_STREQ(c.pszName, why.pInfo->pszName);
        EXPECT_STREQ(c.pszValue, why.szHeld);
        ExpectUnchanged(opts);
        EXPECT_EQ(0, opts.bTemp);
    }

    const RangeCase taken[] = {
        {L"Timeout", L"REG_DWORD", L"1"},        {L"MessageTimeout", L"REG_DWORD", L"9999"},
        {L"ShutdownTimeout", L"REG_SZ", L" 17 "}, {L"PercentCPU", L"REG_DWORD", L"100"},
        {L"PercentCPU", L"REG_SZ", L"1"},
    };
    for (const RangeCase& c : taken) {
        SCOPED_TRACE(std::string(c.pszName, c.pszName + wcslen(c.pszName)));
        ASSERT_TRUE(WriteBytes(path, Utf16LE(Doc(Data(c.pszName, c.pszType, c.pszValue)))));
        MyOpts opts;
        ChangeOtherwise(opts);
        MyOpts::RefusedValue why;
        EXPECT_EQ(1, opts.Import(nullptr, path.c_str(), &why));
        EXPECT_EQ(nullptr, why.pInfo);
        EXPECT_EQ(_wtoi(c.pszValue), *opts.NumberMember(c.pszName));
    }
}

TEST_F(ExportTest, Utf8AndAnsiCopiesImportAlike)
{
    // UTF-8 without a mark, as current editors save it, is read as UTF-8.
    {
        const std::string doc = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DATA Name=\"MessageText\" Type=\"REG_SZ\" "
                                            "Value=\"Gr\xC3\xBC\xC3\x9F" "e\"/>\r\n");
        std::wstring path = File(L"utf8.cfg");
        ASSERT_TRUE(WriteBytes(path, std::vector<unsigned char>(doc.begin(), doc.end())));
        MyOpts loaded;
        ASSERT_EQ(1, loaded.Import(nullptr, path.c_str()));
        EXPECT_STREQ(L"Gr\x00FC\x00DF" L"e", loaded.szMsgText);
    }
    MyOpts stored;
    ChangeEverything(stored);
    std::wstring path = File(L"utf16.cfg");
    ASSERT_EQ(1, stored.Export(nullptr, path.c_str()));
    std::vector<unsigned char> bytes = ReadBytes(path);
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));

    for (UINT uCodePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        SCOPED_TRACE(uCodePage);
        std::wstring copy = File(L"copy.cfg");
        ASSERT_TRUE(WriteBytes(copy, InCodePage(text, uCodePage)));
        MyOpts loaded;
        ChangeOtherwise(loaded);
        ASSERT_EQ(1, loaded.Import(nullptr, copy.c_str()));
        EXPECT_EQ(0, loaded.IsDifferent(&stored));
    }
}

TEST_F(ExportTest, ExportThatCannotWriteReportsFailure)
{
    MyOpts opts;
    ChangeEverything(opts);
    EXPECT_EQ(0, opts.Export(nullptr, File(L"no\\such\\folder.cfg").c_str()));
    EXPECT_NE(0u, GetLastError());
    EXPECT_EQ(0, opts.bTemp);
}

// Many mutated copies of an export: each one imports or fails, never crashes, and leaves
// the option set either exactly as a fresh import of that file gives it, or unchanged.
TEST_F(ExportTest, MutatedFilesImportOrFailCleanly)
{
    MyOpts stored;
    ChangeEverything(stored);
    std::wstring original = File(L"original.cfg");
    ASSERT_EQ(1, stored.Export(nullptr, original.c_str()));
    const std::vector<unsigned char> bytes = ReadBytes(original);
    const char kBytes[] = "<>/=\"'&;!-? \r\n\t\xFF\xFE\xEF\xBB\xBF";

    std::mt19937 rng(5);
    std::wstring path = File(L"mutant.cfg");
    int nImported = 0;
    int nFailed = 0;
    const int nMutants = 4000;
    for (int i = 0; i < nMutants; ++i) {
        std::vector<unsigned char> m = bytes;
        int nEdits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < nEdits && !m.empty(); ++e) {
            size_t nPos = rng() % m.size();
            switch (rng() % 6) {
            case 0: m[nPos] = static_cast<unsigned char>(rng()); break;
            case 1: m[nPos] = static_cast<unsigned char>(kBytes[rng() % (sizeof(kBytes) - 1)]); break;
            case 2: m.insert(m.begin() + static_cast<std::ptrdiff_t>(nPos), static_cast<unsigned char>(kBytes[rng() % (sizeof(kBytes) - 1)])); break;
            case 3: m.erase(m.begin() + static_cast<std::ptrdiff_t>(nPos), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), nPos + 1 + rng() % 64))); break;
            case 4: m.resize(nPos); break;
            default: {
                size_t nFrom = rng() % m.size();
                size_t nLen = std::min<size_t>(1 + rng() % 200, m.size() - nFrom);
                std::vector<unsigned char> part(m.begin() + static_cast<std::ptrdiff_t>(nFrom), m.begin() + static_cast<std::ptrdiff_t>(nFrom + nLen));
                m.insert(m.begin() + static_cast<std::ptrdiff_t>(nPos), part.begin(), part.end());
                break;
            }
            }
        }
        ASSERT_TRUE(WriteBytes(path, m));
        MyOpts opts;
        ChangeOtherwise(opts);
        int nResult = opts.Import(nullptr, path.c_str());
        if (nResult) {
            ++nImported;
            MyOpts fresh;
            fresh.Reset();
            ASSERT_EQ(1, fresh.Import(nullptr, path.c_str()));
            ASSERT_EQ(0, opts.IsDifferent(&fresh)) << "mutant " << i << " left part of the earlier set";
            ASSERT_TRUE(opts.nShutdownAction >= 1 && opts.nShutdownAction <= 3);
        } else {
            ++nFailed;
            MyOpts before;
            ChangeOtherwise(before);
            ASSERT_EQ(0, opts.IsDifferent(&before)) << "mutant " << i << " changed the set although it failed";
        }
    }
    // Both outcomes occur often: the mutations reach past the parser.
    EXPECT_GT(nImported, nMutants / 20);
    EXPECT_GT(nFailed, nMutants / 20);
}

} // namespace
