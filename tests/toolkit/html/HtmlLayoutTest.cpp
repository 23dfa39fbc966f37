// Mini-HTML layout with fixed metrics: a table of golden layouts (styles, colours, links,
// breaks, wrapping, centring, the cut mark, malformed markup), then markup that ends right
// before an unreadable page, and escaped names that must stay text.
#include "tests/toolkit/html/FixedCanvas.h"
#include "toolkit/HtmlLayout.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct LayoutCase {
    const char* pszName;  // the golden file's name
    int nWidth, nHeight;
    const wchar_t* pszMarkup;
    int bFill, bFocus;
};

const HtmlColors kColors = [] {
    HtmlColors c;
    c.crBkg = RGB(240, 240, 240);
    c.crText = RGB(0, 0, 0);
    c.crLink = RGB(0, 102, 204);
    return c;
}();

const UINT kBaseCmdID = 1023;

// Both passes over the markup; returns the golden text: input, drawing, height, links.
std::string RunLayout(const LayoutCase& c, const wchar_t* pText, int nLen)
{
    DrawHTML html(kBaseCmdID);
    DrawHTMLLinks links;
    FixedCanvas measure, target;
    measure.bRecord = 0;
    RECT rc = {0, 0, c.nWidth, c.nHeight};
    int nHeight = html.PaintArea(measure, target, rc, pText, nLen, c.bFill, &links, kColors, c.bFocus);

    char sz[128];
    std::string s = std::string("# ") + c.pszName + "\n";
    snprintf(sz, sizeof(sz), "rect 0,0-%d,%d%s%s\n", c.nWidth, c.nHeight, c.bFill ? " fill" : "",
             c.bFocus ? " focus" : "");
    s += sz;
    s += "markup \"" + FixedCanvas::Utf8(c.pszMarkup, static_cast<int>(wcslen(c.pszMarkup))) + "\"\n--\n";
    s += target.trace;
    snprintf(sz, sizeof(sz), "height %d\n", nHeight);
    s += sz;
    for (int i = 0; i < links.GetLinkCount(); ++i) {
        const DrawHTMLLinkArea* pArea = links.GetAt(i);
        snprintf(sz, sizeof(sz), "link %u \"", pArea->nCmdID);
        s += sz + FixedCanvas::Utf8(pArea->szText, static_cast<int>(wcslen(pArea->szText))) + "\"";
        for (int r = 0; r < pArea->nRects; ++r) {
            const RECT& rr = pArea->aRects[r];
            snprintf(sz, sizeof(sz), " %ld,%ld-%ld,%ld", rr.left, rr.top, rr.right, rr.bottom);
            s += sz;
        }
        s += "\n";
    }
    return s;
}

std::string ReadFileText(const std::wstring& path)
{
    std::string s;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

void WriteFileText(const std::wstring& path, const std::string& s)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(s.data(), 1, s.size(), f);
    fclose(f);
}

std::wstring GoldenPath(const char* pszName)
{
    std::wstring path = KV_HTML_GOLDEN_DIR L"/";
    for (const char* p = pszName; *p; ++p)
        path += static_cast<wchar_t>(*p);
    return path + L".txt";
}

const LayoutCase kGolden[] = {
    // Styles: bold closed in another case, the other font tags, nested ranges.
    {"bold", 400, 40, L"Check the <b>Enable Kelvane</b> box and press <B>Apply</b>.", 0, 0},
    {"font-tags", 400, 60,
     L"<i>it</i> <u>un</u> <d>st</d> <h>Head</h> <big>big</big> <small>sm</small> <aa>aa</aa> <ct>ct</ct> "
     L"<b>b<i>bi</i>b</b>",
     0, 0},
    {"colours", 400, 40,
     L"The Kelvane service is <red>NOT running</red>. <ltgreen>up</LTGREEN> <dkblue>a<grey>g</grey>b</dkblue>", 0,
     0},
    // Links: ids from the base, colour and underline, areas relative to the rectangle, a
    // link wrapped over two lines.
    {"links", 400, 40, L"Before logging off, show <a>this message</a> to <A1>user</A1> or <a9>x</a9>", 0, 0},
    {"link-wraps", 100, 60, L"Open the <a1>settings of this computer</a1> now", 0, 0},
    // Breaks: full and half lines, a line whose height grows late (bottoms line up).
    {"breaks", 200, 80, L"One<br>two<BRHALF>Three<br><br>small <h>BIG</h> end", 0, 0},
    // Wrapping at word ends, a word longer than the line, a path before its separators.
    {"wrap-words", 100, 80, L"The quick brown fox jumps over the lazy dog", 0, 0},
    {"wrap-long-word", 60, 80, L"ab Supercalifragilistic cd", 0, 0},
    {"wrap-path", 120, 80, L"Path: C:\\Program Files\\Kelvane\\KV64.exe or http://host/a/b", 0, 0},
    {"nobr", 100, 80, L"<nobr>C:\\Program Files\\Kelvane</nobr> x", 0, 0},
    // Centring: one line, and a wrapped range where only the last line is centred.
    {"centre", 200, 60, L"<center>Centred</center><br>left", 0, 0},
    {"centre-wrapped", 100, 60, L"<center>Several words in a centred range</center>", 0, 0},
    // The cut mark: more text than fits.
    {"ellipsis", 100, 30, L"One two three four five six seven eight nine ten eleven", 0, 0},
    // A break into a row that is only partly inside is still drawn (clipped), without dots.
    {"break-into-last-row", 100, 20, L"First<br>Second", 0, 0},
    // Entities and literal text.
    {"entity-keeps-its-word", 70, 40, L"Tom and Jerry&amp;Co", 0, 0},
    {"entities", 300, 40, L"a&amp;b &lt;x&gt; A&nbsp;B &copy; &amp x&AMP;y <t><b>&amp;</b></t> &lt;b&gt;", 0, 0},
    // Paint of a whole area: fill and focus frame first.
    {"focus-fill", 100, 30, L"<a>Link</a>", 1, 1},
    {"focus-empty", 100, 30, L"", 0, 1},
    // Malformed markup: shown as text, nothing lost, no style left over.
    {"unclosed", 300, 40, L"<b>bold to the end <i>and italic", 0, 0},
    {"unknown-tags", 300, 40, L"<foo>x</foo> <B >y <a href=\"z\">link</a> after", 0, 0},
    {"lone-lt", 300, 40, L"a < b <<b>c</b> <", 0, 0},
    {"stray-closing", 300, 40, L"</b>plain</i> <b>x</u>y</b> </center>z", 0, 0},
    {"cut-inside-tag", 300, 40, L"abc <b", 0, 0},
    {"cut-inside-entity", 300, 40, L"x &am", 0, 0},
    {"cut-after-lt", 300, 40, L"x <", 0, 0},
    {"unclosed-literal", 300, 40, L"<t><b>stays", 0, 0},
};

