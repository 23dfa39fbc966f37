// The sample dialog as the display shows it: saved as toolkit_dlg_sample.png in the
// screenshots folder beside the test program, with the checks a reviewer makes of the
// picture done on the live window: nothing clipped, the buttons in one row, OK the default
// button, the title bar drawn.
#include "toolkit/CSDlg.h"
#include "tests/toolkit/dlg/DlgTestRes.h"
#include "tests/toolkit/dlg/DlgTestUtil.h"
#include "tests/common/Screenshot.h"
#include <stdio.h>
#include <set>
#include <string>

namespace {

class SampleDlg : public CSDlg {
public:
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override
    {
        int nResult = CSDlg::OnInitDialog(wParam, lParam);
        SetDlgItemInt(IDC_EDIT, 30);
        CheckDlgButton(IDC_CHECK, BST_CHECKED);
        return nResult;
    }
};

// Width and height of a control's text in the dialog's font.
SIZE TextExtent(HWND hItem)
{
    wchar_t szText[256] = L"";
    GetWindowTextW(hItem, szText, 256);
    HDC hdc = GetDC(hItem);
    HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hItem, WM_GETFONT, 0, 0)));
    RECT rc = {0, 0, 0, 0};
    DrawTextW(hdc, szText, -1, &rc, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(hdc, hOld);
    ReleaseDC(hItem, hdc);
    SIZE size = {rc.right, rc.bottom};
    return size;
}

class DlgShotTest : public DlgFixture {};

TEST_F(DlgShotTest, SampleDialogOnTheDisplay)
{
    SampleDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    SetWindowPos(dlg.hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(dlg.hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(300);

    // Texts fit their controls; controls lie inside the client area and the group box.
    RECT rcClient;
    GetClientRect(dlg.hWnd, &rcClient);
    RECT rcFrame = ItemRect(dlg.hWnd, IDC_FRAME);
    const int checkBox = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    struct Item {
        int nId;
        int nExtra;  // room the control needs beside its text
        bool bInFrame;
    } items[] = {
        {IDC_LABEL, 0, true}, {IDC_UNIT, 0, true}, {IDC_CHECK, checkBox, true},
        {IDOK, 8, false},     {IDCANCEL, 8, false}, {IDC_HELPBTN, 8, false},
    };
    for (const Item& it : items) {
        HWND hItem = dlg.GetDlgItem(it.nId);
        ASSERT_TRUE(hItem) << it.nId;
        RECT rc = ItemRect(dlg.hWnd, it.nId);
        SIZE text = TextExtent(hItem);
        EXPECT_LE(text.cx + it.nExtra, Width(rc)) << "text clipped in " << it.nId;
        EXPECT_LE(text.cy, Height(rc)) << "text clipped in " << it.nId;
        RECT rcIn;
        EXPECT_TRUE(IntersectRect(&rcIn, &rc, &rcClient) && EqualRect(&rcIn, &rc)) << it.nId;
        if (it.bInFrame) {
            EXPECT_TRUE(IntersectRect(&rcIn, &rc, &rcFrame) && EqualRect(&rcIn, &rc)) << it.nId;
        }
    }
    // One row of equal buttons, equally spaced, right-aligned with the group box.
    RECT rcOk = ItemRect(dlg.hWnd, IDOK), rcCancel = ItemRect(dlg.hWnd, IDCANCEL),
         rcHelp = ItemRect(dlg.hWnd, IDC_HELPBTN);
    EXPECT_EQ(rcOk.top, rcCancel.top);
    EXPECT_EQ(rcOk.top, rcHelp.top);
    EXPECT_EQ(Width(rcOk), Width(rcHelp));
    EXPECT_NEAR(rcCancel.left - rcOk.right, rcHelp.left - rcCancel.right, 1);  // dialog units round
    EXPECT_EQ(rcFrame.right, rcHelp.right);
    EXPECT_GT(rcOk.top, rcFrame.bottom);
    // OK is the default button.
    LRESULT nDef = SendMessageW(dlg.hWnd, DM_GETDEFID, 0, 0);
    EXPECT_EQ(DC_HASDEFID, HIWORD(nDef));
    EXPECT_EQ(IDOK, LOWORD(nDef));
    EXPECT_EQ(static_cast<LONG_PTR>(BS_DEFPUSHBUTTON),
              GetWindowLongPtrW(dlg.GetDlgItem(IDOK), GWL_STYLE) & 0xF);

    RECT rcWnd = WndRect(dlg.hWnd);
    ScreenImage cap = CaptureScreen(rcWnd);
    ASSERT_EQ(Width(rcWnd), cap.nWidth);
    std::wstring strPath = ScreenshotFolder() + L"toolkit_dlg_sample.png";
    EXPECT_TRUE(WritePng(strPath, cap));
    printf("screenshot: %ls\n", strPath.c_str());

    // The picture is the dialog: its face colour in the client area, a title bar of
    // another colour above it, text drawn (dark pixels) inside the label.
    POINT ptClient = {0, 0};
    ClientToScreen(dlg.hWnd, &ptClient);
    int xc = ptClient.x - rcWnd.left, yc = ptClient.y - rcWnd.top;
    ASSERT_GT(yc, 10) << "no title bar: the prefix must draw its own (X11 Driver Managed=N)";
    COLORREF crFace = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(crFace, cap.At(xc + 2, yc + Height(rcClient) - 2));
    EXPECT_NE(crFace, cap.At(cap.nWidth / 2, yc / 2));
    RECT rcLabel = ItemRect(dlg.hWnd, IDC_LABEL);
    int nDark = 0;
    for (int y = rcLabel.top; y < rcLabel.bottom; ++y)
        for (int x = rcLabel.left; x < rcLabel.right; ++x) {
            COLORREF c = cap.At(xc + x, yc + y);
            nDark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
        }
    EXPECT_GT(nDark, 50);
    DestroyWindow(dlg.hWnd);
}

} // namespace
