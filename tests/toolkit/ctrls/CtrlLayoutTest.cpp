// Layout helpers on a plain parent window with child controls: moves and sizes, the redraw
// flag on hidden and visible controls, centring, slots and edges, runs of controls in child
// order, and the navigation-button shift.
#include "toolkit/CtrlLayout.h"
#include <gtest/gtest.h>

namespace {

const wchar_t kParentClass[] = L"KvCtrlLayoutParent";

class LayoutTest : public ::testing::Test {
protected:
    HWND hParent = nullptr;

    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kParentClass;
        RegisterClassW(&wc);
        // A client area of exactly 400 x 300.
        RECT rc = {0, 0, 400, 300};
        AdjustWindowRectEx(&rc, WS_POPUP, FALSE, 0);
        hParent = CreateWindowExW(0, kParentClass, L"", WS_POPUP, 50, 50, rc.right - rc.left, rc.bottom - rc.top,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, hParent);
        // Shown, so that the redraw flag sees visible controls.
        ShowWindow(hParent, SW_SHOWNOACTIVATE);
    }
    void TearDown() override
    {
        DestroyWindow(hParent);
        UnregisterClassW(kParentClass, GetModuleHandleW(nullptr));
    }
    HWND Child(int nId, int x, int y, int cx, int cy, int bVisible = 1)
    {
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | (bVisible ? WS_VISIBLE : 0), x, y, cx, cy, hParent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), nullptr, nullptr);
    }
    RECT Rect(int nId)
    {
        RECT rc = {-999, -999, -999, -999};
        EXPECT_TRUE(GetDlgItemRect(hParent, nId, &rc));
        return rc;
    }
};

void ExpectRect(const RECT& rc, int l, int t, int r, int b)
{
    EXPECT_EQ(l, rc.left);
    EXPECT_EQ(t, rc.top);
    EXPECT_EQ(r, rc.right);
    EXPECT_EQ(b, rc.bottom);
}

TEST_F(LayoutTest, MovesAndSizesKeepWhatTheyDoNotChange)
{
    struct Case {
        const char* pszWhat;
        void (*fn)(HWND, int);
        int l, t, r, b;
    } cases[] = {
        {"move", [](HWND h, int id) { MoveDlgItem(h, id, 5, -3, 0); }, 15, 17, 65, 47},
        {"resize", [](HWND h, int id) { ResizeDlgItem(h, id, 7, 9, 0); }, 10, 20, 67, 59},
        {"move and resize", [](HWND h, int id) { MoveResizeDlgItem(h, id, -10, 4, 20, -10, 1); }, 0, 24, 70, 44},
        {"move with redraw", [](HWND h, int id) { MoveDlgItem(h, id, 1, 1, 1); }, 11, 21, 61, 51},
        {"offset window", [](HWND h, int id) { OffsetWnd(GetDlgItem(h, id), 3, 4); }, 13, 24, 63, 54},
        {"resize window", [](HWND h, int id) { ResizeWnd(GetDlgItem(h, id), -20, 10); }, 10, 20, 40, 60},
    };
    int nId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        HWND hCtrl = Child(++nId, 10, 20, 50, 30);
        c.fn(hParent, nId);
        RECT rc = Rect(nId);
        ExpectRect(rc, c.l, c.t, c.r, c.b);
        EXPECT_TRUE(IsWindowVisible(hCtrl));
    }
}

TEST_F(LayoutTest, RedrawKeepsAHiddenControlHidden)
{
    HWND hHidden = Child(1, 10, 10, 20, 20, 0);
    MoveCtrl(hParent, hHidden, 5, 5, 1);
    ExpectRect(Rect(1), 15, 15, 35, 35);
    EXPECT_FALSE(GetWindowLongPtrW(hHidden, GWL_STYLE) & WS_VISIBLE);
    HWND hShown = Child(2, 10, 10, 20, 20);
    ResizeCtrl(hParent, hShown, 5, 5, 1);
    ExpectRect(Rect(2), 10, 10, 35, 35);
    EXPECT_TRUE(IsWindowVisible(hShown));
}

TEST_F(LayoutTest, NullControlsAndMissingIdsDoNothing)
{
    RECT rc = {1, 2, 3, 4};
    EXPECT_FALSE(GetCtrlRect(hParent, nullptr, &rc));
    MoveCtrl(hParent, nullptr, 1, 1, 1);
    ResizeCtrl(hParent, nullptr, 1, 1, 0);
    CenterCtrl(hParent, nullptr, 1, nullptr);
    MoveCtrlToSlot(hParent, 77, 78);
    ShiftNavButton(hParent, 77, 0);
    AlignDlgItems(hParent, 77, 78, 1);
    ResizeWnd(nullptr, 1, 1);
    OffsetWnd(nullptr, 1, 1);
    HWND hCtrl = Child(1, 10, 10, 20, 20);
    MoveCtrlToSlot(hParent, 1, 78);  // a missing slot leaves the control where it is
    ExpectRect(Rect(1), 10, 10, 30, 30);
    EXPECT_TRUE(IsWindow(hCtrl));
}

