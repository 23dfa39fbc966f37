// CSStaticHTML: the mini-HTML static control.
#include "toolkit/CSStaticHTML.h"
#include "toolkit/CSDlg.h"
#include "toolkit/StringId.h"
#include <new>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

HCURSOR CSStaticHTML::hCursorHand = nullptr;

namespace {

const int kMaxFormatted = 255;

int IsActivationKey(WPARAM wKey)
{
    return wKey == VK_SPACE || wKey == VK_RETURN;
}

}  // namespace

CSStaticHTML::CSStaticHTML() {}

CSStaticHTML::~CSStaticHTML()
{
    delete[] pszHtml;
}

int CSStaticHTML::IsKindOf(const char* pszClassName) const
{
    if (pszClassName && !strcmp(pszClassName, "CSStaticHTML"))
        return 1;
    return CSCtrl::IsKindOf(pszClassName);
}

void CSStaticHTML::OnInit()
{
    bNotify = (GetStyle() & SS_NOTIFY) ? 1 : 0;
    drawHtml.SetLinkCmdID(static_cast<UINT>(nID));
    if (pDlg && pDlg->crBkg != static_cast<COLORREF>(-1)) {
        tools.SetBkgColor(pDlg->crBkg);
        tools.SetTextColor(pDlg->crText);
        if (pDlg->crThird != static_cast<COLORREF>(-1))
            tools.SetLinkColor(pDlg->crThird);
    }
    EnsureText();
}

void CSStaticHTML::OnSystemSettingChange(WPARAM wParam, LPARAM lParam)
{
    CSCtrl::OnSystemSettingChange(wParam, lParam);
    tools.Update();
}

void CSStaticHTML::KeepText(const wchar_t* pszText)
{
    if (!pszText)
        pszText = L"";
    int nLen = static_cast<int>(wcslen(pszText));
    if (!pszHtml || nLen != nHtmlLen) {
        wchar_t* pszNew = new (std::nothrow) wchar_t[nLen + 1];
        if (!pszNew)
            return;  // the previous text stays
        delete[] pszHtml;
        pszHtml = pszNew;
    }
    wmemcpy(pszHtml, pszText, nLen + 1);
    nHtmlLen = nLen;
}

void CSStaticHTML::EnsureText()
{
    if (pszHtml || !hWnd)
        return;
    int nLen = GetWindowTextLengthW(hWnd);
    wchar_t* psz = new (std::nothrow) wchar_t[nLen + 1];
    if (!psz)
        return;
    psz[0] = 0;
    GetWindowTextW(hWnd, psz, nLen + 1);
    KeepText(psz);
    delete[] psz;
}

int CSStaticHTML::SetHTMLText(const wchar_t* pszText)
{
    if (!hWnd) {
        KeepText(pszText);
        return 1;
    }
    return SetWindowTextW(hWnd, pszText ? pszText : L"") ? 1 : 0;
}

int CSStaticHTML::SetHTMLText(int nId, HINSTANCE hStrModule)
{
    wchar_t sz[1024];
    sz[0] = 0;
    if (hStrModule) {
        if (LoadStringW(hStrModule, static_cast<UINT>(nId < 0 ? -nId : nId), sz, 1024) <= 0)
            sz[0] = 0;
    } else {
        LoadStringById(nId, sz, 1024);
    }
    return SetHTMLText(sz);
}

int CSStaticHTML::GetHTMLText(wchar_t* pszBuf, int nSize)
{
    EnsureText();
    if (!pszBuf || nSize <= 0)
        return nHtmlLen;
    int n = nHtmlLen < nSize - 1 ? nHtmlLen : nSize - 1;
    if (n > 0)
        wmemcpy(pszBuf, pszHtml, n);
    pszBuf[n] = 0;
    return n;
}

int CSStaticHTML::GetHTMLTextLength()
{
    EnsureText();
    return nHtmlLen;
}

int CSStaticHTML::GetHTMLTextStripTags(wchar_t* pszBuf)
{
    EnsureText();
    return HtmlMarkup::GetHTMLTextStripTags(pszHtml ? pszHtml : L"", pszBuf);
}

int CSStaticHTML::CalcHeight(HDC hDC, const RECT* prc)
{
    EnsureText();
    DrawHTMLLinks linksScratch;  // the painted links stay for hit testing
    return drawHtml.Draw(DrawHTML::Measure, hDC, prc, pszHtml, nHtmlLen, &linksScratch, &tools);
}

void CSStaticHTML::MakeLink()
{
    wchar_t szText[253];
    szText[0] = 0;
    if (hWnd)
        GetWindowTextW(hWnd, szText, 253);
    wchar_t sz[kMaxFormatted + 1];
    _snwprintf(sz, kMaxFormatted, L"<a>%s</a>", szText);
    sz[kMaxFormatted] = 0;
    SetHTMLText(sz);
}

