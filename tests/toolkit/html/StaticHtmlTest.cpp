// The mini-HTML control in a real dialog: the hand cursor over links, clicks and Space or
// Enter turned into commands to the dialog, a control without SS_NOTIFY letting clicks pass,
// kept text, escaped names, and AdjustHeight growing the dialog to fit a text.
#include "tests/toolkit/html/StaticHtmlRes.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSStaticHTML.h"
#include "toolkit/CtrlLayout.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Command {
    int nId, nCode;
    HWND hCtrl;
};

class HtmlDlg : public CSDlg {
public:
    CSStaticHTML html;
    CSStaticHTML plain;
    const wchar_t* pszHtml = L"<A>Own</A> and <a1>Next</a1> and more";
    std::vector<Command> commands;
    int nOk = 0;

    int OnInitDialog(WPARAM wParam, LPARAM lParam) override
    {
        html.Init(this, IDC_HTML);
        plain.Init(this, IDC_PLAIN);
        html.SetHTMLText(pszHtml);
        plain.SetHTMLText(L"<a1>Next</a1> in a control without notify");
        return CSDlg::OnInitDialog(wParam, lParam);
    }
    int OnCommand(int nId, int nCode, HWND hCtrl) override
    {
        commands.push_back({nId, nCode, hCtrl});
        return CSDlg::OnCommand(nId, nCode, hCtrl);
    }
    int OnOK() override
    {
        ++nOk;  // stays open: the test closes it
        return 1;
    }
};

