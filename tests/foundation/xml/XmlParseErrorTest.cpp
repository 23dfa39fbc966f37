// XmlTree parse errors: Get hands the error's line and place to its caller and shows
// nothing; the caller's box names the line, the error and where it was noticed.
#include "foundation/XmlTree.h"
#include "foundation/XmlTreeRes.h"
#include "tests/common/BoxWatcher.h"
#include "toolkit/XmlErrorMsg.h"
#include <gtest/gtest.h>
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

struct ErrorCase {
    const wchar_t* pszDoc;
    unsigned int nLine;
    const wchar_t* pszError;
    int nAt;  // offset in the document where the error is noticed
    int nStringId;
};

std::wstring Excerpt(const wchar_t* pszDoc, int nAt)
{
    return std::wstring(pszDoc + nAt).substr(0, 20);
}

const wchar_t kDeep[] = L"<a><a><a><a><a><a><a><a><a><a/></a></a></a></a></a></a></a></a></a>";

const ErrorCase kCases[] = {
    {L"<a>\r\n<!-- never closed\r\n</a>", 2, L"Unclosed comment", 5, IDS_XML_UNCLOSED_COMMENT},
    {L"<a/>\r\ntrailing", 2, L"Syntax error", 6, IDS_XML_SYNTAX_ERROR},
    {L"<KEY Name='x'>\r\n\t<DATA/>\r\n</key>", 3, L"Unexpected", 28, IDS_XML_UNEXPECTED},
    {L"<a>text <!-- c --> more</a>", 1, L"Unexpected", 19, IDS_XML_UNEXPECTED},
    {L"<a", 1, L"Unexpected", 2, IDS_XML_UNEXPECTED},
    {L"<a b/>", 1, L"Missing '='", 4, IDS_XML_MISSING_EQUALS},
    {L"<a b=c/>", 1, L"Unquoted attribute value", 5, IDS_XML_UNQUOTED_VALUE},
    {L"<a\r\n b='open/>\r\n", 2, L"Missing closing quote", 7, IDS_XML_MISSING_QUOTE},
    {L"<a>\r\ntext\r\n", 3, L"Missing closing tag", 11, IDS_XML_MISSING_CLOSING_TAG},
    {kDeep, 1, L"Elements nested too deeply", 27, IDS_XML_TOO_DEEP},
    {L"<a v='&#0;'/>", 1, L"Invalid character reference", 6, IDS_XML_BAD_CHAR_REF},
    {L"<a>\r\nok &#x110000; </a>", 2, L"Invalid character reference", 8, IDS_XML_BAD_CHAR_REF},
    {L"<a v=\"\r\nx&#65\"/>", 2, L"Invalid character reference", 9, IDS_XML_BAD_CHAR_REF},
    {L"<a v='&#xD800;'/>", 1, L"Invalid character reference", 6, IDS_XML_BAD_CHAR_REF},
    {L"<a v='&#;&#1;'/>", 1, L"Invalid character reference", 6, IDS_XML_BAD_CHAR_REF},
    {L"<a v='ok&#1;'/>", 1, L"Invalid character reference", 8, IDS_XML_BAD_CHAR_REF},
    {L"<a v='&#x;'/>", 1, L"Invalid character reference", 6, IDS_XML_BAD_CHAR_REF},
    {L"<a v='&#12a;'/>", 1, L"Invalid character reference", 6, IDS_XML_BAD_CHAR_REF},
    {L"<?xml version='1.0'?><!-- never closed <a/>", 1, L"Unclosed comment", 21, IDS_XML_UNCLOSED_COMMENT},
};

TEST(XmlParseError, MessageNamesLineErrorAndPlace)
{
    BoxWatcher watcher;
    size_t nSeen = 0;
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "case of line " << c.nLine << " at " << c.nAt);
        XmlTree tree;
        const wchar_t* p = c.pszDoc;
        XmlParseError error;
        EXPECT_EQ(0, tree.Get(p, &error));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
        EXPECT_EQ(c.pszDoc + c.nAt, p);
        EXPECT_EQ(c.nStringId, error.nStringId);
        EXPECT_EQ(c.nLine, error.nLine);
        EXPECT_EQ(static_cast<size_t>(c.nAt), error.nPos);
        EXPECT_EQ(Excerpt(c.pszDoc, c.nAt), error.szAt);
        EXPECT_TRUE(TakeBoxes(watcher, nSeen).empty()) << "the parser shows nothing itself";
        MsgXmlParseError(nullptr, error);
        std::vector<std::wstring> boxes = TakeBoxes(watcher, nSeen);
        ASSERT_EQ(1u, boxes.size());
        std::wstring expected = L"Error parsing XML document in line " + std::to_wstring(c.nLine) + L":\n\n" +
                                c.pszError + L": " + Excerpt(c.pszDoc, c.nAt);
        EXPECT_EQ(expected, boxes[0]);
    }
}

TEST(XmlParseError, NoElementsGivesItsOwnMessage)
{
    BoxWatcher watcher;
    size_t nSeen = 0;
    for (const wchar_t* pszDoc : {L"", L"<?xml version=\"1.0\"?><!-- <root/> -->", L"<?xml version=\"1.0\"?>\r\n\r\n  \r\n"}) {
        XmlTree tree;
        const wchar_t* p = pszDoc;
        XmlParseError error;
        EXPECT_EQ(0, tree.Get(p, &error));
        EXPECT_EQ(IDS_XML_NO_DATA, error.nStringId);
        EXPECT_EQ(static_cast<size_t>(p - pszDoc), error.nPos);
        EXPECT_TRUE(TakeBoxes(watcher, nSeen).empty());
        MsgXmlParseError(nullptr, error);
        std::vector<std::wstring> boxes = TakeBoxes(watcher, nSeen);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(L"No XML data found.", boxes[0]);
    }
}

TEST(XmlParseError, WithoutAnErrorToFillNothingIsShown)
{
    BoxWatcher watcher;
    size_t nSeen = 0;
    for (const ErrorCase& c : kCases) {
        XmlTree tree;
        const wchar_t* p = c.pszDoc;
        EXPECT_EQ(0, tree.Get(p));
        EXPECT_EQ(c.nLine, XmlTree::nParseLineNo);
    }
    XmlTree empty;
    const wchar_t* p = L"";
    EXPECT_EQ(0, empty.Get(p));
    XmlParseError none;
    EXPECT_EQ(0, MsgXmlParseError(nullptr, none));
    EXPECT_TRUE(TakeBoxes(watcher, nSeen).empty());
}

} // namespace
