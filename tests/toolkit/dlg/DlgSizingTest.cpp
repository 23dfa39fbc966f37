// Sizing on live dialogs: the minimum size, anchored controls at the minimum and at a large
// size, one fixed axis, the grip's hit test, cursor and dots, dragging by the background,
// the placement record kept current and restored, a stored place off every monitor.
#include "toolkit/CSDlg.h"
#include "toolkit/CSDlgGeometry.h"
#include "tests/toolkit/dlg/DlgTestRes.h"
#include "tests/toolkit/dlg/DlgTestUtil.h"
#include <windowsx.h>
#include <vector>

namespace {

// The list grows with the dialog; OK and Cancel stay at the bottom-right corner.
class AnchorDlg : public CSDlg {
public:
    struct Call {
        int dx, dy, bVisible;
    };
    std::vector<Call> calls;
    void OnResize(int dx, int dy) override
    {
        calls.push_back({dx, dy, IsWindowVisible(hWnd) ? 1 : 0});
        Shift(IDOK, dx, dy, 0, 0);
        Shift(IDCANCEL, dx, dy, 0, 0);
        Shift(IDC_LIST, 0, 0, dx, dy);
    }
    void Shift(int nId, int dx, int dy, int dw, int dh)
    {
        RECT rc = ItemRect(hWnd, nId);
        SetWindowPos(GetDlgItem(nId), nullptr, rc.left + dx, rc.top + dy, Width(rc) + dw, Height(rc) + dh,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

struct Layout {
    RECT rcWnd, rcClient, rcOk, rcCancel, rcList;
    static Layout Of(HWND hDlg)
    {
        Layout l;
        l.rcWnd = WndRect(hDlg);
        GetClientRect(hDlg, &l.rcClient);
        l.rcOk = ItemRect(hDlg, IDOK);
        l.rcCancel = ItemRect(hDlg, IDCANCEL);
        l.rcList = ItemRect(hDlg, IDC_LIST);
        return l;
    }
};

void SetSize(HWND hDlg, int cx, int cy)
{
    SetWindowPos(hDlg, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

class DlgSizingTest : public DlgFixture {};

TEST_F(DlgSizingTest, AnchoredControlsKeepTheirPlaceAtTheMinimumAndALargeSize)
{
    AnchorDlg dlg;
    dlg.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, nullptr);
    ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
    const Layout t = Layout::Of(dlg.hWnd);
    EXPECT_EQ(Width(t.rcWnd), dlg.nMinWidth);
    EXPECT_EQ(Height(t.rcWnd), dlg.nMinHeight);
    EXPECT_TRUE(dlg.calls.empty());

    // Smaller than the template: held at the template size, nothing moves.
    SetSize(dlg.hWnd, Width(t.rcWnd) - 100, Height(t.rcWnd) - 60);
    Layout m = Layout::Of(dlg.hWnd);
    EXPECT_EQ(Width(t.rcWnd), Width(m.rcWnd));
    EXPECT_EQ(Height(t.rcWnd), Height(m.rcWnd));
    EXPECT_TRUE(EqualRect(&t.rcOk, &m.rcOk));
    EXPECT_TRUE(EqualRect(&t.rcList, &m.rcList));
    EXPECT_TRUE(dlg.calls.empty());

    // Large: the buttons keep their distance to the bottom-right corner, the list grows.
    SetSize(dlg.hWnd, Width(t.rcWnd) + 300, Height(t.rcWnd) + 200);
    Layout l = Layout::Of(dlg.hWnd);
    EXPECT_EQ(Width(t.rcWnd) + 300, Width(l.rcWnd));
    EXPECT_EQ(Height(t.rcWnd) + 200, Height(l.rcWnd));
    ASSERT_EQ(1u, dlg.calls.size());
    EXPECT_EQ(300, dlg.calls[0].dx);
    EXPECT_EQ(200, dlg.calls[0].dy);
    for (const RECT* p : {&l.rcOk, &l.rcCancel}) {
        const RECT& rcTemplate = p == &l.rcOk ? t.rcOk : t.rcCancel;
        EXPECT_EQ(t.rcClient.right - rcTemplate.right, l.rcClient.right - p->right);
        EXPECT_EQ(t.rcClient.bottom - rcTemplate.bottom, l.rcClient.bottom - p->bottom);
        EXPECT_EQ(Width(rcTemplate), Width(*p));
    }
    EXPECT_EQ(t.rcList.left, l.rcList.left);
    EXPECT_EQ(t.rcList.top, l.rcList.top);
    EXPECT_EQ(Width(t.rcList) + 300, Width(l.rcList));
    EXPECT_EQ(Height(t.rcList) + 200, Height(l.rcList));
    EXPECT_EQ(300, dlg.GetResizeData().cx);
    EXPECT_EQ(200, dlg.GetResizeData().cy);

    // Each call carries the change since the last one; back at the minimum all is as built.
    SetSize(dlg.hWnd, Width(t.rcWnd) + 310, Height(t.rcWnd) + 200);
    SetSize(dlg.hWnd, 10, 10);
    ASSERT_EQ(3u, dlg.calls.size());
    EXPECT_EQ(10, dlg.calls[1].dx);
    EXPECT_EQ(0, dlg.calls[1].dy);
    EXPECT_EQ(-310, dlg.calls[2].dx);
    EXPECT_EQ(-200, dlg.calls[2].dy);
    Layout b = Layout::Of(dlg.hWnd);
    EXPECT_TRUE(EqualRect(&t.rcOk, &b.rcOk));
    EXPECT_TRUE(EqualRect(&t.rcCancel, &b.rcCancel));
    EXPECT_TRUE(EqualRect(&t.rcList, &b.rcList));
    DestroyWindow(dlg.hWnd);
}

TEST_F(DlgSizingTest, OnlyVerticallyResizableKeepsTheTemplateWidth)
{
    AnchorDlg dlg;
    dlg.EnableResizing(DLGF_RESIZE_V, nullptr);
    ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
    RECT rc0 = WndRect(dlg.hWnd);
    SetSize(dlg.hWnd, Width(rc0) + 300, Height(rc0) + 200);
    RECT rc1 = WndRect(dlg.hWnd);
    EXPECT_EQ(Width(rc0), Width(rc1));
    EXPECT_EQ(Height(rc0) + 200, Height(rc1));
    ASSERT_EQ(1u, dlg.calls.size());
    EXPECT_EQ(0, dlg.calls[0].dx);
    EXPECT_EQ(200, dlg.calls[0].dy);
    DestroyWindow(dlg.hWnd);
}

LRESULT HitAt(HWND hDlg, int xClient, int yClient)
{
    POINT pt = {xClient, yClient};
    ClientToScreen(hDlg, &pt);
    return SendMessageW(hDlg, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

TEST_F(DlgSizingTest, GripAndBackgroundAnswerTheHitTestsAndCursor)
{
    AnchorDlg dlg;
    dlg.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, nullptr);
    ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
    RECT rc;
    GetClientRect(dlg.hWnd, &rc);
    RECT rcList = ItemRect(dlg.hWnd, IDC_LIST);
    EXPECT_EQ(HTBOTTOMRIGHT, HitAt(dlg.hWnd, rc.right - 2, rc.bottom - 2));
    EXPECT_EQ(HTCAPTION, HitAt(dlg.hWnd, 2, rcList.bottom + 3));  // background between the controls
    EXPECT_EQ(1, SendMessageW(dlg.hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(dlg.hWnd), MAKELPARAM(HTBOTTOMRIGHT, WM_MOUSEMOVE)));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZENWSE), GetCursor());

    // The grip's dots, once painted.
    RedrawWindow(dlg.hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC hdc = GetDC(dlg.hWnd);
    EXPECT_EQ(0xA3B4B8u, GetPixel(hdc, rc.right - 4, rc.bottom - 4));
    EXPECT_EQ(0xA3B4B8u, GetPixel(hdc, rc.right - 8, rc.bottom - 4));
    EXPECT_EQ(0xA3B4B8u, GetPixel(hdc, rc.right - 4, rc.bottom - 8));
    EXPECT_EQ(0xFFFFFFu, GetPixel(hdc, rc.right - 2, rc.bottom - 2));
    ReleaseDC(dlg.hWnd, hdc);

    // Maximised: no grip and nothing to drag.
    ShowWindow(dlg.hWnd, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(dlg.hWnd));
    GetClientRect(dlg.hWnd, &rc);
    EXPECT_EQ(HTCLIENT, HitAt(dlg.hWnd, rc.right - 2, rc.bottom - 2));
    EXPECT_EQ(HTCLIENT, HitAt(dlg.hWnd, 2, 2 + ItemRect(dlg.hWnd, IDC_LIST).bottom));
    DestroyWindow(dlg.hWnd);

    // Not resizable: the corner is background like the rest.
    CSDlg plain;
    ASSERT_TRUE(plain.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    GetClientRect(plain.hWnd, &rc);
    EXPECT_EQ(HTCAPTION, HitAt(plain.hWnd, rc.right - 2, rc.bottom - 2));
    plain.EnableFullDrag(0);
    EXPECT_EQ(HTCLIENT, HitAt(plain.hWnd, rc.right - 2, rc.bottom - 2));
    DestroyWindow(plain.hWnd);
}

TEST_F(DlgSizingTest, PlacementRecordIsKeptCurrentAndRestoredNormalWithItsSize)
{
    WINDOWPLACEMENT wp = {};
    {
        AnchorDlg dlg;
        dlg.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, &wp);
        ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
        EXPECT_EQ(sizeof(WINDOWPLACEMENT), wp.length);
        SetWindowPos(dlg.hWnd, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_EQ(150, wp.rcNormalPosition.left);
        EXPECT_EQ(120, wp.rcNormalPosition.top);
        dlg.CloseDialog(IDOK, 1);
        EXPECT_FALSE(IsWindow(dlg.hWnd));
    }
    EXPECT_EQ(150, wp.rcNormalPosition.left);
    const int cxTemplate = Width(wp.rcNormalPosition), cyTemplate = Height(wp.rcNormalPosition);

    // Stored larger and minimised: opens normal at the stored place, one OnResize with the
    // difference while still hidden.
    wp.rcNormalPosition = {200, 150, 200 + cxTemplate + 120, 150 + cyTemplate + 80};
    wp.showCmd = SW_SHOWMINIMIZED;
    AnchorDlg dlg;
    dlg.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, &wp);
    ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
    EXPECT_TRUE(IsWindowVisible(dlg.hWnd));
    EXPECT_FALSE(IsIconic(dlg.hWnd));
    RECT rc = WndRect(dlg.hWnd);
    EXPECT_EQ(200, rc.left);
    EXPECT_EQ(150, rc.top);
    EXPECT_EQ(cxTemplate + 120, Width(rc));
    EXPECT_EQ(cyTemplate + 80, Height(rc));
    ASSERT_EQ(1u, dlg.calls.size());
    EXPECT_EQ(120, dlg.calls[0].dx);
    EXPECT_EQ(80, dlg.calls[0].dy);
    EXPECT_EQ(0, dlg.calls[0].bVisible);
    EXPECT_EQ(cxTemplate, dlg.nMinWidth);
    // The buttons were anchored before the window showed.
    RECT rcClient, rcOk;
    GetClientRect(dlg.hWnd, &rcClient);
    rcOk = ItemRect(dlg.hWnd, IDOK);
    AnchorDlg fresh;
    fresh.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, nullptr);
    ASSERT_TRUE(fresh.Modeless(IDD_RESIZE, TestModule(), nullptr));
    RECT rcFreshClient, rcFreshOk = ItemRect(fresh.hWnd, IDOK);
    GetClientRect(fresh.hWnd, &rcFreshClient);
    EXPECT_EQ(rcFreshClient.right - rcFreshOk.right, rcClient.right - rcOk.right);
    EXPECT_EQ(rcFreshClient.bottom - rcFreshOk.bottom, rcClient.bottom - rcOk.bottom);
    DestroyWindow(fresh.hWnd);
    DestroyWindow(dlg.hWnd);
}

TEST_F(DlgSizingTest, StoredPlaceOffEveryMonitorComesBackOntoTheScreen)
{
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int x, y;
    } cases[] = {
        {cxScreen + 500, 100},    // a monitor on the right that is gone
        {100, -2000},             // far above
        {-3000, cyScreen + 400},  // below and left
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof(wp);
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition = {c.x, c.y, c.x + 400, c.y + 300};
        AnchorDlg dlg;
        dlg.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, &wp);
        ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
        RECT rc = WndRect(dlg.hWnd);
        EXPECT_EQ(400, Width(rc));
        EXPECT_EQ(300, Height(rc));
        EXPECT_GE(rc.left, 0) << c.x << "," << c.y;
        EXPECT_GE(rc.top, 0) << c.x << "," << c.y;
        EXPECT_LE(rc.right, cxScreen) << c.x << "," << c.y;
        EXPECT_LE(rc.bottom, cyScreen) << c.x << "," << c.y;
        // The record follows the window's new place.
        EXPECT_EQ(rc.left, wp.rcNormalPosition.left);
        DestroyWindow(dlg.hWnd);
    }
}

} // namespace