// The dialog's own message loop: IsDialogMessage as in a modal loop.
// Runs until the queue stayed empty for a few short waits.
void Pump(HWND hDlg)
{
    MSG msg;
    for (int nIdle = 0; nIdle < 3;) {
        int bAny = 0;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            bAny = 1;
            if (!IsDialogMessageW(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        nIdle = bAny ? 0 : nIdle + 1;
        if (!bAny)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

class StaticHtmlTest : public ::testing::Test {
protected:
    HtmlDlg dlg;
    HWND hDlg = nullptr;

    void SetUp() override
    {
        hDlg = dlg.Modeless(IDD_HTML_TEST, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, hDlg);
        SetForegroundWindow(hDlg);
        UpdateWindow(hDlg);
        RedrawWindow(dlg.html.hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RedrawWindow(dlg.plain.hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(hDlg);
        dlg.commands.clear();
    }
    void TearDown() override
    {
        if (hDlg && IsWindow(hDlg))
            DestroyWindow(hDlg);
    }
    // Centre of link n of a control, in its client coordinates.
    static POINT LinkPoint(CSStaticHTML& ctrl, int n)
    {
        const DrawHTMLLinkArea* pArea = ctrl.links.GetAt(n);
        POINT pt = {-1, -1};
        if (pArea)
            pt = {(pArea->aRects[0].left + pArea->aRects[0].right) / 2,
                  (pArea->aRects[0].top + pArea->aRects[0].bottom) / 2};
        return pt;
    }
    static LPARAM ScreenPoint(HWND hCtrl, POINT pt)
    {
        ClientToScreen(hCtrl, &pt);
        return MAKELPARAM(pt.x, pt.y);
    }
};

TEST_F(StaticHtmlTest, KeepsItsTextAndFindsItsLinksWhenPainted)
{
    EXPECT_TRUE(dlg.html.IsKindOf("CSStaticHTML"));
    EXPECT_TRUE(dlg.html.IsKindOf("CSCtrl"));
    EXPECT_FALSE(dlg.html.IsKindOf("CSStaticHtml"));
    wchar_t sz[128];
    EXPECT_EQ(static_cast<int>(wcslen(dlg.pszHtml)), dlg.html.GetHTMLText(sz, 128));
    EXPECT_STREQ(dlg.pszHtml, sz);
    GetWindowTextW(dlg.html.hWnd, sz, 128);
    EXPECT_STREQ(dlg.pszHtml, sz) << "the window text is the kept text";
    EXPECT_EQ(3, dlg.html.GetHTMLText(sz, 4));
    EXPECT_STREQ(L"<A>", sz);
    ASSERT_EQ(2, dlg.html.links.GetLinkCount());
    EXPECT_EQ(static_cast<UINT>(IDC_HTML), dlg.html.links.GetAt(0)->nCmdID);
    EXPECT_EQ(static_cast<UINT>(IDC_NEXT), dlg.html.links.GetAt(1)->nCmdID);
    int n = dlg.html.GetHTMLTextStripTags(nullptr);
    std::wstring stripped(n, L'?');
    dlg.html.GetHTMLTextStripTags(&stripped[0]);
    EXPECT_STREQ(L"Own and Next and more", stripped.c_str());
}

TEST_F(StaticHtmlTest, HandCursorOverLinksOnly)
{
    HWND hCtrl = dlg.html.hWnd;
    POINT pt = LinkPoint(dlg.html, 1);
    EXPECT_EQ(HTCLIENT, SendMessageW(hCtrl, WM_NCHITTEST, 0, ScreenPoint(hCtrl, pt)));
    EXPECT_TRUE(dlg.html.bHover);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), GetCursor());
    EXPECT_EQ(1, SendMessageW(hCtrl, WM_SETCURSOR, reinterpret_cast<WPARAM>(hCtrl), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // Off the links: hovering ends and the static answers as it would.
    POINT ptOff = {2, 20};
    ASSERT_FALSE(DrawHTML::IsLinkArea(&dlg.html.links, ptOff.x, ptOff.y));
    SendMessageW(hCtrl, WM_NCHITTEST, 0, ScreenPoint(hCtrl, ptOff));
    EXPECT_FALSE(dlg.html.bHover);
    // Without SS_NOTIFY a link lets the mouse through to the dialog.
    HWND hPlain = dlg.plain.hWnd;
    ASSERT_EQ(1, dlg.plain.links.GetLinkCount());
    EXPECT_EQ(HTTRANSPARENT, SendMessageW(hPlain, WM_NCHITTEST, 0, ScreenPoint(hPlain, LinkPoint(dlg.plain, 0))));
}

TEST_F(StaticHtmlTest, ClicksOnLinksBecomeCommandsToTheDialog)
{
    HWND hCtrl = dlg.html.hWnd;
    struct Case {
        const char* pszWhat;
        UINT uMsg;
        POINT pt;
        int nId;  // command expected, 0: none
        HWND hFrom;
    } cases[] = {
        {"click on <a1>", WM_LBUTTONDOWN, LinkPoint(dlg.html, 1), IDC_NEXT, GetDlgItem(hDlg, IDC_NEXT)},
        {"double click on <a1>", WM_LBUTTONDBLCLK, LinkPoint(dlg.html, 1), IDC_NEXT, GetDlgItem(hDlg, IDC_NEXT)},
        {"click on <a>: the static's own click", WM_LBUTTONDOWN, LinkPoint(dlg.html, 0), IDC_HTML, hCtrl},
        {"click beside the links", WM_LBUTTONDOWN, {2, 20}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        dlg.commands.clear();
        PostMessageW(hCtrl, c.uMsg, MK_LBUTTON, MAKELPARAM(c.pt.x, c.pt.y));
        PostMessageW(hCtrl, WM_LBUTTONUP, 0, MAKELPARAM(c.pt.x, c.pt.y));
        Pump(hDlg);
        if (!c.nId) {
            EXPECT_TRUE(dlg.commands.empty());
            continue;
        }
        ASSERT_EQ(1u, dlg.commands.size());
        EXPECT_EQ(c.nId, dlg.commands[0].nId);
        EXPECT_EQ(0, dlg.commands[0].nCode);
        EXPECT_EQ(c.hFrom, dlg.commands[0].hCtrl);
    }
}

TEST_F(StaticHtmlTest, SpaceAndEnterActivateTheFocusedControl)
{
    HWND hCtrl = dlg.html.hWnd;
    SetFocus(hCtrl);
    Pump(hDlg);
    ASSERT_EQ(hCtrl, GetFocus());
    EXPECT_TRUE(dlg.html.bFocus);
    for (WPARAM wKey : {static_cast<WPARAM>(VK_SPACE), static_cast<WPARAM>(VK_RETURN)}) {
        SCOPED_TRACE(wKey);
        dlg.commands.clear();
        dlg.nOk = 0;
        PostMessageW(hCtrl, WM_KEYDOWN, wKey, 1);
        PostMessageW(hCtrl, WM_KEYUP, wKey, 0xC0000001);
        Pump(hDlg);
        ASSERT_EQ(1u, dlg.commands.size());
        EXPECT_EQ(IDC_HTML, dlg.commands[0].nId);
        EXPECT_EQ(hCtrl, dlg.commands[0].hCtrl);
        EXPECT_EQ(0, dlg.nOk) << "Enter must not reach the default button";
    }
    // Without the focus, a key release does nothing.
    SetFocus(GetDlgItem(hDlg, IDC_NEXT));
    Pump(hDlg);
    EXPECT_FALSE(dlg.html.bFocus);
    dlg.commands.clear();
    SendMessageW(hCtrl, WM_KEYUP, VK_SPACE, 0xC0000001);
    Pump(hDlg);
    EXPECT_TRUE(dlg.commands.empty());
}

TEST_F(StaticHtmlTest, TabReachesTheControlAndItDrawsItsFocusFrame)
{
    HWND hCtrl = dlg.html.hWnd;
    SetFocus(GetDlgItem(hDlg, IDOK));
    Pump(hDlg);
    // Tab order: html (tab stop), Next, OK; from OK, Tab wraps to html.
    PostMessageW(GetDlgItem(hDlg, IDOK), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(GetDlgItem(hDlg, IDOK), WM_KEYUP, VK_TAB, 0xC0000001);
    Pump(hDlg);
    EXPECT_EQ(hCtrl, GetFocus());
    ASSERT_TRUE(dlg.html.bFocus);
    // The dotted frame runs along the top row in the text colour.
    RedrawWindow(hCtrl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC hDC = GetDC(hCtrl);
    RECT rc;
    GetClientRect(hCtrl, &rc);
    int nFrame = 0;
    for (int x = 0; x < rc.right; ++x)
        nFrame += GetPixel(hDC, x, rc.bottom - 1) == dlg.html.GetTextColor();
    ReleaseDC(hCtrl, hDC);
    EXPECT_GT(nFrame, rc.right / 4);
    EXPECT_LT(nFrame, rc.right) << "dotted, not solid";
}

// A name from outside, escaped, shows as written and opens no link.
TEST_F(StaticHtmlTest, EscapedNamesAddNoLinks)
{
    const wchar_t* pszName = L"<a1>PC</a1><a href=x>evil</a>";
    wchar_t szEscaped[128], szText[256];
    ASSERT_LE(HtmlEscape(pszName, szEscaped, 128), 128);
    swprintf(szText, 256, L"Computer <b>%ls</b>", szEscaped);
    dlg.html.SetHTMLText(szText);
    RedrawWindow(dlg.html.hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(hDlg);
    EXPECT_EQ(0, dlg.html.links.GetLinkCount());
    wchar_t szStripped[256];
    dlg.html.GetHTMLTextStripTags(szStripped);
    EXPECT_STREQ(L"Computer &lt;a1&gt;PC&lt;/a1&gt;&lt;a href=x&gt;evil&lt;/a&gt;", szStripped);
}

TEST_F(StaticHtmlTest, MakeLinkAndMakeHtml)
{
    dlg.html.SetHTMLText(L"Settings");
    dlg.html.MakeLink();
    wchar_t sz[300];
    dlg.html.GetHTMLText(sz, 300);
    EXPECT_STREQ(L"<a>Settings</a>", sz);
    dlg.html.SetHTMLText(L"name");
    dlg.html.MakeHtml(L"<b>%s</b> is on");
    dlg.html.GetHTMLText(sz, 300);
    EXPECT_STREQ(L"<b>name</b> is on", sz);
    // Long texts are cut, never overrun.
    std::wstring longText(400, L'x');
    dlg.html.SetHTMLText(longText.c_str());
    dlg.html.MakeLink();
    EXPECT_EQ(255, dlg.html.GetHTMLTextLength());
    dlg.html.GetHTMLText(sz, 300);
    EXPECT_EQ(0, wcsncmp(L"<a>xxx", sz, 6));
}

// What any program of the session can send the control: no crash, the text stays usable.
TEST_F(StaticHtmlTest, HostileMessagesAreHarmless)
{
    HWND hCtrl = dlg.html.hWnd;
    EXPECT_EQ(1, SendMessageW(hCtrl, WM_SETTEXT, 0, 0));
    EXPECT_EQ(0, dlg.html.GetHTMLTextLength());
    std::wstring huge;
    for (int i = 0; i < 20000; ++i)
        huge += L"<b><a1>x&amp;";
    EXPECT_EQ(1, SendMessageW(hCtrl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(huge.c_str())));
    EXPECT_EQ(static_cast<int>(huge.size()), dlg.html.GetHTMLTextLength());
    RedrawWindow(hCtrl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(hCtrl, WM_GETDLGCODE, VK_RETURN, 0);
    SendMessageW(hCtrl, WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -7));
    SendMessageW(hCtrl, WM_NCHITTEST, 0, MAKELPARAM(-30000, 30000));
    SendMessageW(hCtrl, WM_MOUSELEAVE, 0, 0);
    Pump(hDlg);
    EXPECT_TRUE(IsWindow(hCtrl));
    dlg.html.SetHTMLText(L"<a>back</a>");
    RedrawWindow(hCtrl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(1, dlg.html.links.GetLinkCount());
}

class FitDlg : public CSDlg {
public:
    CSStaticHTML html;
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override
    {
        html.Init(this, IDC_HTML);
        return CSDlg::OnInitDialog(wParam, lParam);
    }
};

int WindowHeight(HWND h)
{
    RECT rc;
    GetWindowRect(h, &rc);
    return rc.bottom - rc.top;
}

TEST(AdjustHeight, GrowsTheDialogByWhatTheTextLacks)
{
    FitDlg dlg;
    HWND hDlg = dlg.Modeless(IDD_HTML_FIT, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, hDlg);
    RECT rcCtrl;
    GetClientRect(dlg.html.hWnd, &rcCtrl);

    // A short text fits: nothing changes.
    dlg.html.SetHTMLText(L"<b>Short</b>");
    int nBefore = WindowHeight(hDlg);
    EXPECT_EQ(0, dlg.AdjustHeight(IDC_HTML));
    EXPECT_EQ(nBefore, WindowHeight(hDlg));

    // A long text: the dialog grows by the measured height minus the client height plus 20.
    dlg.html.SetHTMLText(L"A long <b>warning text</b> that needs several lines in this narrow control, "
                         L"<a>with a link</a> at its end.");
    HDC hDC = GetDC(dlg.html.hWnd);
    RECT rcMeasure = {0, 0, rcCtrl.right, 1000};
    int nText = dlg.html.CalcHeight(hDC, &rcMeasure);
    ReleaseDC(dlg.html.hWnd, hDC);
    ASSERT_GT(nText, rcCtrl.bottom * 2) << "the text must need several lines";
    int dh = dlg.AdjustHeight(IDC_HTML);
    EXPECT_EQ(nText - rcCtrl.bottom + 20, dh);
    EXPECT_EQ(nBefore + dh, WindowHeight(hDlg));

    // A plain static measures its window text with word breaks.
    SetDlgItemTextW(hDlg, IDC_STATIC_TEXT, L"Plain text that also needs more than one line here.");
    nBefore = WindowHeight(hDlg);
    int dhPlain = dlg.AdjustHeight(IDC_STATIC_TEXT);
    EXPECT_GT(dhPlain, 20);
    EXPECT_EQ(nBefore + dhPlain, WindowHeight(hDlg));
    EXPECT_EQ(0, dlg.AdjustHeight(4711)) << "no such control";
    DestroyWindow(hDlg);
}

}  // namespace
