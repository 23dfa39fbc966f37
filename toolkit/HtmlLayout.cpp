// Mini-HTML layout: word wrapping, font and colour ranges, centring, link areas and the
// line-height table shared by the measuring and the painting pass.
#include "toolkit/HtmlLayout.h"
#include <new>
#include <string.h>
#include <wchar.h>

namespace {

enum FontChange { FcWeight, FcItalic, FcUnderline, FcHeavy, FcHeight, FcLink, FcQuality, FcStrike };

struct FontTag {
    const wchar_t* pszOpen;
    const wchar_t* pszClose;
    FontChange change;
    int nArg;  // weight, height step, link number or quality
};

const FontTag kFontTags[] = {
    {HtmlMarkup::pszBra_B, HtmlMarkup::pszKet_B, FcWeight, FW_BOLD},
    {HtmlMarkup::pszBra_I, HtmlMarkup::pszKet_I, FcItalic, 0},
    {HtmlMarkup::pszBra_U, HtmlMarkup::pszKet_U, FcUnderline, 0},
    {HtmlMarkup::pszBra_H, HtmlMarkup::pszKet_H, FcHeavy, 4},
    {HtmlMarkup::pszBra_BIG, HtmlMarkup::pszKet_BIG, FcHeight, 2},
    {HtmlMarkup::pszBra_SMALL, HtmlMarkup::pszKet_SMALL, FcHeight, -2},
    {HtmlMarkup::pszBra_A, HtmlMarkup::pszKet_A, FcLink, 0},
    {HtmlMarkup::pszBra_A1, HtmlMarkup::pszKet_A1, FcLink, 1},
    {HtmlMarkup::pszBra_A2, HtmlMarkup::pszKet_A2, FcLink, 2},
    {HtmlMarkup::pszBra_A3, HtmlMarkup::pszKet_A3, FcLink, 3},
    {HtmlMarkup::pszBra_A4, HtmlMarkup::pszKet_A4, FcLink, 4},
    {HtmlMarkup::pszBra_A5, HtmlMarkup::pszKet_A5, FcLink, 5},
    {HtmlMarkup::pszBra_A6, HtmlMarkup::pszKet_A6, FcLink, 6},
    {HtmlMarkup::pszBra_A7, HtmlMarkup::pszKet_A7, FcLink, 7},
    {HtmlMarkup::pszBra_A8, HtmlMarkup::pszKet_A8, FcLink, 8},
    {HtmlMarkup::pszBra_A9, HtmlMarkup::pszKet_A9, FcLink, 9},
    {HtmlMarkup::pszBra_AA, HtmlMarkup::pszKet_AA, FcQuality, ANTIALIASED_QUALITY},
    {HtmlMarkup::pszBra_CT, HtmlMarkup::pszKet_CT, FcQuality, CLEARTYPE_QUALITY},
    {HtmlMarkup::pszBra_D, HtmlMarkup::pszKet_D, FcStrike, 0},
};

struct ColorTag {
    const wchar_t* pszOpen;
    const wchar_t* pszClose;
    COLORREF cr;
};

const ColorTag kColorTags[] = {
    {HtmlMarkup::pszBra_RED, HtmlMarkup::pszKet_RED, RGB(128, 0, 0)},
    {HtmlMarkup::pszBra_LTRED, HtmlMarkup::pszKet_LTRED, RGB(192, 0, 0)},
    {HtmlMarkup::pszBra_DKRED, HtmlMarkup::pszKet_DKRED, RGB(64, 0, 0)},
    {HtmlMarkup::pszBra_GREEN, HtmlMarkup::pszKet_GREEN, RGB(0, 128, 0)},
    {HtmlMarkup::pszBra_LTGREEN, HtmlMarkup::pszKet_LTGREEN, RGB(0, 192, 0)},
    {HtmlMarkup::pszBra_DKGREEN, HtmlMarkup::pszKet_DKGREEN, RGB(0, 64, 0)},
    {HtmlMarkup::pszBra_BLUE, HtmlMarkup::pszKet_BLUE, RGB(0, 0, 128)},
    {HtmlMarkup::pszBra_LTBLUE, HtmlMarkup::pszKet_LTBLUE, RGB(0, 0, 192)},
    {HtmlMarkup::pszBra_DKBLUE, HtmlMarkup::pszKet_DKBLUE, RGB(0, 0, 64)},
    {HtmlMarkup::pszBra_GREY, HtmlMarkup::pszKet_GREY, RGB(128, 128, 128)},
    {HtmlMarkup::pszBra_LTGREY, HtmlMarkup::pszKet_LTGREY, RGB(192, 192, 192)},
    {HtmlMarkup::pszBra_DKGREY, HtmlMarkup::pszKet_DKGREY, RGB(64, 64, 64)},
};

const wchar_t kNbsp = 0x00A0;  // a decoded "&nbsp;": drawn as a space, never ends a word

int IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// A height step keeps the LOGFONT sign: negative heights grow more negative.
LONG StepHeight(LONG nHeight, int nStep)
{
    LONG n = nHeight < 0 ? nHeight - nStep : nHeight + nStep;
    if (nHeight < 0 && n >= 0)
        n = -1;
    if (nHeight >= 0 && n <= 0)
        n = 1;
    return n;
}

// Decodes one of the four entities at p: "&" with ";" within the next 10 characters and the
// whole sequence one of them. Returns its length (0: an ordinary "&").
int DecodeEntity(const wchar_t* p, const wchar_t* pEnd, wchar_t* pc)
{
    struct Entity {
        const wchar_t* psz;
        wchar_t c;
    } const entities[] = {{HtmlMarkup::pszAMP, L'&'}, {HtmlMarkup::pszLT, L'<'}, {HtmlMarkup::pszGT, L'>'},
                          {HtmlMarkup::pszNBSP, kNbsp}};
    const wchar_t* pSemi = nullptr;
    for (const wchar_t* q = p + 1; q < pEnd && q <= p + 10; ++q) {
        if (*q == L';') {
            pSemi = q;
            break;
        }
    }
    if (!pSemi)
        return 0;
    for (const Entity& e : entities) {
        const wchar_t* q = p;
        if (HtmlMarkup::IsNextItem(&q, pSemi + 1, e.psz) && q == pSemi + 1) {
            *pc = e.c;
            return static_cast<int>(pSemi + 1 - p);
        }
    }
    return 0;
}

}  // namespace

