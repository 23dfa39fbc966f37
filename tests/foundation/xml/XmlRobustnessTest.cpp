// XmlTree against hostile text: truncated, mutated, deeply nested and huge documents
// either parse or fail cleanly, and whatever parses writes back to text that parses alike.
#include "foundation/XmlTree.h"
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

const wchar_t kSample[] =
    L"\xFEFF<?xml version=\"1.0\"?>\r\n"
    L"<KEY Name=\"ApplyTo\">\r\n"
    L"\t<DATA Name=\"\"/>\r\n"
    L"\t<DATA Name=\"1\" Type=\"REG_SZ\" Value=\"Users &amp; &apos;Guests&apos;\"/>\r\n"
    L"</KEY>\r\n"
    L"<!-- note -->\r\n"
    L"<DATA Name='Timeout' Type=\"REG_DWORD\" Value=\"10\"/>\r\n"
    L"<Text>some &lt;text&gt;</Text>\r\n";

std::wstring PutText(const XmlTree& tree)
{
    wchar_t* pCount = nullptr;
    std::wstring text(tree.Put(pCount), L'\0');
    wchar_t* pOut = &text[0];
    tree.Put(pOut);
    text.pop_back();
    return text;
}

// Parses quietly; when it succeeds, the written text must parse and write back unchanged.
int ParseAndCheck(const std::wstring& doc)
{
    XmlTree tree;
    const wchar_t* p = doc.c_str();
    int nResult = tree.Get(p);
    EXPECT_TRUE(p >= doc.c_str() && p <= doc.c_str() + doc.size());
    if (nResult) {
        std::wstring text = PutText(tree);
        XmlTree again;
        const wchar_t* q = text.c_str();
        EXPECT_EQ(1, again.Get(q)) << "written text does not parse";
        // A second byte-order mark is prolog text that the next parse skips as the mark.
        if (!tree.GetProlog() || tree.GetProlog()[0] != 0xFEFF) {
            EXPECT_EQ(text, PutText(again));
        }
    }
    return nResult;
}

TEST(XmlRobustness, EveryTruncationParsesOrFails)
{
    std::wstring doc(kSample);
    ASSERT_EQ(1, ParseAndCheck(doc));
    int nParsed = 0;
    for (size_t n = 0; n < doc.size(); ++n)
        nParsed += ParseAndCheck(doc.substr(0, n));
    // Cuts after a complete element still parse; the others fail.
    EXPECT_GT(nParsed, 0);
    EXPECT_LT(nParsed, static_cast<int>(doc.size()));
}

TEST(XmlRobustness, MutatedDocumentsParseOrFail)
{
    std::mt19937 rng(20261221);
    const wchar_t kAlphabet[] = L"<>/=\"'&;!-? \r\n\tKEYDATAName\x0\xFEFF\xD800\xFFFF";
    std::wstring doc(kSample);
    int nParsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::wstring m = doc;
        int nEdits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < nEdits; ++e) {
            size_t nPos = rng() % m.size();
            wchar_t c = kAlphabet[rng() % (sizeof(kAlphabet) / sizeof(wchar_t) - 1)];
            switch (rng() % 3) {
            case 0: m[nPos] = c; break;
            case 1: m.insert(m.begin() + static_cast<std::ptrdiff_t>(nPos), c); break;
            default: m.erase(nPos, 1 + rng() % 8); break;
            }
            if (m.empty())
                m = L"<";
        }
        nParsed += ParseAndCheck(m);
    }
    EXPECT_GT(nParsed, 0);
}

TEST(XmlRobustness, NestingIsLimited)
{
    auto Nested = [](int nLevels) {
        std::wstring doc;
        for (int i = 0; i < nLevels - 1; ++i)
            doc += L"<a>";
        doc += L"<a/>";
        for (int i = 0; i < nLevels - 1; ++i)
            doc += L"</a>";
        return doc;
    };
    EXPECT_EQ(1, ParseAndCheck(Nested(XmlTree::nMaxParseDepth + 1)));
    EXPECT_EQ(0, ParseAndCheck(Nested(XmlTree::nMaxParseDepth + 2)));
    std::wstring deep;
    for (int i = 0; i < 200000; ++i)
        deep += L"<a>";
    EXPECT_EQ(0, ParseAndCheck(deep));
}

TEST(XmlRobustness, HugeAttributesAndBodies)
{
    std::wstring big(4 * 1024 * 1024, L'x');
    big[1000] = L'&';
    std::wstring doc = L"<a v=\"" + big + L"\">" + big + L"</a>";
    XmlTree tree;
    const wchar_t* p = doc.c_str();
    ASSERT_EQ(1, tree.Get(p));
    EXPECT_EQ(big.size(), wcslen(tree.FindItem(L"a")->GetAttribValue(L"v")));
    EXPECT_EQ(big.size(), wcslen(tree.FindItem(L"a")->GetBody()));

    std::wstring unclosed = L"<a v=\"" + big;
    EXPECT_EQ(0, ParseAndCheck(unclosed));
    std::wstring manyAttribs = L"<a";
    for (int i = 0; i < 100000; ++i)
        manyAttribs += L" v='1'";
    manyAttribs += L"/>";
    EXPECT_EQ(1, ParseAndCheck(manyAttribs));
}

} // namespace
