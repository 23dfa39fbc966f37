// Placement and sizing rules as tables: size limits, hit tests, cursors, keeping a window
// on a monitor, the opening show command, the main dialog's stored position, dropped paths.
#include "toolkit/CSCtrl.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSDlgGeometry.h"
#include "toolkit/FullWndDragger.h"
#include <gtest/gtest.h>

namespace {

RECT R(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b)
{
    if (EqualRect(&a, &b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                         << ") != (" << b.left << "," << b.top << "," << b.right << "," << b.bottom
                                         << ")";
}

TEST(DlgGeometry, ResizableSizeNeverBelowTheTemplateAndFixedAlongAFixedAxis)
{
    struct Case {
        DWORD dwFlags;
        int cx, cy, nWantCx, nWantCy;
    } cases[] = {
        {DLGF_RESIZE_H | DLGF_RESIZE_V, 100, 50, 300, 200},  // smaller: raised to the minimum
        {DLGF_RESIZE_H | DLGF_RESIZE_V, 900, 700, 900, 700},
        {DLGF_RESIZE_H | DLGF_RESIZE_V, 900, 50, 900, 200},
        {DLGF_RESIZE_V, 900, 700, 300, 700},                  // width stays at the template width
        {DLGF_RESIZE_V, 100, 100, 300, 200},
        {DLGF_RESIZE_H, 900, 700, 900, 200},
    };
    for (const Case& c : cases) {
        int cx = c.cx, cy = c.cy;
        LimitResizableSize(c.dwFlags, 300, 200, &cx, &cy);
        EXPECT_EQ(c.nWantCx, cx) << c.dwFlags << " " << c.cx;
        EXPECT_EQ(c.nWantCy, cy) << c.dwFlags << " " << c.cy;
    }
}

TEST(DlgGeometry, HitTestOfTheGripAndTheSizingBorders)
{
    const SIZE edge = {4, 4};
    const DWORD both = DLGF_RESIZE_H | DLGF_RESIZE_V;
    struct Case {
        DWORD dwFlags;
        int x, y;
        LRESULT nAnswer, nWant;
    } cases[] = {
        {both, 100, 50, HTCLIENT, HTCLIENT},
        {both, 199, 99, HTCLIENT, HTBOTTOMRIGHT},   // last pixel
        {both, 192, 93, HTCLIENT, HTBOTTOMRIGHT},   // 200 + 100 - 192 - 93 = 15
        {both, 192, 92, HTCLIENT, HTCLIENT},        // 16: outside the grip
        {both, 1, 1, HTCLIENT, HTCLIENT},           // borders only with 0x100
        {both, 205, 103, HTBORDER, HTBOTTOMRIGHT},  // the frame at the corner
        {both, 150, -10, HTCAPTION, HTCAPTION},     // caption and buttons keep their answers
        {both, 199, 99, HTCLOSE, HTCLOSE},
        {both | DLGF_SIZING_BORDERS, 1, 1, HTCLIENT, HTTOPLEFT},
        {both | DLGF_SIZING_BORDERS, 1, 50, HTCLIENT, HTLEFT},
        {both | DLGF_SIZING_BORDERS, 1, 98, HTCLIENT, HTBOTTOMLEFT},
        {both | DLGF_SIZING_BORDERS, 197, 1, HTCLIENT, HTTOPRIGHT},
        {both | DLGF_SIZING_BORDERS, 197, 50, HTCLIENT, HTRIGHT},
        {both | DLGF_SIZING_BORDERS, 100, 2, HTCLIENT, HTTOP},
        {both | DLGF_SIZING_BORDERS, 100, 97, HTCLIENT, HTBOTTOM},
        {both | DLGF_SIZING_BORDERS, 100, 50, HTCLIENT, HTCLIENT},
        {both | DLGF_SIZING_BORDERS, 100, -10, HTCAPTION, HTCAPTION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nWant, ResizeHitTest(c.dwFlags, 200, 100, c.x, c.y, edge, c.nAnswer))
            << c.dwFlags << " (" << c.x << "," << c.y << ") " << c.nAnswer;
}

TEST(DlgGeometry, DraggingTurnsOnlyTheClientAreaOfANormalWindowIntoTheCaption)
{
    EXPECT_EQ(HTCAPTION, DragHitTest(HTCLIENT, 0));
    EXPECT_EQ(HTCLIENT, DragHitTest(HTCLIENT, 1));  // maximised: nothing to drag
    EXPECT_EQ(HTBOTTOMRIGHT, DragHitTest(HTBOTTOMRIGHT, 0));
    EXPECT_EQ(HTCLOSE, DragHitTest(HTCLOSE, 0));
}

TEST(DlgGeometry, GripCursorAndCorner)
{
    EXPECT_EQ(IDC_SIZENWSE, ResizingCursorFor(DLGF_RESIZE_H | DLGF_RESIZE_V));
    EXPECT_EQ(IDC_SIZENS, ResizingCursorFor(DLGF_RESIZE_V));
    EXPECT_EQ(IDC_SIZEWE, ResizingCursorFor(DLGF_RESIZE_H));
    RECT rc = R(0, 0, 200, 100);
    EXPECT_TRUE(IsPointInResizingCorner(200, 100, rc));
    EXPECT_TRUE(IsPointInResizingCorner(190, 94, rc));   // 16 away
    EXPECT_FALSE(IsPointInResizingCorner(190, 93, rc));  // 17 away
    EXPECT_FALSE(IsPointInResizingCorner(10, 10, rc));
}

TEST(DlgGeometry, KeepInsideCentreAndCascade)
{
    const RECT mon = R(0, 0, 1280, 1024);
    struct Case {
        RECT rc, want;
    } cases[] = {
        {R(10, 10, 110, 60), R(10, 10, 110, 60)},
        {R(-50, 10, 50, 60), R(0, 10, 100, 60)},            // left: moved right
        {R(1250, 10, 1350, 60), R(1180, 10, 1280, 60)},     // right: moved left
        {R(10, 1000, 110, 1050), R(10, 974, 110, 1024)},    // bottom: moved up
        {R(-10, -10, 1300, 100), R(0, 0, 1310, 110)},       // wider than the monitor: left edge wins
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRect(c.want, KeepRectInside(c.rc, mon)));
    EXPECT_TRUE(SameRect(R(450, 325, 550, 375), CenterRectOver(R(0, 0, 100, 50), R(400, 300, 600, 400))));
    POINT pt = {100, 200};
    EXPECT_TRUE(SameRect(R(117, 222, 217, 272), CascadeRectFrom(R(0, 0, 100, 50), pt, 17, 22)));
}

TEST(DlgGeometry, StoredPlaceNoMonitorShowsComesBackOntoTheNearestWorkArea)
{
    const RECT two[] = {R(0, 0, 1280, 1024), R(1280, 0, 2560, 1024)};
    const RECT one[] = {R(0, 0, 1280, 1024)};
    const int nCaption = 30;
    struct Case {
        const RECT* pAreas;
        int nAreas;
        RECT rc;
        int bMoved;
        RECT want;
    } cases[] = {
        {one, 1, R(100, 100, 500, 400), 0, R(100, 100, 500, 400)},
        // The second monitor was removed: back onto the first, right edge inside.
        {one, 1, R(1500, 100, 1900, 400), 1, R(880, 100, 1280, 400)},
        {two, 2, R(1500, 100, 1900, 400), 0, R(1500, 100, 1900, 400)},
        // Far above the screen: the caption could not be reached.
        {one, 1, R(100, -600, 500, -300), 1, R(100, 0, 500, 300)},
        // Mostly below the screen but the caption shows: left alone.
        {one, 1, R(100, 1000, 500, 1300), 0, R(100, 1000, 500, 1300)},
        // Only 20 pixels of the caption show on the left edge: too little to grab.
        {one, 1, R(-380, 100, 20, 400), 1, R(0, 100, 400, 400)},
        {one, 1, R(-352, 100, 48, 400), 0, R(-352, 100, 48, 400)},
        // Caption band above the screen, body on it: moved down.
        {one, 1, R(100, -40, 500, 300), 1, R(100, 0, 500, 340)},
        // Larger than the work area: its top-left corner goes onto it.
        {one, 1, R(-3000, -3000, -1000, -1000), 1, R(0, 0, 2000, 2000)},
        // Nearest of two monitors, between them far below.
        {two, 2, R(2000, 3000, 2400, 3300), 1, R(2000, 724, 2400, 1024)},
    };
    for (const Case& c : cases) {
        RECT rc = c.rc;
        EXPECT_EQ(c.bMoved, BringRectOnScreen(&rc, c.pAreas, c.nAreas, nCaption)) << c.rc.left << "," << c.rc.top;
        EXPECT_TRUE(SameRect(c.want, rc)) << c.rc.left << "," << c.rc.top;
    }
    RECT rc = R(5000, 5000, 5100, 5100);
    EXPECT_EQ(0, BringRectOnScreen(&rc, one, 0, nCaption));  // no monitor known: left alone
}

TEST(DlgGeometry, StoredShowCommandOpensNormalWhenHiddenOrMinimised)
{
    const UINT stored[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE,
                           SW_SHOW, SW_MINIMIZE, SW_SHOWMINNOACTIVE, SW_SHOWNA, SW_RESTORE};
    const UINT want[] = {SW_SHOWNORMAL, SW_SHOWNORMAL, SW_SHOWNORMAL, SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE,
                         SW_SHOW, SW_SHOWNORMAL, SW_SHOWNORMAL, SW_SHOWNA, SW_RESTORE};
    for (size_t i = 0; i < sizeof(stored) / sizeof(stored[0]); ++i)
        EXPECT_EQ(want[i], OpeningShowCmd(stored[i])) << stored[i];
}

TEST(DlgGeometry, MainDialogPositionStaysReachable)
{
    const SIZE size = {400, 300};
    struct Case {
        POINT pt, want;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{-300, 100}, {-200, 100}},    // centre left of 0
        {{1200, 100}, {1080, 100}},    // centre right of the screen
        {{100, 900}, {100, 874}},      // centre below the screen
        {{100, -50}, {100, 0}},        // never above 0
        {{-190, 0}, {-190, 0}},        // centre at 10: fine
    };
    for (const Case& c : cases) {
        POINT pt = FitStoredPosition(c.pt, size, 1280, 1024);
        EXPECT_EQ(c.want.x, pt.x) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(c.want.y, pt.y) << c.pt.x << "," << c.pt.y;
    }
}

TEST(DlgGeometry, DroppedPathUnderTheDropFlags)
{
    struct Case {
        DWORD dwFlags;
        const wchar_t* pszPath;
        int bFolder, bExists;
        int bAccepted;
        const wchar_t* pszWant;
    } cases[] = {
        {CTRLF_DROP_ANY, L"C:\\Data\\a.cfg", 0, 0, 1, L"C:\\Data\\a.cfg"},
        {CTRLF_DROP_NAME_ONLY, L"C:\\Data\\a.cfg", 0, 1, 1, L"a.cfg"},
        {CTRLF_DROP_FOLDER_ONLY, L"C:\\Data\\a.cfg", 0, 1, 1, L"C:\\Data"},
        {CTRLF_DROP_FOLDER_ONLY, L"C:\\a.cfg", 0, 1, 1, L"C:\\"},
        {CTRLF_DROP_FOLDER_ONLY, L"C:\\Data", 1, 1, 1, L"C:\\Data"},
        {CTRLF_DROP_EXISTING_FILE, L"C:\\Data\\a.cfg", 0, 1, 1, L"C:\\Data\\a.cfg"},
        {CTRLF_DROP_EXISTING_FILE, L"C:\\Data\\a.cfg", 0, 0, 0, L""},
        {CTRLF_DROP_EXISTING_FILE, L"C:\\Data", 1, 1, 0, L""},
        {0, L"C:\\Data\\a.cfg", 0, 1, 0, L""},
    };
    for (const Case& c : cases) {
        wchar_t szOut[MAX_PATH] = L"";
        EXPECT_EQ(c.bAccepted, ChooseDroppedText(c.dwFlags, c.pszPath, c.bFolder, c.bExists, szOut)) << c.pszPath;
        if (c.bAccepted) {
            EXPECT_STREQ(c.pszWant, szOut);
        }
    }
    wchar_t szPath[] = L"c:/Data/Sub/x.txt";
    NormaliseDroppedPath(szPath);
    EXPECT_STREQ(L"C:\\Data\\Sub\\x.txt", szPath);
}

} // namespace