void DrawHTMLLinkArea::StartRect(int nX, int nY)
{
    if (nRects < MaxRects)
        ++nRects;
    RECT& r = aRects[nRects - 1];
    r.left = r.right = nX;
    r.top = r.bottom = nY;
}

void DrawHTMLLinkArea::EndRect(int nX, int nY)
{
    if (RECT* pr = GetCurrentRect()) {
        pr->right = nX;
        pr->bottom = nY;
    }
}

RECT* DrawHTMLLinkArea::GetCurrentRect()
{
    return nRects ? &aRects[nRects - 1] : nullptr;
}

int DrawHTMLLinkArea::IsPointOverLink(int nX, int nY) const
{
    for (int i = 0; i < nRects; ++i) {
        const RECT& r = aRects[i];
        if (nX >= r.left && nX < r.right && nY >= r.top && nY < r.bottom)
            return 1;
    }
    return 0;
}

void DrawHTMLLinkArea::AddText(const wchar_t* pFirst, const wchar_t* pLast)
{
    size_t n = pLast > pFirst ? static_cast<size_t>(pLast - pFirst) : 0;
    if (n > MaxText)
        n = MaxText;
    wmemcpy(szText, pFirst, n);
    szText[n] = 0;
}

DrawHTMLLinks::~DrawHTMLLinks()
{
    RemoveAll();
}

void DrawHTMLLinks::OnRemoveItem(void* pItem)
{
    delete static_cast<DrawHTMLLinkArea*>(pItem);
}

DrawHTMLLinkArea* DrawHTMLLinks::GetAt(int nIndex) const
{
    CSListNode* pNode = GetHead();
    for (int i = 0; pNode && i < nIndex; ++i)
        pNode = GetNext(pNode);
    return pNode ? static_cast<DrawHTMLLinkArea*>(pNode->pItem) : nullptr;
}