TEST(HtmlLayout, GoldenLayouts)
{
    const char* pszUpdate = getenv("KV_UPDATE_GOLDEN");
    for (const LayoutCase& c : kGolden) {
        SCOPED_TRACE(c.pszName);
        std::string actual = RunLayout(c, c.pszMarkup, static_cast<int>(wcslen(c.pszMarkup)));
        if (pszUpdate && *pszUpdate == '1') {
            WriteFileText(GoldenPath(c.pszName), actual);
            continue;
        }
        std::string golden = ReadFileText(GoldenPath(c.pszName));
        ASSERT_FALSE(golden.empty()) << "no golden file";
        EXPECT_EQ(golden, actual);
    }
}

// The markup ends exactly where an unreadable page starts, with no terminator: the layout
// must stop at the length it was given and lay out what a terminated copy gives.
TEST(HtmlLayout, MarkupEndingAtAGuardPageIsNotReadPast)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t nPage = si.dwPageSize;
    char* pBase = static_cast<char*>(VirtualAlloc(nullptr, 2 * nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pBase);
    DWORD dwOld;
    ASSERT_TRUE(VirtualProtect(pBase + nPage, nPage, PAGE_NOACCESS, &dwOld));

    const wchar_t* texts[] = {L"abc <b",     L"x &am",      L"x <",          L"<",          L"&",
                              L"<t><b>x",    L"<b>x</b",    L"a <BRHAL",     L"<a>x</",     L"<center>x</cent",
                              L"a&amp",      L"C:\\dir\\",  L"<nobr>a b",    L"x&nbsp;&lt", L"<red>r</re"};
    for (const wchar_t* psz : texts) {
        SCOPED_TRACE(FixedCanvas::Utf8(psz, static_cast<int>(wcslen(psz))));
        size_t n = wcslen(psz);
        wchar_t* pText = reinterpret_cast<wchar_t*>(pBase + nPage) - n;
        wmemcpy(pText, psz, n);
        LayoutCase c = {"guard", 300, 40, psz, 0, 0};
        std::string atEdge = RunLayout(c, pText, static_cast<int>(n));
        EXPECT_EQ(RunLayout(c, psz, static_cast<int>(n)), atEdge);
        EXPECT_NE(std::string::npos, atEdge.find("text ")) << "the text vanished";
    }
    VirtualFree(pBase, 0, MEM_RELEASE);
}

// Only the given length counts: a longer text is laid out up to it.
TEST(HtmlLayout, LengthLimitsTheText)
{
    LayoutCase c = {"length", 300, 40, L"", 0, 0};
    std::string s = RunLayout(c, L"Shown<b>Hidden</b>", 5);
    EXPECT_NE(std::string::npos, s.find("\"Shown\""));
    EXPECT_EQ(std::string::npos, s.find("Hidden"));
}

int CountDrawnChars(const std::string& trace)
{
    int n = 0;
    size_t pos = 0;
    while ((pos = trace.find(" \"", pos)) != std::string::npos) {
        size_t end = trace.find("\"\n", pos + 2);
        n += static_cast<int>(end - pos - 2);
        pos = end;
    }
    return n;
}

