// The XML parser: wide text into an XmlTree, with line-numbered errors.
#include "foundation/XmlTree.h"
#include "foundation/XmlEntities.h"
#include "foundation/XmlTreeRes.h"
#include <new>
#include <wchar.h>

namespace {

bool IsNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}

bool IsNameChar(wchar_t c)
{
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

bool IsWhite(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

class Parser {
public:
    const wchar_t* p;

    explicit Parser(const wchar_t* pszText) : p(pszText) {}

    [[noreturn]] void Fail(int nStringId) { throw XmlTree::ParseException{nStringId}; }

    void Step()
    {
        if (*p == L'\n')
            ++XmlTree::nParseLineNo;
        ++p;
    }

    void SkipWhiteSpace()
    {
        for (;;) {
            if (IsWhite(*p)) {
                Step();
            } else if (p[0] == L'<' && p[1] == L'!' && p[2] == L'-' && p[3] == L'-') {
                const wchar_t* pEnd = wcsstr(p + 4, L"-->");
                if (!pEnd)
                    Fail(IDS_XML_UNCLOSED_COMMENT);
                while (p < pEnd + 3)
                    Step();
            } else {
                return;
            }
        }
    }

    // Skips the prolog: the text up to the first "<" that opens an element. Comments,
    // processing instructions and declarations in it are skipped whole, so that a "<" inside
    // them opens nothing. Returns the end of the prolog text, white space before the element
    // left out.
    const wchar_t* SkipProlog()
    {
        const wchar_t* pPrologEnd = p;
        while (*p) {
            if (IsWhite(*p)) {
                Step();
                continue;
            }
            if (*p == L'<') {
                const wchar_t* q = p + 1;
                while (IsWhite(*q))
                    ++q;
                if (IsNameStart(*q))
                    break;
                const wchar_t* pszClose = L">";
                if (p[1] == L'!' && p[2] == L'-' && p[3] == L'-')
                    pszClose = L"-->";
                else if (p[1] == L'?')
                    pszClose = L"?>";
                const wchar_t* pClose = wcsstr(p + 1, pszClose);
                if (!pClose && pszClose[0] == L'-')
                    Fail(IDS_XML_UNCLOSED_COMMENT);
                const wchar_t* pAfter = pClose ? pClose + wcslen(pszClose) : p + wcslen(p);
                while (p < pAfter)
                    Step();
            } else {
                Step();
            }
            pPrologEnd = p;
        }
        return pPrologEnd;
    }

    // The decoded text of [pStart, pEnd); a bad character reference fails with the position
    // and line at its "&".
    std::wstring Decode(const wchar_t* pStart, const wchar_t* pEnd, unsigned int nLineAtStart)
    {
        std::wstring str;
        const wchar_t* pBad = nullptr;
        if (!DecodeXmlEntities(pStart, pEnd, str, &pBad)) {
            p = pStart;
            XmlTree::nParseLineNo = nLineAtStart;
            while (p < pBad)
                Step();
            Fail(IDS_XML_BAD_CHAR_REF);
        }
        return str;
    }

    std::wstring ReadName()
    {
        const wchar_t* pStart = p;
        while (IsNameChar(*p))
            ++p;
        return std::wstring(pStart, p);
    }

    // A start tag's "<" and name; false (position before the "<" or whatever came) when none.
    bool ParseElementName(std::wstring& strName, unsigned int& nTagLine)
    {
        SkipWhiteSpace();
        if (*p != L'<')
            return false;
        const wchar_t* pLt = p;
        unsigned int nLine = XmlTree::nParseLineNo;
        Step();
        while (IsWhite(*p))
            Step();
        if (!IsNameStart(*p)) {
            p = pLt;
            XmlTree::nParseLineNo = nLine;
            return false;
        }
        strName = ReadName();
        nTagLine = nLine;
        return true;
    }

    void ParseAttribs(XmlTreeItem* pItem)
    {
        for (;;) {
            SkipWhiteSpace();
            if (!IsNameStart(*p))
                return;
            std::wstring strName = ReadName();
            SkipWhiteSpace();
            if (*p != L'=')
                Fail(IDS_XML_MISSING_EQUALS);
            Step();
            SkipWhiteSpace();
            wchar_t cQuote = *p;
            if (cQuote != L'"' && cQuote != L'\'')
                Fail(IDS_XML_UNQUOTED_VALUE);
            const wchar_t* pQuote = p;
            unsigned int nLine = XmlTree::nParseLineNo;
            Step();
            const wchar_t* pStart = p;
            while (*p && *p != cQuote)
                Step();
            if (!*p) {
                p = pQuote;
                XmlTree::nParseLineNo = nLine;
                Fail(IDS_XML_MISSING_QUOTE);
            }
            std::wstring strValue = Decode(pStart, p, nLine);
            Step();
            pItem->AddAttrib(strName.c_str(), strValue.c_str());
        }
    }

    // True when the start tag closed with ">", false for "/>".
    bool ParseEndOfElement()
    {
        SkipWhiteSpace();
        if (*p == L'/') {
            Step();
            SkipWhiteSpace();
            if (*p != L'>')
                Fail(IDS_XML_UNEXPECTED);
            Step();
            return false;
        }
        if (*p != L'>')
            Fail(IDS_XML_UNEXPECTED);
        Step();
        return true;
    }

    // After the start tag: true when the content is text rather than child elements.
    bool ContentIsText()
    {
        SkipWhiteSpace();
        if (*p != L'<')
            return true;
        const wchar_t* q = p + 1;
        while (IsWhite(*q))
            ++q;
        return *q == L'/';
    }

    void ParseBody(XmlTreeItem* pItem)
    {
        SkipWhiteSpace();
        const wchar_t* pStart = p;
        unsigned int nLine = XmlTree::nParseLineNo;
        while (*p && *p != L'<')
            Step();
        if (!*p)
            Fail(IDS_XML_MISSING_CLOSING_TAG);
        if (p > pStart)
            pItem->SetBody(Decode(pStart, p, nLine).c_str());
    }

    void ParseSkipEndElement(const std::wstring& strName)
    {
        SkipWhiteSpace();
        if (*p != L'<')
            Fail(IDS_XML_UNEXPECTED);
        Step();
        SkipWhiteSpace();
        if (*p != L'/')
            Fail(IDS_XML_UNEXPECTED);
        Step();
        SkipWhiteSpace();
        const wchar_t* pName = p;
        if (ReadName() != strName) {
            p = pName;
            Fail(IDS_XML_UNEXPECTED);
        }
        SkipWhiteSpace();
        if (*p != L'>')
            Fail(IDS_XML_UNEXPECTED);
        Step();
    }

    // One level; pstrEnclosing names the closing tag expected after it (null at the top).
    void Parse(XmlTree& tree, const std::wstring* pstrEnclosing, int nDepth)
    {
        std::wstring strName;
        unsigned int nTagLine = 0;
        while (ParseElementName(strName, nTagLine)) {
            XmlTreeItem* pItem = tree.AddItem(strName.c_str(), nullptr);
            pItem->nLine = nTagLine;
            ParseAttribs(pItem);
            if (!ParseEndOfElement())
                continue;
            if (ContentIsText()) {
                ParseBody(pItem);
                ParseSkipEndElement(strName);
            } else {
                if (nDepth >= XmlTree::nMaxParseDepth)
                    Fail(IDS_XML_TOO_DEEP);
                XmlTree* pSub = tree.AddSubTree(pItem);
                Parse(*pSub, &strName, nDepth + 1);
            }
        }
        if (pstrEnclosing)
            ParseSkipEndElement(*pstrEnclosing);
    }
};

void ReportParseError(XmlParseError* pError, int nStringId, const wchar_t* pszStart, const wchar_t* pszAt)
{
    if (!pError)
        return;
    pError->nStringId = nStringId;
    pError->nLine = XmlTree::nParseLineNo;
    pError->nPos = static_cast<size_t>(pszAt - pszStart);
    int n = 0;
    while (n < 20 && pszAt[n]) {
        pError->szAt[n] = pszAt[n];
        ++n;
    }
    pError->szAt[n] = 0;
}

} // namespace

int XmlTree::Get(const wchar_t*& pszText, XmlParseError* pError)
{
    nParseLineNo = 1;
    if (pError)
        *pError = XmlParseError();
    if (!pszText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t* const pszStart = pszText;
    Parser parser(pszText);
    int nError = 0;
    try {
        if (*parser.p == 0xFEFF)
            ++parser.p;
        SetProlog(nullptr);
        const wchar_t* pStart = parser.p;
        const wchar_t* pPrologEnd = parser.SkipProlog();
        if (pPrologEnd > pStart)
            SetProlog(std::wstring(pStart, pPrologEnd).c_str());
        if (!*parser.p) {
            pszText = parser.p;
            ReportParseError(pError, IDS_XML_NO_DATA, pszStart, parser.p);
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        parser.Parse(*this, nullptr, 0);
        parser.SkipWhiteSpace();
        if (*parser.p)
            parser.Fail(IDS_XML_SYNTAX_ERROR);
    } catch (const ParseException& e) {
        nError = e.nStringId;
    } catch (const std::bad_alloc&) {
        pszText = parser.p;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    pszText = parser.p;
    if (nError) {
        ReportParseError(pError, nError, pszStart, parser.p);
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    return 1;
}