DrawHTML::DrawHTML(UINT nLinkCmdID) : nBaseCmdID(nLinkCmdID)
{
    memset(abLineHeights, 0, sizeof(abLineHeights));
}

DrawHTMLLinkArea* DrawHTML::FindLinkArea(const DrawHTMLLinks* pLinksIn, int nX, int nY)
{
    if (!pLinksIn)
        return nullptr;
    for (CSListNode* pNode = pLinksIn->GetHead(); pNode; pNode = CSList::GetNext(pNode)) {
        DrawHTMLLinkArea* pArea = static_cast<DrawHTMLLinkArea*>(pNode->pItem);
        if (pArea->IsPointOverLink(nX, nY))
            return pArea;
    }
    return nullptr;
}

int DrawHTML::IsLinkArea(const DrawHTMLLinks* pLinksIn, int nX, int nY)
{
    return FindLinkArea(pLinksIn, nX, nY) != nullptr;
}

UINT DrawHTML::GetLinkAreaID(const DrawHTMLLinks* pLinksIn, int nX, int nY)
{
    DrawHTMLLinkArea* pArea = FindLinkArea(pLinksIn, nX, nY);
    return pArea ? pArea->nCmdID : 0;
}

int DrawHTML::PaintArea(HtmlCanvas& measure, HtmlCanvas& target, const RECT& rcClient, const wchar_t* pszText,
                        int nLen, int bFill, DrawHTMLLinks* pLinksOut, const HtmlColors& colors, int bFocus)
{
    if (bFill)
        target.FillRect(rcClient, colors.crBkg);
    if (bFocus)
        target.DrawFocusRect(rcClient, colors.crText);
    if (!pszText || nLen <= 0) {
        if (pLinksOut)
            pLinksOut->Reset();
        return 0;
    }
    Layout(Measure, measure, &rcClient, pszText, nLen, pLinksOut, colors);
    return Layout(Paint, target, nullptr, pszText, nLen, pLinksOut, colors);
}

int DrawHTML::Layout(int nPassIn, HtmlCanvas& canvas, const RECT* prc, const wchar_t* pszText, int nLen,
                     DrawHTMLLinks* pLinksOut, const HtmlColors& colors)
{
    CritSecLock lock(critSec);
    nLine = 0;
    nDepth = 0;
    nStyles = 0;
    bLiteral = bNoBreak = bCenter = bFull = 0;
    pLinkArea = nullptr;
    pLinks = pLinksOut;
    if (pLinks)
        pLinks->Reset();
    nPass = nPassIn;
    if (prc)
        rc = *prc;
    pCanvas = &canvas;
    pColors = &colors;

    crCur = colors.crText;
    canvas.SetTextColor(crCur);
    fontCur = canvas.GetBaseFont();
    canvas.SelectFont(fontCur);

    x = rc.left;
    y = rc.top;
    if (!pszText || nLen < 0)
        nLen = 0;
    pText = pszText ? pszText : L"";
    pEnd = pText + nLen;
    const wchar_t* p = pText;
    SkipWhitespace(p, pEnd);
    StartLineHeight();
    ProcessText(p, pEnd);
    nStyles = 0;
    int nHeight = y + nLineHeight - rc.top;
    pCanvas = nullptr;
    pLinks = nullptr;
    pColors = nullptr;
    return nHeight;
}

int DrawHTML::TextHeight()
{
    return pCanvas->MeasureText(L"Hg", 2).cy;
}

void DrawHTML::StartLineHeight()
{
    int nIndex = nLine < MaxLines ? nLine : MaxLines - 1;
    if (nPass == Paint && abLineHeights[nIndex]) {
        nLineHeight = abLineHeights[nIndex];
        return;
    }
    nLineHeight = 0;
    GrowLineHeight(TextHeight());
}

void DrawHTML::GrowLineHeight(int nHeight)
{
    int nIndex = nLine < MaxLines ? nLine : MaxLines - 1;
    if (nPass == Paint && abLineHeights[nIndex])
        return;
    if (nHeight <= nLineHeight)
        return;
    nLineHeight = nHeight;
    if (nPass == Measure)
        abLineHeights[nIndex] = static_cast<unsigned char>(nHeight > 255 ? 255 : nHeight);
}

