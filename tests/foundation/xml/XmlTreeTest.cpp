// XmlTree: what documents parse into, and the exact text the writer gives back.
#include "foundation/XmlTree.h"
#include <gtest/gtest.h>
#include <climits>
#include <memory>
#include <string>

namespace {

std::wstring PutText(const XmlTree& tree)
{
    wchar_t* pCount = nullptr;
    size_t n = tree.Put(pCount);
    std::wstring text(n, L'#');
    wchar_t* pOut = &text[0];
    EXPECT_EQ(n, tree.Put(pOut));
    EXPECT_EQ(&text[0] + n, pOut);
    EXPECT_EQ(L'\0', text[n - 1]);
    text.resize(n - 1);
    return text;
}

struct ParsedDoc {
    XmlTree tree;
    int nResult = 0;
    explicit ParsedDoc(const wchar_t* pszDoc)
    {
        const wchar_t* p = pszDoc;
        nResult = tree.Get(p);
    }
};

TEST(XmlTree, DeclarationAndEmptyRootRoundTrip)
{
    ParsedDoc doc(L"<?xml version=\"1.0\"?>\r\n<root/>\r\n");
    ASSERT_EQ(1, doc.nResult);
    ASSERT_STREQ(L"<?xml version=\"1.0\"?>", doc.tree.GetProlog());
    ASSERT_EQ(1, doc.tree.GetCount());
    XmlTreeItem* pRoot = doc.tree.FindItem(L"root");
    ASSERT_NE(nullptr, pRoot);
    EXPECT_TRUE(pRoot->GetListAttr().empty());
    EXPECT_EQ(nullptr, pRoot->GetBody());
    EXPECT_EQ(nullptr, doc.tree.FindSubTree(L"root"));
    EXPECT_EQ(L"<?xml version=\"1.0\"?>\r\n<root/>\r\n", PutText(doc.tree));
}

TEST(XmlTree, WriterIndentsEscapesAndClosesByContent)
{
    XmlTree tree;
    XmlTreeItem* pTop = tree.AddItem(L"top", nullptr);
    pTop->AddAttrib(L"a", L"say \"hi\" & 'bye' <now>");
    XmlTree* pSub = tree.AddSubTree(pTop);
    ASSERT_NE(nullptr, pSub);
    pSub->AddItem(L"text", L"1 < 2 & 3 > 2");
    pSub->AddItem(L"empty", L"");
    XmlTree* pDeeper = pSub->AddSubTree(pSub->AddItem(L"inner", L"body is not written"));
    pDeeper->AddItem(L"leaf", nullptr)->AddAttrib(L"x", L"1");
    tree.AddItem(L"second", nullptr);

    EXPECT_EQ(L"<?xml version=\"1.0\"?>\r\n"
              L"<top a=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;now&gt;\">\r\n"
              L"\t<text>1 &lt; 2 &amp; 3 &gt; 2</text>\r\n"
              L"\t<empty></empty>\r\n"
              L"\t<inner>\r\n"
              L"\t\t<leaf x=\"1\"/>\r\n"
              L"\t</inner>\r\n"
              L"</top>\r\n"
              L"<second/>\r\n",
              PutText(tree));

    // The text parses back into the same tree, except that an empty body is no body and
    // the body beside children was never written.
    std::wstring text = PutText(tree);
    ParsedDoc again(text.c_str());
    ASSERT_EQ(1, again.nResult);
    std::wstring expected = text;
    expected.replace(expected.find(L"<empty></empty>"), 15, L"<empty/>");
    EXPECT_EQ(expected, PutText(again.tree));
    XmlTree* pAgainSub = again.tree.FindSubTree(L"top");
    ASSERT_NE(nullptr, pAgainSub);
    EXPECT_STREQ(L"1 < 2 & 3 > 2", pAgainSub->FindItem(L"text")->GetBody());
    EXPECT_STREQ(L"say \"hi\" & 'bye' <now>", again.tree.FindItem(L"top")->GetAttribValue(L"A"));
}

// What one element of a parsed document holds.
struct ElementCase {
    const wchar_t* pszDoc;
    const wchar_t* pszBody;   // null: no body expected
    const wchar_t* pszAttr;   // value of attribute "v", null: none expected
    const wchar_t* pszWritten; // the element's line as written back
};

TEST(XmlTree, ElementContentTable)
{
    const ElementCase cases[] = {
        {L"<e></e>", nullptr, nullptr, L"<e/>\r\n"},
        {L"<e>  \r\n\t </e>", nullptr, nullptr, L"<e/>\r\n"},
        {L"<e>\r\n  text  </e>", L"text  ", nullptr, L"<e>text  </e>\r\n"},
        {L"<e>&AMP;&lt;&Apos;&#65;&bogus;&</e>", L"&<'A&bogus;&", nullptr, L"<e>&amp;&lt;&apos;A&amp;bogus;&amp;</e>\r\n"},
        {L"<e v=\"caf&#233;&#xA;&#X1f600;&#00065;\"/>", nullptr, L"caf\x00E9\n\xD83D\xDE00" L"A",
         L"<e v=\"caf\x00E9\n\xD83D\xDE00" L"A\"/>\r\n"},
        {L"<e v='say \"x\"'/>", nullptr, L"say \"x\"", L"<e v=\"say &quot;x&quot;\"/>\r\n"},
        {L"<e v=\"a&QUOT;b&gt;\"/>", nullptr, L"a\"b>", L"<e v=\"a&quot;b&gt;\"/>\r\n"},
        {L"<e v=\"line1\r\nline2\"/>", nullptr, L"line1\r\nline2", L"<e v=\"line1\r\nline2\"/>\r\n"},
        {L"< e\r\n v = 'x' / >", nullptr, L"x", L"<e v=\"x\"/>\r\n"},
        {L"<e/><!-- between\r\n -->  <!-- more -->\r\n", nullptr, nullptr, L"<e/>\r\n"},
        {L"<e>body</ e >  <!-- trailing comment -->  \r\n", L"body", nullptr, L"<e>body</e>\r\n"},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "document: " << std::string(c.pszDoc, c.pszDoc + wcslen(c.pszDoc)));
        ParsedDoc doc(c.pszDoc);
        ASSERT_EQ(1, doc.nResult);
        XmlTreeItem* pItem = doc.tree.FindItem(L"e");
        ASSERT_NE(nullptr, pItem);
        if (c.pszBody)
            EXPECT_STREQ(c.pszBody, pItem->GetBody());
        else
            EXPECT_EQ(nullptr, pItem->GetBody());
        if (c.pszAttr)
            EXPECT_STREQ(c.pszAttr, pItem->GetAttribValue(L"v"));
        else
            EXPECT_TRUE(pItem->GetListAttr().empty());
        EXPECT_EQ(std::wstring(L"<?xml version=\"1.0\"?>\r\n") + c.pszWritten, PutText(doc.tree));
    }
}

