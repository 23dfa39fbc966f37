// Mini-HTML painting: the font and colours a drawing starts from, and the GDI surface through
// which the layout measures and draws on a device context.
#pragma once
#include "toolkit/HtmlLayout.h"

class DrawHTMLTools {
public:
    enum DefaultFont { GuiFont = 0, AnsiVarFont = 1, AnsiFixedFont = 2, CustomFont = 3 };

    explicit DrawHTMLTools(int nDefaultFont = GuiFont);
    ~DrawHTMLTools();
    DrawHTMLTools(const DrawHTMLTools&) = delete;
    DrawHTMLTools& operator=(const DrawHTMLTools&) = delete;

    // System colours again (button text, button face, hot light) and, unless the font is the
    // caller's, the stock font of the mode. Colours set by the caller are discarded.
    void Update();
    void SetFixedFont(int bFixed);
    // Uses hFont without owning it (mode CustomFont).
    void SetCustomFont(HFONT hFont);

    HFONT GetFont() const { return hFont; }
    int GetDefaultFont() const { return nDefaultFont; }
    void SetTextColor(COLORREF cr) { colors.crText = cr; }
    COLORREF GetTextColor() const { return colors.crText; }
    void SetLinkColor(COLORREF cr) { colors.crLink = cr; }
    COLORREF GetLinkColor() const { return colors.crLink; }
    void SetBkgColor(COLORREF cr) { colors.crBkg = cr; }
    COLORREF GetBkgColor() const { return colors.crBkg; }
    const HtmlColors& GetColors() const { return colors; }

private:
    int nDefaultFont;
    HtmlColors colors;
    HFONT hFont = nullptr;  // stock fonts need no release; a custom one is the caller's
};

// Draws on a device context. Fonts it creates for tags live until the surface is gone; the
// context's own font and colour are put back then.
class GdiHtmlCanvas : public HtmlCanvas {
public:
    GdiHtmlCanvas(HDC hDC, HFONT hBaseFont);
    ~GdiHtmlCanvas() override;
    GdiHtmlCanvas(const GdiHtmlCanvas&) = delete;
    GdiHtmlCanvas& operator=(const GdiHtmlCanvas&) = delete;

    HtmlFont GetBaseFont() override;
    void SelectFont(const HtmlFont& font) override;
    void SetTextColor(COLORREF cr) override;
    SIZE MeasureText(const wchar_t* psz, int n) override;
    void DrawText(int x, int y, const wchar_t* psz, int n) override;
    void DrawDot(int x, int y) override;
    void FillRect(const RECT& rc, COLORREF cr) override;
    void DrawFocusRect(const RECT& rc, COLORREF cr) override;

private:
    enum { MaxFonts = 16 };
    struct Entry {
        HtmlFont font;
        HFONT hFont;
    };
    HDC hDC;
    HFONT hBaseFont;
    LOGFONTW lfBase;
    HGDIOBJ hOldFont;
    COLORREF crOldText;
    int nOldBkMode;
    COLORREF crText = 0;
    Entry aFonts[MaxFonts];
    int nFonts = 0;
};