void DrawHTML::NextLine(int bHalf)
{
    if (nPass == Measure) {
        int nIndex = nLine < MaxLines ? nLine : MaxLines - 1;
        abLineHeights[nIndex] = static_cast<unsigned char>(nLineHeight > 255 ? 255 : nLineHeight);
    }
    x = rc.left;
    y += (bHalf ? nLineHeight / 2 : nLineHeight) + 1;
    if (nLine < MaxLines - 1)
        ++nLine;
    StartLineHeight();
}

void DrawHTML::SelectFont(const HtmlFont& font)
{
    fontCur = font;
    pCanvas->SelectFont(font);
    GrowLineHeight(TextHeight());
}

int DrawHTML::SkipWhitespace(const wchar_t*& p, const wchar_t* pStop)
{
    const wchar_t* p0 = p;
    while (p < pStop && IsSpace(*p))
        ++p;
    return p != p0;
}

void DrawHTML::ProcessText(const wchar_t*& p, const wchar_t* pStop)
{
    ++nDepth;
    while (p < pStop && !bFull) {
        const wchar_t* pBefore = p;
        if (!WriteText(p, pStop, 0))
            break;
        if (p < pStop && *p == L'<')
            ProcessTag(p, pStop);
        if (p == pBefore)
            break;
    }
    --nDepth;
    if (nDepth == 0 && bFull && p < pStop) {
        int nY = rc.bottom - 1;
        pCanvas->DrawDot(rc.right - 3, nY);
        pCanvas->DrawDot(rc.right - 5, nY);
        pCanvas->DrawDot(rc.right - 7, nY);
    }
}

void DrawHTML::ProcessTag(const wchar_t*& p, const wchar_t* pStop)
{
    const wchar_t* q = p;
    if (bLiteral) {
        if (IsNextItem(&q, pStop, pszKet_T)) {
            bLiteral = 0;
            p = q;
        } else {
            WriteText(p, pStop, 1);
        }
        return;
    }
    if (IsNextItem(&q, pStop, pszBR)) {
        p = q;
        NextLine(0);
        return;
    }
    if (IsNextItem(&q, pStop, pszBRHALF)) {
        p = q;
        NextLine(1);
        return;
    }
    if (IsNextItem(&q, pStop, pszBra_T)) {
        bLiteral = 1;
        p = q;
        return;
    }
    if (IsNextItem(&q, pStop, pszKet_T)) {
        p = q;
        return;
    }
    if (ProcessFontChange(p, pStop) || ProcessColorChange(p, pStop) || ProcessClosingTag(p, pStop))
        return;
    if (IsNextItem(&q, pStop, pszBra_NOBR)) {
        bNoBreak = 1;
        p = q;
        return;
    }
    if (IsNextItem(&q, pStop, pszKet_NOBR)) {
        bNoBreak = 0;
        p = q;
        return;
    }
    if (IsNextItem(&q, pStop, pszBra_CENTER)) {
        p = q;
        ProcessCenter(p, pStop);
        return;
    }
    WriteText(p, pStop, 1);
}