// What stands before the first element's "<", as the prolog, and how many elements follow.
struct PrologCase {
    const wchar_t* pszDoc;
    const wchar_t* pszProlog;  // null: none
    int nElements;
};

TEST(XmlTree, PrologEndsAtTheFirstElement)
{
    const PrologCase cases[] = {
        {L"<?xml version=\"1.0\"?><DATA Name=\"Timeout\"/>\r\n<DATA Name=\"b\"/>", L"<?xml version=\"1.0\"?>", 2},
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b/><c x=\"1\"/></a>", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 1},
        {L"<?xml version=\"1.0\"?> <!-- <hidden/> --> <!DOCTYPE a> <a/>", L"<?xml version=\"1.0\"?> <!-- <hidden/> --> <!DOCTYPE a>", 1},
        {L"<?xml version=\"1.0\"?>\r\n\r\n  <a/>", L"<?xml version=\"1.0\"?>", 1},
        {L"  <a/><b/>", nullptr, 2},
    };
    for (const PrologCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "document: " << std::string(c.pszDoc, c.pszDoc + wcslen(c.pszDoc)));
        ParsedDoc doc(c.pszDoc);
        ASSERT_EQ(1, doc.nResult);
        if (c.pszProlog)
            EXPECT_STREQ(c.pszProlog, doc.tree.GetProlog());
        else
            EXPECT_EQ(nullptr, doc.tree.GetProlog());
        EXPECT_EQ(c.nElements, doc.tree.GetCount());
    }
    // The one-line document keeps its element and its child level.
    ParsedDoc one(L"<?xml version=\"1.0\"?><a><b/><c x=\"1\"/></a>");
    ASSERT_EQ(1, one.nResult);
    EXPECT_EQ(L"<?xml version=\"1.0\"?>\r\n<a>\r\n\t<b/>\r\n\t<c x=\"1\"/>\r\n</a>\r\n", PutText(one.tree));
}

TEST(XmlTree, ElementsKnowTheLineOfTheirStartTag)
{
    ParsedDoc doc(L"<?xml version=\"1.0\"?>\r\n<a>\r\n\t<b\r\n x='1'/><c/>\r\n</a>");
    ASSERT_EQ(1, doc.nResult);
    EXPECT_EQ(2u, doc.tree.FindItem(L"a")->nLine);
    XmlTree* pSub = doc.tree.FindSubTree(L"a");
    ASSERT_NE(nullptr, pSub);
    EXPECT_EQ(3u, pSub->FindItem(L"b")->nLine);
    EXPECT_EQ(4u, pSub->FindItem(L"c")->nLine);
    XmlTree built;
    EXPECT_EQ(0u, built.AddItem(L"x", nullptr)->nLine);
}