void CSStaticHTML::MakeHtml(const wchar_t* pszFormat)
{
    wchar_t szText[kMaxFormatted + 1];
    szText[0] = 0;
    if (hWnd)
        GetWindowTextW(hWnd, szText, kMaxFormatted + 1);
    wchar_t sz[kMaxFormatted + 1];
    _snwprintf(sz, kMaxFormatted, pszFormat ? pszFormat : L"%s", szText);
    sz[kMaxFormatted] = 0;
    SetHTMLText(sz);
}

void CSStaticHTML::Paint()
{
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(hWnd, &ps);
    if (!hDC)
        return;
    EnsureText();
    if (bTransparent && pDlg) {
        // The dialog paints its background in dialog coordinates: move the origin there.
        RECT rc;
        GetWindowRect(hWnd, &rc);
        MapWindowPoints(HWND_DESKTOP, pDlg->hWnd, reinterpret_cast<POINT*>(&rc), 2);
        POINT ptOld;
        SetViewportOrgEx(hDC, -rc.left, -rc.top, &ptOld);
        pDlg->EraseCtrlBkg(hDC, hWnd);
        SetViewportOrgEx(hDC, ptOld.x, ptOld.y, nullptr);
    }
    drawHtml.OnPaint(hWnd, hDC, pszHtml, nHtmlLen, !bTransparent, &links, &tools, bFocus);
    EndPaint(hWnd, &ps);
}

LRESULT CSStaticHTML::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_SETTEXT:
        KeepText(reinterpret_cast<const wchar_t*>(lParam));
        // The static keeps the text too, so that GetWindowText and accessibility read it.
        CSCtrl::OnWndMessage(uMsg, wParam, lParam);
        InvalidateRect(hWnd, nullptr, TRUE);
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_NCHITTEST: {
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(hWnd, &pt);
        if (DrawHTML::IsLinkArea(&links, pt.x, pt.y)) {
            if (!hCursorHand)
                hCursorHand = LoadCursorW(nullptr, IDC_HAND);
            if (GetCursor() != hCursorHand)
                SetCursor(hCursorHand);
            if (!bHover) {
                bHover = 1;
                TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, hWnd, 0};
                TrackMouseEvent(&tme);
                InvalidateRect(hWnd, nullptr, FALSE);
            }
            return bNotify ? HTCLIENT : HTTRANSPARENT;
        }
        if (bHover) {
            bHover = 0;
            InvalidateRect(hWnd, nullptr, FALSE);
        }
        break;
    }
    case WM_MOUSELEAVE:
        if (bHover) {
            bHover = 0;
            InvalidateRect(hWnd, nullptr, FALSE);
        }
        break;
    case WM_SETCURSOR:
        if (bHover) {
            if (hCursorHand)
                SetCursor(hCursorHand);
            return 1;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        DrawHTMLLinkArea* pArea = DrawHTML::FindLinkArea(&links, static_cast<short>(LOWORD(lParam)),
                                                         static_cast<short>(HIWORD(lParam)));
        if (!pArea || pArea->nCmdID == 0)
            return 0;
        if (pArea->nCmdID == static_cast<UINT>(nID))
            break;
        if (pDlg && pDlg->hWnd) {
            int nCmd = static_cast<int>(pArea->nCmdID);
            PostMessageW(pDlg->hWnd, WM_COMMAND, MAKEWPARAM(nCmd, 0),
                         reinterpret_cast<LPARAM>(::GetDlgItem(pDlg->hWnd, nCmd)));
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        bFocus = uMsg == WM_SETFOCUS;
        InvalidateRect(hWnd, nullptr, FALSE);
        break;
    case WM_GETDLGCODE: {
        const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (pMsg && HasLinks() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP ||
                                   pMsg->message == WM_CHAR) &&
            (IsActivationKey(pMsg->wParam) || (pMsg->message == WM_CHAR && pMsg->wParam == L'\r')))
            return DLGC_WANTALLKEYS | CSCtrl::OnWndMessage(uMsg, wParam, lParam);
        break;
    }
    case WM_KEYUP:
        if (IsActivationKey(wParam) && bFocus && HasLinks() && pDlg && pDlg->hWnd) {
            PostMessageW(pDlg->hWnd, WM_COMMAND, MAKEWPARAM(nID, 0), reinterpret_cast<LPARAM>(hWnd));
            return 0;
        }
        break;
    default:
        break;
    }
    return CSCtrl::OnWndMessage(uMsg, wParam, lParam);
}