int DrawHTML::ProcessFontChange(const wchar_t*& p, const wchar_t* pStop)
{
    const FontTag* pTag = nullptr;
    const wchar_t* q = p;
    for (const FontTag& tag : kFontTags) {
        if (IsNextItem(&q, pStop, tag.pszOpen)) {
            pTag = &tag;
            break;
        }
    }
    if (!pTag)
        return 0;
    p = q;
    // Past the nesting limit a tag has no effect; its range is laid out as it stands.
    if (nStyles >= MaxStyles || nDepth >= MaxStyles)
        return 1;
    Style& style = aStyles[nStyles++];
    style.pszClose = pTag->pszClose;
    style.bHasFont = 1;
    style.font = fontCur;
    style.crRestore = -1;

    HtmlFont font = fontCur;
    switch (pTag->change) {
    case FcWeight: font.nWeight = pTag->nArg; break;
    case FcItalic: font.bItalic = 1; break;
    case FcUnderline: font.bUnderline = 1; break;
    case FcHeavy:
        font.nWeight = FW_HEAVY;
        font.nHeight = StepHeight(font.nHeight, pTag->nArg);
        break;
    case FcHeight: font.nHeight = StepHeight(font.nHeight, pTag->nArg); break;
    case FcLink: font.bUnderline = 1; break;
    case FcQuality: font.nQuality = static_cast<BYTE>(pTag->nArg); break;
    case FcStrike: font.bStrikeOut = 1; break;
    }
    SelectFont(font);

    DrawHTMLLinkArea* pOpened = nullptr;
    if (pTag->change == FcLink) {
        if (pColors->crLink != crCur) {
            style.crRestore = static_cast<LONG>(crCur);
            crCur = pColors->crLink;
            pCanvas->SetTextColor(crCur);
        }
        // A link inside a link belongs to the outer one.
        if (!pLinkArea) {
            pOpened = new (std::nothrow) DrawHTMLLinkArea;
            if (pOpened) {
                pOpened->nCmdID = nBaseCmdID + pTag->nArg;
                pOpened->StartRect(x - rc.left, y - rc.top);
                pLinkArea = pOpened;
            }
        }
    }

    const wchar_t* pFirst = p;
    const wchar_t* pClose = FindNextItem(p, pStop, pTag->pszClose);
    const wchar_t* pRangeEnd = pClose ? pClose : pStop;
    ProcessText(p, pRangeEnd);

    if (pOpened) {
        pOpened->EndRect(x - rc.left, y + nLineHeight - rc.top);
        pOpened->AddText(pFirst, pRangeEnd);
        if (!pLinks || !pLinks->AddTail(pOpened))
            delete pOpened;
        pLinkArea = nullptr;
    }
    if (IsNextItem(&p, pStop, pTag->pszClose))
        CloseStyle();
    return 1;
}

int DrawHTML::ProcessColorChange(const wchar_t*& p, const wchar_t* pStop)
{
    const ColorTag* pTag = nullptr;
    const wchar_t* q = p;
    for (const ColorTag& tag : kColorTags) {
        if (IsNextItem(&q, pStop, tag.pszOpen)) {
            pTag = &tag;
            break;
        }
    }
    if (!pTag)
        return 0;
    p = q;
    if (nStyles >= MaxStyles || nDepth >= MaxStyles)
        return 1;
    COLORREF crPrev = crCur;
    Style& style = aStyles[nStyles++];
    style.pszClose = pTag->pszClose;
    style.bHasFont = 0;
    style.crRestore = static_cast<LONG>(crPrev);
    crCur = pTag->cr;
    pCanvas->SetTextColor(crCur);

    const wchar_t* pClose = FindNextItem(p, pStop, pTag->pszClose);
    ProcessText(p, pClose ? pClose : pStop);
    crCur = crPrev;
    pCanvas->SetTextColor(crCur);
    if (IsNextItem(&p, pStop, pTag->pszClose))
        CloseStyle();
    return 1;
}

void DrawHTML::ProcessCenter(const wchar_t*& p, const wchar_t* pStop)
{
    if (nStyles >= MaxStyles || nDepth >= MaxStyles)
        return;
    int bWasCentred = bCenter;
    bCenter = 1;
    Style& style = aStyles[nStyles++];
    style.pszClose = pszKet_CENTER;
    style.bHasFont = 0;
    style.crRestore = -1;
    const wchar_t* pClose = FindNextItem(p, pStop, pszKet_CENTER);
    ProcessText(p, pClose ? pClose : pStop);
    if (IsNextItem(&p, pStop, pszKet_CENTER))
        CloseStyle();
    bCenter = bWasCentred;
}

