// Mini-HTML text helpers: tag stripping, case-insensitive matching and escaping.
#include "toolkit/HtmlMarkup.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(HtmlMarkup, StripTags)
{
    struct Case {
        const wchar_t* pszIn;
        const wchar_t* pszOut;
    } cases[] = {
        {L"a<b>b</b><br>c", L"ab\r\nc"},
        {L"<B>Bold</b> &amp; <A1>link</a1>", L"Bold &amp; link"},
        {L"one<BR>two<brhalf>three", L"one\r\ntwothree"},
        {L"", L""},
        {L"no tags", L"no tags"},
        {L"cut <inside", L"cut "},
        {L"a > b", L"a > b"},
    };
    for (const Case& c : cases) {
        int n = HtmlMarkup::GetHTMLTextStripTags(c.pszIn, nullptr);
        std::wstring out(n, L'?');
        EXPECT_EQ(n, HtmlMarkup::GetHTMLTextStripTags(c.pszIn, &out[0]));
        EXPECT_EQ(static_cast<int>(wcslen(c.pszOut)) + 1, n);
        EXPECT_STREQ(c.pszOut, out.c_str());
    }
}

TEST(HtmlMarkup, ItemsMatchWithoutRegardToCaseAndWithinTheirBound)
{
    const wchar_t sz[] = L"x<bR>y</CeNtEr>";
    const wchar_t* p = sz + 1;
    EXPECT_TRUE(HtmlMarkup::IsNextItem(&p, HtmlMarkup::pszBR));
    EXPECT_EQ(sz + 5, p);
    p = sz + 1;
    EXPECT_FALSE(HtmlMarkup::IsNextItem(&p, sz + 4, HtmlMarkup::pszBR)) << "the bound cuts the tag";
    EXPECT_EQ(sz + 1, p);
    EXPECT_EQ(sz + 6, HtmlMarkup::FindNextItem(sz, HtmlMarkup::pszKet_CENTER));
    EXPECT_EQ(nullptr, HtmlMarkup::FindNextItem(sz, sz + 14, HtmlMarkup::pszKet_CENTER));
    EXPECT_EQ(nullptr, HtmlMarkup::FindNextItem(sz, L"<b>"));
}

TEST(HtmlMarkup, EscapeTurnsMarkupCharactersIntoEntities)
{
    struct Case {
        const wchar_t* pszIn;
        const wchar_t* pszOut;
    } cases[] = {
        {L"", L""},
        {L"plain name", L"plain name"},
        {L"<a href=x>PC</a>", L"&lt;a href=x&gt;PC&lt;/a&gt;"},
        {L"Tom & Jerry", L"Tom &amp; Jerry"},
        {L"&lt;", L"&amp;lt;"},
        {L"C:\\Users\\<x>", L"C:\\Users\\&lt;x&gt;"},
    };
    for (const Case& c : cases) {
        wchar_t sz[64];
        EXPECT_EQ(static_cast<int>(wcslen(c.pszOut)) + 1, HtmlEscape(c.pszIn, sz, 64));
        EXPECT_STREQ(c.pszOut, sz);
        EXPECT_EQ(static_cast<int>(wcslen(c.pszOut)) + 1, HtmlEscape(c.pszIn, nullptr, 0));
    }
    EXPECT_EQ(1, HtmlEscape(nullptr, nullptr, 0));
}

// A short buffer gets whole characters and whole entities only, always terminated.
TEST(HtmlMarkup, EscapeIntoAShortBufferNeverCutsAnEntity)
{
    struct Case {
        size_t nOut;
        const wchar_t* pszOut;
    } cases[] = {{1, L""}, {2, L"a"}, {3, L"a"}, {6, L"a"}, {7, L"a&amp;"}, {8, L"a&amp;b"}, {9, L"a&amp;b"}};
    for (const Case& c : cases) {
        wchar_t sz[16];
        wmemset(sz, L'#', 16);
        EXPECT_EQ(12, HtmlEscape(L"a&b<", sz, c.nOut)) << c.nOut;
        EXPECT_STREQ(c.pszOut, sz) << c.nOut;
        EXPECT_EQ(L'#', sz[c.nOut]) << "written past the buffer";
    }
}

}  // namespace
