// Mini-HTML layout: lays marked-up text out into a rectangle through a drawing surface that
// measures and draws, records link areas for hit testing. No GDI here: the surface is given.
#pragma once
#include <windows.h>
#include "foundation/CSList.h"
#include "foundation/CritSec.h"
#include "toolkit/HtmlMarkup.h"

class DrawHTMLTools;

// The font attributes the tags change; a surface turns them into a real font.
struct HtmlFont {
    LONG nHeight = 0;   // LOGFONT sign rule: negative = character height, positive = cell height
    LONG nWeight = FW_NORMAL;
    BYTE bItalic = 0;
    BYTE bUnderline = 0;
    BYTE bStrikeOut = 0;
    BYTE nQuality = DEFAULT_QUALITY;
};

struct HtmlColors {
    COLORREF crBkg = RGB(255, 255, 255);
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crLink = RGB(0, 0, 255);
};

// Where a layout measures and draws. Coordinates are the target's logical units.
class HtmlCanvas {
public:
    virtual ~HtmlCanvas() {}
    // The font a drawing starts from.
    virtual HtmlFont GetBaseFont() = 0;
    virtual void SelectFont(const HtmlFont& font) = 0;
    virtual void SetTextColor(COLORREF cr) = 0;
    // Extent of n characters in the selected font.
    virtual SIZE MeasureText(const wchar_t* psz, int n) = 0;
    virtual void DrawText(int x, int y, const wchar_t* psz, int n) = 0;
    virtual void DrawDot(int x, int y) = 0;  // one pixel in the text colour
    virtual void FillRect(const RECT& rc, COLORREF cr) = 0;
    virtual void DrawFocusRect(const RECT& rc, COLORREF cr) = 0;  // dotted frame
};

// Where one link ended up: one rectangle per line it covers, relative to the top-left corner
// of the drawing rectangle.
class DrawHTMLLinkArea {
public:
    enum { MaxRects = 32, MaxText = 512 };
    RECT aRects[MaxRects];
    int nRects = 0;
    UINT nCmdID = 0;
    wchar_t szText[MaxText + 1] = {0};  // the link's marked-up source, cut to MaxText

    DrawHTMLLinkArea() {}
    // Appends a rectangle whose sides start at (x, y); past MaxRects the last one is reused.
    void StartRect(int x, int y);
    void EndRect(int x, int y);
    RECT* GetCurrentRect();
    // Left and top inclusive, right and bottom exclusive.
    int IsPointOverLink(int x, int y) const;
    void AddText(const wchar_t* pFirst, const wchar_t* pLast);
};

// The link areas of the last drawing, in the order the links were closed; owns them.
class DrawHTMLLinks : public CSList {
public:
    ~DrawHTMLLinks() override;
    void OnRemoveItem(void* pItem) override;
    void Reset() { RemoveAll(); }
    int GetLinkCount() const { return GetCount(); }
    DrawHTMLLinkArea* GetAt(int nIndex) const;
};

class DrawHTML : public HtmlMarkup {
public:
    enum DrawMode { Measure = 0, Paint = 1 };

    explicit DrawHTML(UINT nLinkCmdID = 0);
    DrawHTML(const DrawHTML&) = delete;
    DrawHTML& operator=(const DrawHTML&) = delete;

    void SetLinkCmdID(UINT nID) { nBaseCmdID = nID; }
    UINT GetLinkCmdID() const { return nBaseCmdID; }

    // Lays out nLen characters of pszText (never read past them) into *prc (null: the
    // rectangle of the previous call) and returns the height used. The measuring pass
    // records the line heights that the painting pass then uses. Calls on one object run
    // one at a time.
    int Layout(int nPass, HtmlCanvas& canvas, const RECT* prc, const wchar_t* pszText, int nLen,
               DrawHTMLLinks* pLinks, const HtmlColors& colors);
    // A whole client area: optional background fill, focus frame, then both passes (the
    // measuring one on its own surface). Returns the height of the text, 0 when it is empty.
    int PaintArea(HtmlCanvas& measure, HtmlCanvas& target, const RECT& rcClient, const wchar_t* pszText,
                   int nLen, int bFill, DrawHTMLLinks* pLinks, const HtmlColors& colors, int bFocus);