// Words longer than the line buffer, hostile nesting and a rectangle narrower than one
// character: everything ends, nothing overflows, the text is still drawn.
TEST(HtmlLayout, HostileInputsEndAndKeepTheirText)
{
    struct Case {
        const char* pszWhat;
        std::wstring text;
        int nWidth, nHeight;
        int nMinChars;  // characters that must be drawn at least
    } cases[] = {
        {"a word of 1000 characters on a wide line", std::wstring(1000, L'w'), 100000, 40, 1000},
        {"a word of 1000 characters wrapped", std::wstring(1000, L'w'), 100, 100000, 1000},
        {"5000 opening tags", [] {
             std::wstring s;
             for (int i = 0; i < 5000; ++i)
                 s += L"<b><i>";
             return s + L"deep";
         }(), 400, 40, 4},
        {"5000 unclosed colour ranges", [] {
             std::wstring s;
             for (int i = 0; i < 5000; ++i)
                 s += L"<red>r";
             return s;
         }(), 100000, 40, 5000},
        {"a rectangle 3 pixels wide", L"abc def", 3, 400, 6},
        {"3000 line breaks", [] {
             std::wstring s;
             for (int i = 0; i < 3000; ++i)
                 s += L"x<br>";
             return s;
         }(), 100, 100000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        LayoutCase lc = {c.pszWhat, c.nWidth, c.nHeight, L"", 0, 0};
        std::string s = RunLayout(lc, c.text.c_str(), static_cast<int>(c.text.size()));
        EXPECT_GE(CountDrawnChars(s), c.nMinChars);
    }
}

// Names go through HtmlEscape before they are put into marked-up text: whatever they hold,
// they show as written, open no link and change no style.
TEST(HtmlLayout, EscapedNamesStayText)
{
    const wchar_t* names[] = {L"<a href=evil>Evil</a>", L"<a>x</a>", L"<b>Bold</b><br>", L"Tom & Jerry &lt;",
                              L"</b></a1><t>", L"PC<A1>01", L"<center>c"};
    for (const wchar_t* pszName : names) {
        SCOPED_TRACE(FixedCanvas::Utf8(pszName, static_cast<int>(wcslen(pszName))));
        wchar_t szEscaped[256];
        ASSERT_LE(HtmlEscape(pszName, szEscaped, 256), 256);
        std::wstring markup = std::wstring(L"Computer <b><nobr>") + szEscaped + L"</nobr></b> is off.";
        DrawHTML html(kBaseCmdID);
        DrawHTMLLinks links;
        FixedCanvas measure, target;
        measure.bRecord = 0;
        RECT rc = {0, 0, 2000, 40};
        html.PaintArea(measure, target, rc, markup.c_str(), static_cast<int>(markup.size()), 0, &links, kColors, 0);
        EXPECT_EQ(0, links.GetLinkCount());
        // The name appears whole, in bold, on the first line, and the text after it is plain.
        std::string expected = "text 54,0 13/700 #000000 \"" +
                               FixedCanvas::Utf8(pszName, static_cast<int>(wcslen(pszName))) + "\"\n";
        EXPECT_NE(std::string::npos, target.trace.find(expected)) << target.trace;
        EXPECT_NE(std::string::npos, target.trace.find("13/400 #000000 \" is off.\"")) << target.trace;
    }
}

// Hit testing between paints uses the areas of the last drawing.
TEST(HtmlLayout, LinkAreasAnswerHitTests)
{
    DrawHTML html(kBaseCmdID);
    DrawHTMLLinks links;
    FixedCanvas measure, target;
    const wchar_t sz[] = L"Go <a>here</a> or <a2>there</a2>";
    RECT rc = {0, 0, 400, 40};
    html.PaintArea(measure, target, rc, sz, static_cast<int>(wcslen(sz)), 0, &links, kColors, 0);
    ASSERT_EQ(2, links.GetLinkCount());
    const RECT r1 = links.GetAt(0)->aRects[0];
    const RECT r2 = links.GetAt(1)->aRects[0];
    struct Probe {
        int x, y;
        UINT nID;
    } probes[] = {
        {r1.left, r1.top, kBaseCmdID},           {r1.right - 1, r1.bottom - 1, kBaseCmdID},
        {r1.right, r1.top, 0},                   {r1.left, r1.bottom, 0},
        {r1.left - 1, r1.top, 0},                {r2.left, r2.top, kBaseCmdID + 2},
        {(r2.left + r2.right) / 2, 5, kBaseCmdID + 2}, {1, 1, 0},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(p.nID, DrawHTML::GetLinkAreaID(&links, p.x, p.y)) << p.x << "," << p.y;
        EXPECT_EQ(p.nID != 0, DrawHTML::IsLinkArea(&links, p.x, p.y) != 0);
    }
    // A new drawing replaces the areas.
    html.PaintArea(measure, target, rc, L"none", 4, 0, &links, kColors, 0);
    EXPECT_EQ(0, links.GetLinkCount());
    EXPECT_EQ(nullptr, DrawHTML::FindLinkArea(&links, r1.left, r1.top));
}

}  // namespace
