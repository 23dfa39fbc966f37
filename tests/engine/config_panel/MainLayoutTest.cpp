// Resizing of the settings dialog, applied to the template's own controls: edges that must
// follow the dialog's edges, and the lists sharing the width with the odd pixel on the right.
#include "engine/config/MainLayout.h"
#include "engine/res/ConfigRes.h"
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <map>

namespace {

INT_PTR CALLBACK InertDlgProc(HWND, UINT uMsg, WPARAM, LPARAM)
{
    return uMsg == WM_INITDIALOG;
}

class MainLayoutTest : public testing::Test {
protected:
    HWND hDlg = nullptr;
    std::map<int, RECT> rects;
    void SetUp() override
    {
        HINSTANCE hEngine = UseEngineLibrary();
        ASSERT_TRUE(hEngine != nullptr);
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
            hDlg = CreateDialogParamW(hEngine, MAKEINTRESOURCEW(IDD_CFG_MAIN), nullptr, InertDlgProc, 0);
        ASSERT_TRUE(hDlg != nullptr);
        for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            RECT rc;
            GetWindowRect(h, &rc);
            MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
            if (GetDlgCtrlID(h) != -1 && GetDlgCtrlID(h) != 0xFFFF)
                rects[GetDlgCtrlID(h)] = rc;
        }
    }
    void TearDown() override
    {
        if (hDlg)
            DestroyWindow(hDlg);
    }
    void Apply(int dx, int dy)
    {
        CtrlMove moves[kMainResizeMoves];
        int n = GetMainResizeMoves(dx, dy, moves);
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(rects.count(moves[i].nId)) << moves[i].nId;
            RECT& rc = rects[moves[i].nId];
            OffsetRect(&rc, moves[i].dx, moves[i].dy);
            rc.right += moves[i].dw;
            rc.bottom += moves[i].dh;
        }
    }
};

TEST_F(MainLayoutTest, EdgesFollowTheDialogAndTheListsShareTheWidth)
{
    const std::map<int, RECT> start = rects;
    const int steps[][2] = {{7, 3}, {1, 0}, {-3, 5}, {0, -2}, {15, 11}, {-5, -1}};
    int nDx = 0, nDy = 0;
    for (const auto& step : steps) {
        Apply(step[0], step[1]);
        nDx += step[0];
        nDy += step[1];
        SCOPED_TRACE(testing::Message() << "after total " << nDx << ", " << nDy);
        // Right-hand buttons and the exclude list keep their distance to the right edge.
        for (int nId : {IDC_CFG_HELP, IDC_CFG_ABOUT, IDC_CFG_APPLY, IDOK, IDC_CFG_EXPORT, IDC_CFG_IMPORT,
                        IDC_CFG_RESTORE_DEFAULTS, IDC_CFG_EXCLUDE, IDC_CFG_STATUS_GROUP, IDC_CFG_STATUS_LINE1,
                        IDC_CFG_STATUS_LINE2, IDC_CFG_TARGET})
            EXPECT_EQ(start.at(nId).right + nDx, rects[nId].right) << nId;
        // The two lists keep their gap and grow with the bottom edge.
        EXPECT_EQ(start.at(IDC_CFG_EXCLUDE).left - start.at(IDC_CFG_INCLUDE).right,
                  rects[IDC_CFG_EXCLUDE].left - rects[IDC_CFG_INCLUDE].right);
        for (int nId : {IDC_CFG_INCLUDE, IDC_CFG_EXCLUDE})
            EXPECT_EQ(start.at(nId).bottom + nDy, rects[nId].bottom) << nId;
        // The labels and buttons above the exclude list move with it.
        for (int nId : {IDC_CFG_EXCLUDE_LABEL, IDC_CFG_EXCLUDE_ADD, IDC_CFG_EXCLUDE_REMOVE})
            EXPECT_EQ(start.at(nId).left - start.at(IDC_CFG_EXCLUDE).left, rects[nId].left - rects[IDC_CFG_EXCLUDE].left);
        // The power-action row and the status group keep their distance to the bottom.
        for (int nId : {IDC_CFG_SHUTDOWN, IDC_CFG_SHUTDOWN_TEXT1, IDC_CFG_SHUTDOWN_TIMEOUT, IDC_CFG_SHUTDOWN_TIMEOUT_SPIN,
                        IDC_CFG_SHUTDOWN_TEXT2, IDC_CFG_SHUTDOWN_ACTION, IDC_CFG_STATUS_GROUP, IDC_CFG_STATUS_LINE2})
            EXPECT_EQ(start.at(nId).bottom + nDy, rects[nId].bottom) << nId;
        // Nothing on the left moves.
        for (int nId : {IDC_CFG_MANAGE, IDC_CFG_ENABLE, IDC_CFG_MONITOR_KB, IDC_CFG_IDLE_TIMEOUT, IDC_CFG_INCLUDE_ADD})
            EXPECT_TRUE(EqualRect(&start.at(nId), &rects[nId])) << nId;
    }
}

TEST_F(MainLayoutTest, OddPixelGoesToTheRightHandList)
{
    struct Case {
        int dx, nInclude, nExclude;
    } cases[] = {{1, 0, 1}, {7, 3, 4}, {-1, 0, -1}, {-7, -3, -4}, {10, 5, 5}};
    for (const Case& c : cases) {
        CtrlMove moves[kMainResizeMoves];
        GetMainResizeMoves(c.dx, 0, moves);
        int nInclude = 0, nExclude = 0;
        for (const CtrlMove& m : moves) {
            if (m.nId == IDC_CFG_INCLUDE)
                nInclude = m.dw;
            if (m.nId == IDC_CFG_EXCLUDE)
                nExclude = m.dw;
        }
        EXPECT_EQ(c.nInclude, nInclude) << c.dx;
        EXPECT_EQ(c.nExclude, nExclude) << c.dx;
    }
}

} // namespace
