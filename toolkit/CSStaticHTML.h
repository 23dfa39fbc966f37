// CSStaticHTML: a static control of a dialog that shows mini-HTML, with the hand cursor over
// its links, and link clicks and Space or Enter turned into commands to the dialog.
#pragma once
#include "toolkit/CSCtrl.h"
#include "toolkit/HtmlPaint.h"

// Runs on the dialog's thread. Links: "<A>" has the control's own id (a click is the
// static's own click notification), "<A1>" to "<A9>" the id plus 1 to 9 (posted WM_COMMAND
// with that control of the dialog). Without SS_NOTIFY the links take no clicks.
class CSStaticHTML : public CSCtrl {
public:
    DrawHTML drawHtml;
    DrawHTMLTools tools;
    DrawHTMLLinks links;   // where the links were at the last paint
    wchar_t* pszHtml = nullptr;  // kept copy of the marked-up text; owned
    int nHtmlLen = 0;
    int bNotify = 0;
    int bFocus = 0;
    int bHover = 0;
    int bTransparent = 0;

    static HCURSOR hCursorHand;

    CSStaticHTML();
    ~CSStaticHTML() override;

    int IsKindOf(const char* pszClassName) const override;
    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnSystemSettingChange(WPARAM wParam, LPARAM lParam) override;
    void OnInit() override;

    // Texts that hold names, paths or user input go through HtmlEscape first.
    int SetHTMLText(const wchar_t* pszText);
    // String nId of hStrModule (null: the toolkit's sign rule for string ids); empty when
    // there is none.
    int SetHTMLText(int nId, HINSTANCE hStrModule);
    // Copies the kept text (cut to nSize with the terminator); returns its length.
    int GetHTMLText(wchar_t* pszBuf, int nSize);
    int GetHTMLTextLength();
    // As HtmlMarkup::GetHTMLTextStripTags of the kept text.
    int GetHTMLTextStripTags(wchar_t* pszBuf);

    void SetTextColor(COLORREF cr) { tools.SetTextColor(cr); }
    COLORREF GetTextColor() const { return tools.GetTextColor(); }
    void SetLinkColor(COLORREF cr) { tools.SetLinkColor(cr); }
    COLORREF GetLinkColor() const { return tools.GetLinkColor(); }
    void SetBkgColor(COLORREF cr) { tools.SetBkgColor(cr); }
    COLORREF GetBkgColor() const { return tools.GetBkgColor(); }
    void SetFixedFont(int bFixed) { tools.SetFixedFont(bFixed); }
    void SetTransparent(int bOn) { bTransparent = bOn ? 1 : 0; }
    int IsTransparent() const { return bTransparent; }

    // Height of the kept text laid out in *prc on hDC (measuring pass only).
    int CalcHeight(HDC hDC, const RECT* prc);
    // The window text T becomes "<a>" T "</a>" (T at most 252 characters).
    void MakeLink();
    // The window text becomes the format with the current text as its string argument.
    void MakeHtml(const wchar_t* pszFormat);

private:
    void KeepText(const wchar_t* pszText);
    void EnsureText();
    void Paint();
    int HasLinks() const { return links.GetLinkCount() > 0; }
};