TEST_F(LayoutTest, Centring)
{
    Child(1, 10, 10, 100, 20);
    CenterDlgItem(hParent, 1, 1, static_cast<HWND>(nullptr));
    ExpectRect(Rect(1), 150, 10, 250, 30);
    CenterDlgItem(hParent, 1, 0, static_cast<HWND>(nullptr));
    ExpectRect(Rect(1), 150, 140, 250, 160);
    // Over another control.
    HWND hRef = Child(2, 0, 200, 60, 40);
    Child(3, 300, 0, 20, 10);
    CenterDlgItem(hParent, 3, 1, hRef);
    CenterDlgItem(hParent, 3, 0, hRef);
    ExpectRect(Rect(3), 20, 215, 40, 225);
    // In a span; vertically a control larger than the span is moved into it and shrunk.
    Child(4, 0, 0, 40, 100);
    CenterDlgItem(hParent, 4, 1, 100, 200);
    ExpectRect(Rect(4), 130, 0, 170, 100);
    CenterDlgItem(hParent, 4, 0, 50, 110);
    ExpectRect(Rect(4), 130, 50, 170, 110);
    CenterDlgItem(hParent, 4, 0, -1, -1);
    ExpectRect(Rect(4), 130, 120, 170, 180);
}

TEST_F(LayoutTest, SlotsAndEdges)
{
    Child(1, 10, 10, 50, 20);
    Child(2, 200, 100, 80, 30);
    MoveCtrlToSlot(hParent, 1, 2);
    ExpectRect(Rect(1), 200, 100, 250, 120);
    MoveButtonToSlot(hParent, 1, 2);
    ExpectRect(Rect(1), 200, 100, 250, 120);
    Child(3, 0, 0, 10, 10);
    MoveResizeCtrlToSlot(hParent, 3, 2);
    ExpectRect(Rect(3), 200, 100, 280, 130);
    Child(4, 150, 50, 20, 20);
    MoveCtrlEdge(hParent, 4, 2, 1);
    ExpectRect(Rect(4), 150, 50, 280, 70);
    MoveCtrlEdge(hParent, 4, 1, 0);
    ExpectRect(Rect(4), 200, 50, 280, 70);
}

// Runs follow the child order, which is not the order of the ids.
TEST_F(LayoutTest, RunsOfControlsFollowTheChildOrder)
{
    HWND h10 = Child(10, 0, 0, 10, 10);
    HWND h30 = Child(30, 20, 0, 10, 10);
    HWND h20 = Child(20, 40, 0, 10, 10);
    HWND h40 = Child(40, 60, 0, 10, 10);
    ShowDlgItems(hParent, 30, 20, 0);
    EXPECT_FALSE(GetWindowLongPtrW(h30, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongPtrW(h20, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongPtrW(h40, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongPtrW(h10, GWL_STYLE) & WS_VISIBLE);
    ShowDlgItems(hParent, 30, 20, 1);
    EXPECT_TRUE(GetWindowLongPtrW(h30, GWL_STYLE) & WS_VISIBLE);

    EnableDlgItems(hParent, 0, 30, 0);
    EXPECT_FALSE(IsWindowEnabled(h10));
    EXPECT_FALSE(IsWindowEnabled(h30));
    EXPECT_TRUE(IsWindowEnabled(h20));
    EnableDlgItems(hParent, 20, 99, 0);  // a last id that is missing runs to the end
    EXPECT_FALSE(IsWindowEnabled(h20));
    EXPECT_FALSE(IsWindowEnabled(h40));
    EnableDlgItems(hParent, 0, 40, 1);
    EXPECT_TRUE(IsWindowEnabled(h10) && IsWindowEnabled(h40));

    // The span 20..70 of the run 30..40 is centred in the 400 pixels: it starts at 175.
    AlignDlgItems(hParent, 30, 40, 1);
    ExpectRect(Rect(30), 175, 0, 185, 10);
    ExpectRect(Rect(20), 195, 0, 205, 10);
    ExpectRect(Rect(40), 215, 0, 225, 10);
    ExpectRect(Rect(10), 0, 0, 10, 10);
    AlignDlgItems(hParent, 30, 40, 0);
    ExpectRect(Rect(30), 175, 145, 185, 155);
}

TEST_F(LayoutTest, ShiftNavButtonHidesOnceAndComesBack)
{
    Child(1, 300, 250, 80, 25);
    ShiftNavButton(hParent, 1, 0);
    ExpectRect(Rect(1), 300, -275, 380, -250);
    ShiftNavButton(hParent, 1, 0);
    ExpectRect(Rect(1), 300, -275, 380, -250);
    ShiftNavButton(hParent, 1, 1);
    ExpectRect(Rect(1), 300, 250, 380, 275);
    ShiftNavButton(hParent, 1, 1);
    ExpectRect(Rect(1), 300, 250, 380, 275);
}

}  // namespace
