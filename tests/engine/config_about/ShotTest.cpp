// Pictures of the main dialog at its template size and larger, and of the About box, saved
// in the screenshots folder beside the test program; the checks a reviewer makes of them are
// also made on the live windows: every control inside the client area, the right-hand
// column and the lists following the resize, the About box's texts inside their controls.
#include "engine/res/ConfigRes.h"
#include "tests/common/Screenshot.h"
#include "tests/engine/config_about/MainDriver.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <map>
#include <vector>
#include <string>

namespace {

int W(const RECT& rc)
{
    return rc.right - rc.left;
}
int H(const RECT& rc)
{
    return rc.bottom - rc.top;
}

bool Inside(const RECT& rcIn, const RECT& rcOut)
{
    return rcIn.left >= rcOut.left && rcIn.top >= rcOut.top && rcIn.right <= rcOut.right && rcIn.bottom <= rcOut.bottom;
}

// Brings the window to the front, lets it paint, and saves it; the image's size.
SIZE Shoot(HWND hWnd, const wchar_t* pszName)
{
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    Sleep(700);
    RECT rc;
    GetWindowRect(hWnd, &rc);
    ScreenImage cap = CaptureScreen(rc);
    const std::wstring strPath = ScreenshotFolder() + pszName;
    EXPECT_TRUE(WritePng(strPath, cap)) << pszName;
    printf("screenshot: %ls (%d x %d)\n", strPath.c_str(), cap.nWidth, cap.nHeight);
    SIZE size = {cap.nWidth, cap.nHeight};
    return size;
}

// Pixels a control's text needs beyond its control, wrapped the way the control wraps it
// (statics wrap words, check boxes and buttons are one line beside their box or frame).
struct Overflow {
    int nId;
    int dx, dy;
};

std::vector<Overflow> TextOverflows(HWND hDlg)
{
    std::vector<Overflow> out;
    const int nCheck = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        wchar_t szClass[32] = L"", szText[256] = L"";
        GetClassNameW(h, szClass, 32);
        GetWindowTextW(h, szText, 256);
        if (!IsWindowVisible(h) || !szText[0] || wcschr(szText, L'<'))
            continue;  // mini-HTML controls lay out their own text
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        const bool bStatic = _wcsicmp(szClass, L"Static") == 0;
        const bool bButton = _wcsicmp(szClass, L"Button") == 0;
        if (!bStatic && !bButton)
            continue;
        const LONG kind = style & 0xF;
        if (bButton && kind == BS_GROUPBOX)
            continue;
        const bool bCheck = bButton && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX);
        // Windows does not wrap a line for its trailing blanks. (Wine's static does: there
        // "If no user has logged on in " loses its last word, 2 px short.)
        for (size_t n = wcslen(szText); n > 0 && szText[n - 1] == L' '; --n)
            szText[n - 1] = 0;
        RECT rc;
        GetClientRect(h, &rc);
        const int nRoom = rc.right - (bCheck ? nCheck : (bButton ? 8 : 0));
        HDC hdc = GetDC(h);
        HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        RECT rcText = {0, 0, nRoom, 0};
        DrawTextW(hdc, szText, -1, &rcText, DT_CALCRECT | (bStatic ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(hdc, hOld);
        ReleaseDC(h, hdc);
        const int dx = rcText.right - nRoom, dy = rcText.bottom - rc.bottom;
        if (dx > 0 || dy > 0)
            out.push_back({GetDlgCtrlID(h), dx, dy});
    }
    return out;
}

// Every visible child's rectangle in client coordinates.
std::map<int, RECT> Children(HWND hDlg)
{
    std::map<int, RECT> m;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h) || GetDlgCtrlID(h) == -1 || GetDlgCtrlID(h) == 0xFFFF)
            continue;
        RECT rc;
        GetWindowRect(h, &rc);
        MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
        m[GetDlgCtrlID(h)] = rc;
    }
    return m;
}

class ShotTest : public MainDialogTest {};