TEST(XmlTree, PrologIsTheLinesBeforeTheFirstElement)
{
    ParsedDoc doc(L"\xFEFF<?xml version=\"1.0\"?>\r\n<!-- made by hand -->\n  <a/>\r\n<b/>");
    ASSERT_EQ(1, doc.nResult);
    EXPECT_STREQ(L"<?xml version=\"1.0\"?>\r\n<!-- made by hand -->", doc.tree.GetProlog());
    EXPECT_EQ(2, doc.tree.GetCount());

    ParsedDoc first(L"<a/>");
    ASSERT_EQ(1, first.nResult);
    EXPECT_EQ(nullptr, first.tree.GetProlog());
    EXPECT_EQ(L"<?xml version=\"1.0\"?>\r\n<a/>\r\n", PutText(first.tree));
}

TEST(XmlTree, GetLeavesThePointerWhereParsingStopped)
{
    const wchar_t* pszDoc = L"<a/>\r\n<b x='1'/>";
    const wchar_t* p = pszDoc;
    XmlTree tree;
    ASSERT_EQ(1, tree.Get(p));
    EXPECT_EQ(pszDoc + wcslen(pszDoc), p);
    EXPECT_EQ(2u, XmlTree::nParseLineNo);

    const wchar_t* pszBad = L"<a/>\n<b x=1/>";
    p = pszBad;
    XmlTree bad;
    EXPECT_EQ(0, bad.Get(p));
    EXPECT_EQ(pszBad + 10, p);
    // Elements parsed before the error stay.
    EXPECT_NE(nullptr, bad.FindItem(L"a"));
    EXPECT_NE(nullptr, bad.FindItem(L"b"));
}

TEST(XmlTree, FindAndEditElements)
{
    ParsedDoc doc(L"<item Name='One'/><item name='two' k='x'/><item NAME='TWO'/><other/>");
    ASSERT_EQ(1, doc.nResult);
    XmlTree& tree = doc.tree;
    EXPECT_EQ(nullptr, tree.FindItem(L"ITEM"));
    EXPECT_STREQ(L"two", tree.FindItem(L"item", L"name", L"TWO", 1)->GetAttribValue(L"Name"));
    EXPECT_STREQ(L"TWO", tree.FindItem(L"item", L"name", L"TWO", 0)->GetAttribValue(L"Name"));
    EXPECT_STREQ(L"TWO", tree.FindItemReverse(L"item", L"Name", L"two", 1)->GetAttribValue(L"Name"));
    EXPECT_EQ(nullptr, tree.FindItem(L"item", L"k", L"y", 1));

    EXPECT_EQ(nullptr, tree.FindSubTree(L"other"));
    XmlTree* pSub = tree.GetSubTree(L"other");
    ASSERT_NE(nullptr, pSub);
    EXPECT_EQ(pSub, tree.GetSubTree(L"other"));
    EXPECT_EQ(nullptr, tree.GetSubTree(L"missing"));
    pSub->AddItem(L"child", nullptr);

    std::unique_ptr<XmlTreeItem> pOther(tree.ExtractItem(tree.FindItem(L"other")));
    ASSERT_NE(nullptr, pOther);
    EXPECT_STREQ(L"other", pOther->GetName());
    EXPECT_EQ(nullptr, tree.FindItem(L"other"));
    tree.DeleteItem(tree.FindItem(L"item"));
    EXPECT_EQ(2, tree.GetCount());
}

struct IntCase {
    const wchar_t* pszValue;  // null: no attribute
    int nExpected;
};

TEST(XmlTreeItem, AttributeNumbers)
{
    const IntCase cases[] = {
        {nullptr, 0}, {L"", 0}, {L"42", 42}, {L"  -17xyz", -17}, {L"+8", 8}, {L"abc", 0},
        {L"000000000000042", 42}, {L"0000000000000042", 0}, {L"-2147483648", INT_MIN},
    };
    for (const IntCase& c : cases) {
        XmlTreeItem item(L"e", nullptr);
        if (c.pszValue)
            item.AddAttrib(L"n", c.pszValue);
        EXPECT_EQ(c.nExpected, item.GetAttribInt(L"N")) << (c.pszValue ? "value given" : "no attribute");
    }

    XmlTreeItem item(L"e", nullptr);
    item.SetAttribUInt(L"u", 0xFFFFFFFEu);
    EXPECT_STREQ(L"-2", item.GetAttribValue(L"u"));
    EXPECT_EQ(0xFFFFFFFEu, item.GetAttribUInt(L"u"));
    item.SetAttribInt(L"U", 7);
    ASSERT_EQ(1u, item.GetListAttr().size());
    EXPECT_STREQ(L"7", item.GetAttribValue(L"u"));

    wchar_t szOut[8] = L"junk";
    EXPECT_EQ(0, item.GetAttrib(L"missing", szOut));
    EXPECT_STREQ(L"", szOut);
    EXPECT_EQ(1, item.GetAttrib(L"u", szOut));
    EXPECT_STREQ(L"7", szOut);
    item.AddAttrib(L"u", L"second");
    item.DeleteAttrib(L"u");
    EXPECT_STREQ(L"second", item.GetAttribValue(L"u"));
}

} // namespace