int DrawHTML::ProcessClosingTag(const wchar_t*& p, const wchar_t* pStop)
{
    const wchar_t* q = p;
    int bFound = 0;
    for (const FontTag& tag : kFontTags) {
        if (IsNextItem(&q, pStop, tag.pszClose)) {
            bFound = 1;
            break;
        }
    }
    for (int i = 0; !bFound && i < static_cast<int>(sizeof(kColorTags) / sizeof(kColorTags[0])); ++i)
        bFound = IsNextItem(&q, pStop, kColorTags[i].pszClose);
    if (!bFound)
        return 0;
    p = q;
    CloseStyle();
    return 1;
}

// Ends the style on top of the stack, whichever tag opened it; none open: no effect.
void DrawHTML::CloseStyle()
{
    if (nStyles <= 0)
        return;
    Style& style = aStyles[--nStyles];
    if (style.crRestore != -1) {
        crCur = static_cast<COLORREF>(style.crRestore);
        pCanvas->SetTextColor(crCur);
    }
    if (style.bHasFont)
        SelectFont(style.font);
}

int DrawHTML::GetNextWord(const wchar_t*& p, const wchar_t* pStop, int bTagAsText)
{
    int nAdded = 0;
    while (p < pStop && nLineBuf < LineBufSize - 1) {
        wchar_t c = *p;
        if (bLiteral) {
            const wchar_t* q = p;
            if (IsNextItem(&q, pStop, pszKet_T))
                break;
        } else if (c == L'<' && !(nAdded == 0 && bTagAsText)) {
            break;
        }
        if (!bNoBreak) {
            if (IsSpace(c))
                break;
            if (nAdded > 0 && (c == L'/' || c == L'\\'))
                break;
        } else if (c == L'\r' || c == L'\n' || c == L'\t') {
            // Kept together, but a line feed is still drawn as a space.
            c = L' ';
        }
        int nSkip = 1;
        if (c == L'&' && !bLiteral) {
            wchar_t cDecoded;
            if (int nEntity = DecodeEntity(p, pStop, &cDecoded)) {
                c = cDecoded;
                nSkip = nEntity;
            }
        }
        if (nAdded == 0)
            aWordStarts[nWordStarts++] = static_cast<short>(nLineBuf);
        szLine[nLineBuf] = c;
        apSrc[nLineBuf] = p;
        ++nLineBuf;
        ++nAdded;
        p += nSkip;
    }
    return nAdded;
}

int DrawHTML::MeasureLine(int n)
{
    wchar_t sz[LineBufSize];
    for (int i = 0; i < n; ++i)
        sz[i] = szLine[i] == kNbsp ? L' ' : szLine[i];
    return n > 0 ? pCanvas->MeasureText(sz, n).cx : 0;
}

void DrawHTML::DrawPiece(int n, int bLast)
{
    const wchar_t* s = szLine;
    if (x == rc.left && n > 0 && s[0] == L' ') {
        ++s;
        --n;
    }
    if (n <= 0)
        return;
    wchar_t sz[LineBufSize];
    for (int i = 0; i < n; ++i)
        sz[i] = s[i] == kNbsp ? L' ' : s[i];
    SIZE size = pCanvas->MeasureText(sz, n);
    GrowLineHeight(size.cy);
    int nOffset = (x == rc.left && !(sz[0] >= L'A' && sz[0] <= L'Z')) ? 1 : 0;
    int nX = x + nOffset;
    if (bCenter && bLast) {
        int nShift = (rc.right - rc.left - size.cx - 2) / 2;
        if (nShift > 0)
            nX += nShift;
    }
    int nHeight = nLineHeight ? nLineHeight : size.cy;
    pCanvas->DrawText(nX, y + nHeight - size.cy, sz, n);
    x += nOffset + size.cx;
}

void DrawHTML::EmptyLine()
{
    nLineBuf = 0;
    nWordStarts = 0;
}

// A link that wraps before anything of it was drawn on the line keeps no area there.
void DrawHTML::EndLinkRectAtEdge(int bDrawing)
{
    if (!pLinkArea)
        return;
    RECT* pr = pLinkArea->GetCurrentRect();
    bReuseLinkRect = !bDrawing && pr && pr->left == x - rc.left && pr->top == y - rc.top;
    if (!bReuseLinkRect)
        pLinkArea->EndRect(rc.right - rc.left, y + nLineHeight - rc.top);
}

