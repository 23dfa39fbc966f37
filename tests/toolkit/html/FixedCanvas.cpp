// Fixed-metrics mini-HTML surface of the layout tests.
#include "tests/toolkit/html/FixedCanvas.h"
#include <stdio.h>
#include <stdlib.h>

HtmlFont FixedCanvas::GetBaseFont()
{
    HtmlFont font;
    font.nHeight = -13;
    return font;
}

SIZE FixedCanvas::MeasureText(const wchar_t*, int n)
{
    int nChar = fontCur.nWeight >= FW_HEAVY ? 8 : fontCur.nWeight >= FW_BOLD ? 7 : 6;
    SIZE size = {nChar * n, labs(fontCur.nHeight)};
    return size;
}

std::string FixedCanvas::Utf8(const wchar_t* psz, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        unsigned c = psz[i];
        char sz[16];
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"')
            snprintf(sz, sizeof(sz), "%c", static_cast<char>(c));
        else
            snprintf(sz, sizeof(sz), "\\u%04X", c);
        s += sz;
    }
    return s;
}

std::string FixedCanvas::Colour(COLORREF cr)
{
    char sz[16];
    snprintf(sz, sizeof(sz), "#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return sz;
}

std::string FixedCanvas::Font() const
{
    char sz[64];
    snprintf(sz, sizeof(sz), "%ld/%ld", labs(fontCur.nHeight), fontCur.nWeight);
    std::string s = sz;
    if (fontCur.bItalic)
        s += " italic";
    if (fontCur.bUnderline)
        s += " underline";
    if (fontCur.bStrikeOut)
        s += " strike";
    if (fontCur.nQuality == ANTIALIASED_QUALITY)
        s += " antialiased";
    if (fontCur.nQuality == CLEARTYPE_QUALITY)
        s += " cleartype";
    return s;
}

void FixedCanvas::DrawText(int x, int y, const wchar_t* psz, int n)
{
    if (!bRecord)
        return;
    char sz[64];
    snprintf(sz, sizeof(sz), "text %d,%d ", x, y);
    trace += sz + Font() + " " + Colour(crCur) + " \"" + Utf8(psz, n) + "\"\n";
}

void FixedCanvas::DrawDot(int x, int y)
{
    if (!bRecord)
        return;
    char sz[64];
    snprintf(sz, sizeof(sz), "dot %d,%d ", x, y);
    trace += sz + Colour(crCur) + "\n";
}

void FixedCanvas::FillRect(const RECT& rc, COLORREF cr)
{
    if (!bRecord)
        return;
    char sz[96];
    snprintf(sz, sizeof(sz), "fill %ld,%ld-%ld,%ld ", rc.left, rc.top, rc.right, rc.bottom);
    trace += sz + Colour(cr) + "\n";
}

void FixedCanvas::DrawFocusRect(const RECT& rc, COLORREF cr)
{
    if (!bRecord)
        return;
    char sz[96];
    snprintf(sz, sizeof(sz), "focus %ld,%ld-%ld,%ld ", rc.left, rc.top, rc.right, rc.bottom);
    trace += sz + Colour(cr) + "\n";
}