TEST_F(ShotTest, MainDialogAtTemplateAndLargerSizeAndTheAboutBox)
{
    const int dx = 161, dy = 120;  // an odd width change: the odd pixel goes to the right-hand list
    std::map<int, RECT> before, after;
    std::vector<Overflow> overflows;
    RECT rcClient0 = {}, rcClient1 = {}, rcAboutClient = {}, rcAboutText = {}, rcAboutLink = {};
    SIZE shot0 = {}, shot1 = {}, shotAbout = {};
    RECT rcWnd0 = {};
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            GetClientRect(hMain, &rcClient0);
            GetWindowRect(hMain, &rcWnd0);
            before = Children(hMain);
            overflows = TextOverflows(hMain);
            shot0 = Shoot(hMain, L"engine_config_main_default.png");

            SetWindowPos(hMain, nullptr, 0, 0, W(rcWnd0) + dx, H(rcWnd0) + dy, SWP_NOMOVE | SWP_NOZORDER);
            Sleep(200);
            GetClientRect(hMain, &rcClient1);
            after = Children(hMain);
            shot1 = Shoot(hMain, L"engine_config_main_larger.png");

            Press(hMain, IDC_CFG_ABOUT);
            HWND hAbout = WaitForDialog(IDC_CFG_ABOUT_LINK, hMain);
            ASSERT_TRUE(hAbout);
            GetClientRect(hAbout, &rcAboutClient);
            rcAboutText = ItemRect(hAbout, IDC_CFG_ABOUT_TEXT);
            rcAboutLink = ItemRect(hAbout, IDC_CFG_ABOUT_LINK);
            shotAbout = Shoot(hAbout, L"engine_config_about.png");
            SendDlgItemMessageW(hAbout, IDOK, BM_CLICK, 0, 0);
            EXPECT_TRUE(WaitGone(hAbout));
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    ASSERT_TRUE(bRan);
    EXPECT_EQ(W(rcWnd0), shot0.cx);
    EXPECT_EQ(W(rcWnd0) + dx, shot1.cx);
    EXPECT_GT(shotAbout.cx, 0);
    EXPECT_EQ(W(rcClient0) + dx, W(rcClient1));
    EXPECT_EQ(H(rcClient0) + dy, H(rcClient1));

    // Nothing outside the client area, at either size.
    for (const auto& kv : before)
        EXPECT_TRUE(Inside(kv.second, rcClient0)) << "control " << kv.first << " at the template size";
    for (const auto& kv : after)
        EXPECT_TRUE(Inside(kv.second, rcClient1)) << "control " << kv.first << " at the larger size";
    ASSERT_EQ(before.size(), after.size());
    // Every plain text fits its control.
    for (const Overflow& o : overflows)
        ADD_FAILURE() << "text of control " << o.nId << " needs " << o.dx << " px more width, " << o.dy
                      << " px more height";

    // The right-hand column moves with the right edge; the lists share the width, the odd
    // pixel to the right; the power-action row and the status panel move down.
    const int h = dx / 2;
    struct Expect {
        int nId;
        int dLeft, dTop, dWidth, dHeight;
    } expects[] = {
        {IDC_CFG_APPLY, dx, 0, 0, 0},          {IDOK, dx, 0, 0, 0},
        {IDC_CFG_HELP, dx, 0, 0, 0},           {IDC_CFG_ABOUT, dx, 0, 0, 0},
        {IDC_CFG_EXPORT, dx, 0, 0, 0},         {IDC_CFG_IMPORT, dx, 0, 0, 0},
        {IDC_CFG_RESTORE_DEFAULTS, dx, 0, 0, 0}, {IDC_CFG_TARGET, 0, 0, dx, 0},
        {IDC_CFG_INCLUDE, 0, 0, h, dy},        {IDC_CFG_EXCLUDE, h, 0, dx - h, dy},
        {IDC_CFG_EXCLUDE_LABEL, h, 0, 0, 0},   {IDC_CFG_EXCLUDE_ADD, h, 0, 0, 0},
        {IDC_CFG_SHUTDOWN, 0, dy, 0, 0},       {IDC_CFG_SHUTDOWN_ACTION, 0, dy, 0, 0},
        {IDC_CFG_STATUS_GROUP, 0, dy, dx, 0},  {IDC_CFG_STATUS_LINE2, 0, dy, dx, 0},
        {IDC_CFG_IDLE_TIMEOUT, 0, 0, 0, 0},    {IDC_CFG_MONITOR_CPU, 0, 0, 0, 0},
    };
    for (const Expect& e : expects) {
        const RECT& a = before[e.nId];
        const RECT& b = after[e.nId];
        EXPECT_EQ(a.left + e.dLeft, b.left) << e.nId;
        EXPECT_EQ(a.top + e.dTop, b.top) << e.nId;
        EXPECT_EQ(W(a) + e.dWidth, W(b)) << e.nId;
        EXPECT_EQ(H(a) + e.dHeight, H(b)) << e.nId;
    }
    // The column stays aligned: OK, About, Import and Restore defaults share their right edge.
    for (int nId : {IDC_CFG_ABOUT, IDC_CFG_IMPORT, IDC_CFG_RESTORE_DEFAULTS})
        EXPECT_EQ(after[IDOK].right, after[nId].right) << nId;
    EXPECT_EQ(after[IDC_CFG_STATUS_GROUP].right, after[IDC_CFG_EXCLUDE].right);

    // The About box: its texts lie inside it, one below the other.
    EXPECT_TRUE(Inside(rcAboutText, rcAboutClient));
    EXPECT_TRUE(Inside(rcAboutLink, rcAboutClient));
    EXPECT_LE(rcAboutText.bottom, rcAboutLink.top);
}

} // namespace
