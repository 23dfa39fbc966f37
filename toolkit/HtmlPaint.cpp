// Mini-HTML painting on GDI: stock and custom fonts, tag fonts made from the base LOGFONT,
// and the two passes of a paint.
#include "toolkit/HtmlPaint.h"
#include <string.h>

DrawHTMLTools::DrawHTMLTools(int nDefaultFontIn) : nDefaultFont(nDefaultFontIn)
{
    Update();
}

DrawHTMLTools::~DrawHTMLTools() {}

void DrawHTMLTools::Update()
{
    colors.crText = GetSysColor(COLOR_BTNTEXT);
    colors.crBkg = GetSysColor(COLOR_BTNFACE);
    colors.crLink = GetSysColor(COLOR_HOTLIGHT);
    if (nDefaultFont == CustomFont)
        return;
    int nStock = DEFAULT_GUI_FONT;
    if (nDefaultFont == AnsiVarFont)
        nStock = ANSI_VAR_FONT;
    else if (nDefaultFont == AnsiFixedFont)
        nStock = ANSI_FIXED_FONT;
    hFont = static_cast<HFONT>(GetStockObject(nStock));
}

void DrawHTMLTools::SetFixedFont(int bFixed)
{
    nDefaultFont = bFixed ? AnsiFixedFont : GuiFont;
    Update();
}

void DrawHTMLTools::SetCustomFont(HFONT hFontIn)
{
    nDefaultFont = CustomFont;
    hFont = hFontIn;
}

GdiHtmlCanvas::GdiHtmlCanvas(HDC hDCIn, HFONT hBaseFontIn) : hDC(hDCIn), hBaseFont(hBaseFontIn)
{
    memset(&lfBase, 0, sizeof(lfBase));
    if (!hBaseFont || !GetObjectW(hBaseFont, sizeof(lfBase), &lfBase)) {
        hBaseFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        GetObjectW(hBaseFont, sizeof(lfBase), &lfBase);
    }
    hOldFont = SelectObject(hDC, hBaseFont);
    crOldText = ::GetTextColor(hDC);
    nOldBkMode = SetBkMode(hDC, TRANSPARENT);
}

GdiHtmlCanvas::~GdiHtmlCanvas()
{
    if (hOldFont)
        SelectObject(hDC, hOldFont);
    ::SetTextColor(hDC, crOldText);
    SetBkMode(hDC, nOldBkMode);
    for (int i = 0; i < nFonts; ++i)
        DeleteObject(aFonts[i].hFont);
}

HtmlFont GdiHtmlCanvas::GetBaseFont()
{
    HtmlFont font;
    font.nHeight = lfBase.lfHeight;
    font.nWeight = lfBase.lfWeight;
    font.bItalic = lfBase.lfItalic;
    font.bUnderline = lfBase.lfUnderline;
    font.bStrikeOut = lfBase.lfStrikeOut;
    font.nQuality = lfBase.lfQuality;
    return font;
}

void GdiHtmlCanvas::SelectFont(const HtmlFont& font)
{
    HtmlFont base = GetBaseFont();
    if (!memcmp(&font, &base, sizeof(font))) {
        SelectObject(hDC, hBaseFont);
        return;
    }
    for (int i = 0; i < nFonts; ++i) {
        if (!memcmp(&aFonts[i].font, &font, sizeof(font))) {
            SelectObject(hDC, aFonts[i].hFont);
            return;
        }
    }
    LOGFONTW lf = lfBase;
    lf.lfHeight = font.nHeight;
    lf.lfWeight = font.nWeight;
    lf.lfItalic = font.bItalic;
    lf.lfUnderline = font.bUnderline;
    lf.lfStrikeOut = font.bStrikeOut;
    lf.lfQuality = font.nQuality;
    HFONT hNew = CreateFontIndirectW(&lf);
    if (!hNew)
        return;  // the text goes on in the font selected before
    if (nFonts == MaxFonts) {
        // The oldest font is not selected now (the one selected is the newest or the base).
        SelectObject(hDC, hBaseFont);
        DeleteObject(aFonts[0].hFont);
        memmove(aFonts, aFonts + 1, sizeof(Entry) * (MaxFonts - 1));
        --nFonts;
    }
    aFonts[nFonts].font = font;
    aFonts[nFonts].hFont = hNew;
    ++nFonts;
    SelectObject(hDC, hNew);
}

void GdiHtmlCanvas::SetTextColor(COLORREF cr)
{
    crText = cr;
    ::SetTextColor(hDC, cr);
}

SIZE GdiHtmlCanvas::MeasureText(const wchar_t* psz, int n)
{
    SIZE size = {0, 0};
    if (!GetTextExtentPoint32W(hDC, psz, n, &size)) {
        size.cx = 0;
        size.cy = 0;
    }
    return size;
}

void GdiHtmlCanvas::DrawText(int x, int y, const wchar_t* psz, int n)
{
    TextOutW(hDC, x, y, psz, n);
}

void GdiHtmlCanvas::DrawDot(int x, int y)
{
    SetPixel(hDC, x, y, crText);
}

void GdiHtmlCanvas::FillRect(const RECT& rc, COLORREF cr)
{
    HBRUSH hBrush = CreateSolidBrush(cr);
    if (hBrush) {
        ::FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
    }
}

void GdiHtmlCanvas::DrawFocusRect(const RECT& rc, COLORREF cr)
{
    HPEN hPen = CreatePen(PS_DOT, 1, cr);
    if (!hPen)
        return;
    HGDIOBJ hOldPen = SelectObject(hDC, hPen);
    HGDIOBJ hOldBrush = SelectObject(hDC, GetStockObject(NULL_BRUSH));
    Rectangle(hDC, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(hDC, hOldBrush);
    SelectObject(hDC, hOldPen);
    DeleteObject(hPen);
}

int DrawHTML::Draw(int nPassIn, HDC hDC, const RECT* prc, const wchar_t* pszText, int nLen, DrawHTMLLinks* pLinksOut,
                   DrawHTMLTools* pTools)
{
    DrawHTMLTools toolsDefault;
    DrawHTMLTools* pUse = pTools ? pTools : &toolsDefault;
    GdiHtmlCanvas canvas(hDC, pUse->GetFont());
    return Layout(nPassIn, canvas, prc, pszText, nLen, pLinksOut, pUse->GetColors());
}

void DrawHTML::OnPaint(HWND hWnd, HDC hDC, const wchar_t* pszText, int nLen, int bFill, DrawHTMLLinks* pLinksOut,
                       DrawHTMLTools* pTools, int bFocus)
{
    RECT rcClient;
    if (!GetClientRect(hWnd, &rcClient))
        return;
    DrawHTMLTools toolsDefault;
    DrawHTMLTools* pUse = pTools ? pTools : &toolsDefault;
    HDC hMem = CreateCompatibleDC(hDC);
    if (!hMem)
        hMem = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!hMem) {
        // Nothing to measure on: paint with the target as its own measuring surface.
        GdiHtmlCanvas target(hDC, pUse->GetFont());
        PaintArea(target, target, rcClient, pszText, nLen, bFill, pLinksOut, pUse->GetColors(), bFocus);
        return;
    }
    int nSaved = SaveDC(hMem);
    {
        GdiHtmlCanvas measure(hMem, pUse->GetFont());
        GdiHtmlCanvas target(hDC, pUse->GetFont());
        PaintArea(measure, target, rcClient, pszText, nLen, bFill, pLinksOut, pUse->GetColors(), bFocus);
    }
    if (nSaved)
        RestoreDC(hMem, nSaved);
    DeleteDC(hMem);
}