    // The same on a device context with the tools' font and colours (painting module).
    int Draw(int nPass, HDC hDC, const RECT* prc, const wchar_t* pszText, int nLen, DrawHTMLLinks* pLinks,
             DrawHTMLTools* pTools);
    void OnPaint(HWND hWnd, HDC hDC, const wchar_t* pszText, int nLen, int bFill, DrawHTMLLinks* pLinks,
                 DrawHTMLTools* pTools, int bFocus);

    static int IsLinkArea(const DrawHTMLLinks* pLinks, int x, int y);
    static UINT GetLinkAreaID(const DrawHTMLLinks* pLinks, int x, int y);
    static DrawHTMLLinkArea* FindLinkArea(const DrawHTMLLinks* pLinks, int x, int y);

    int GetLineHeightEntry(int nLine) const { return abLineHeights[nLine & 255]; }

private:
    enum { LineBufSize = 260, MaxStyles = 48, MaxLines = 256 };
    struct Style {
        const wchar_t* pszClose;
        int bHasFont;
        HtmlFont font;       // reselected when the style ends
        LONG crRestore;      // -1: nothing to restore
    };

    // Drawing state, valid during one Layout call.
    int bNoBreak = 0, bCenter = 0, bLiteral = 0, bFull = 0;
    RECT rc = {0, 0, 0, 0};
    int nLineHeight = 0;
    int x = 0, y = 0;
    UINT nBaseCmdID;
    DrawHTMLLinkArea* pLinkArea = nullptr;
    int nDepth = 0;
    Style aStyles[MaxStyles];
    int nStyles = 0;
    int nPass = Measure;
    unsigned char abLineHeights[MaxLines];
    int nLine = 0;
    CritSec critSec;

    HtmlCanvas* pCanvas = nullptr;
    DrawHTMLLinks* pLinks = nullptr;
    const HtmlColors* pColors = nullptr;
    HtmlFont fontCur;
    COLORREF crCur = 0;
    const wchar_t* pText = nullptr;  // the whole text
    const wchar_t* pEnd = nullptr;

    // Line buffer: characters gathered for the current line, with where each came from.
    wchar_t szLine[LineBufSize];
    const wchar_t* apSrc[LineBufSize];
    int nLineBuf = 0;
    short aWordStarts[LineBufSize];  // where each word of the buffer begins
    int nWordStarts = 0;
    int bReuseLinkRect = 0;          // the link's rectangle on the line left holds nothing

    void StartLineHeight();
    void GrowLineHeight(int nHeight);
    int TextHeight();
    void NextLine(int bHalf);
    void ProcessText(const wchar_t*& p, const wchar_t* pStop);
    void ProcessTag(const wchar_t*& p, const wchar_t* pStop);
    int ProcessFontChange(const wchar_t*& p, const wchar_t* pStop);
    int ProcessColorChange(const wchar_t*& p, const wchar_t* pStop);
    void ProcessCenter(const wchar_t*& p, const wchar_t* pStop);
    int ProcessClosingTag(const wchar_t*& p, const wchar_t* pStop);
    void CloseStyle();
    void SelectFont(const HtmlFont& font);
    int WriteText(const wchar_t*& p, const wchar_t* pStop, int bTagAsText);
    int GetNextWord(const wchar_t*& p, const wchar_t* pStop, int bTagAsText);
    int SkipWhitespace(const wchar_t*& p, const wchar_t* pStop);
    int MeasureLine(int n);
    void DrawPiece(int n, int bLast);
    void EmptyLine();
    void EndLinkRectAtEdge(int bDrawing);
    void StartLinkRectAtLeft();
};