void DrawHTML::StartLinkRectAtLeft()
{
    if (!pLinkArea)
        return;
    RECT* pr = pLinkArea->GetCurrentRect();
    if (bReuseLinkRect && pr) {
        pr->left = pr->right = 0;
        pr->top = pr->bottom = y - rc.top;
    } else {
        pLinkArea->StartRect(0, y - rc.top);
    }
    bReuseLinkRect = 0;
}

int DrawHTML::WriteText(const wchar_t*& p, const wchar_t* pStop, int bTagAsText)
{
    if (y >= rc.bottom) {
        bFull = 1;
        return 0;
    }
    const int nWidth = rc.right - rc.left;
    EmptyLine();
    const wchar_t* pSpace = p;
    // A space at the start of a line is not drawn, so it is not gathered either.
    if (SkipWhitespace(p, pStop) && x > rc.left) {
        szLine[0] = L' ';
        apSrc[0] = pSpace;
        nLineBuf = 1;
    }
    int nWordStart = nLineBuf;
    int bWord = GetNextWord(p, pStop, bTagAsText) > 0;
    while (bWord) {
        int nX = x - rc.left;
        int nW = MeasureLine(nLineBuf);
        if (nW > nWidth - 2) {
            // The line is full: cut it where it fits, back at the start of the word that does
            // not fit, or when it is a single word, at its last space or between characters.
            // At the left edge one character always stays, so every line makes progress
            // however narrow the rectangle is.
            int n = nLineBuf;
            int nKeep = nX == 0 ? 1 : 0;
            while (n > nKeep && nX + MeasureLine(n) > nWidth - 2)
                --n;
            if (n < nLineBuf) {
                int nCut = 0;
                for (int i = nWordStarts - 1; i >= 0 && !nCut; --i) {
                    if (aWordStarts[i] > 0 && aWordStarts[i] <= n)
                        nCut = aWordStarts[i];
                }
                if (!nCut) {
                    int iSpace = 0;
                    for (int i = n - 1; i >= 1 && !iSpace; --i) {
                        if (IsSpace(szLine[i]))
                            iSpace = i;
                    }
                    nCut = iSpace;
                }
                if (nCut > 0) {
                    n = nCut;
                    while (n > 0 && szLine[n - 1] == L' ')
                        --n;
                }
                p = apSrc[n];
                nLineBuf = n;
            }
            EndLinkRectAtEdge(nLineBuf > 0);
            DrawPiece(nLineBuf, 0);
            NextLine(0);
            StartLinkRectAtLeft();
            EmptyLine();
            if (y + nLineHeight >= rc.bottom) {
                bFull = 1;
                return 0;
            }
        } else if (nX + nW > nWidth - 2) {
            // The last word does not fit after what the line holds: it starts the next line.
            p = apSrc[nWordStart];
            nLineBuf = nWordStart;
            while (nLineBuf > 0 && szLine[nLineBuf - 1] == L' ')
                --nLineBuf;
            EndLinkRectAtEdge(nLineBuf > 0);
            DrawPiece(nLineBuf, 0);
            NextLine(0);
            StartLinkRectAtLeft();
            EmptyLine();
            if (y + nLineHeight >= rc.bottom) {
                bFull = 1;
                return 0;
            }
        }
        pSpace = p;
        if (SkipWhitespace(p, pStop) && (nLineBuf > 0 || x > rc.left)) {
            if (nLineBuf >= LineBufSize - 1) {
                DrawPiece(nLineBuf, 0);
                EmptyLine();
            }
            szLine[nLineBuf] = L' ';
            apSrc[nLineBuf] = pSpace;
            ++nLineBuf;
        }
        if (p >= pStop || y >= rc.bottom)
            break;
        if (nLineBuf >= LineBufSize - 1) {
            // A line longer than the buffer: draw what it holds and go on on the same line.
            DrawPiece(nLineBuf, 0);
            EmptyLine();
        }
        nWordStart = nLineBuf;
        bWord = GetNextWord(p, pStop, 0) > 0;
    }
    if (nLineBuf > 0)
        DrawPiece(nLineBuf, 1);
    return p < pStop;
}
