// Dragging a dialog by its background with the real mouse: it follows the pointer; a
// maximised dialog stays where it is. Needs the display's input to itself (lock "input").
#include "toolkit/CSDlg.h"
#include "tests/toolkit/dlg/DlgTestRes.h"
#include "tests/toolkit/dlg/DlgTestUtil.h"

namespace {

// Presses the left button at ptFrom, moves to ptTo in steps and releases it, from a thread
// of its own while the dialog's thread runs the move loop.
struct MouseDrag {
    POINT ptFrom, ptTo;
    HANDLE hThread = nullptr;
    static void Move(int x, int y, DWORD dwFlags)
    {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>((x * 65535LL) / (GetSystemMetrics(SM_CXSCREEN) - 1));
        in.mi.dy = static_cast<LONG>((y * 65535LL) / (GetSystemMetrics(SM_CYSCREEN) - 1));
        in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | dwFlags;
        SendInput(1, &in, sizeof(in));
        Sleep(30);
    }
    static DWORD WINAPI Run(void* p)
    {
        MouseDrag* pSelf = static_cast<MouseDrag*>(p);
        Move(pSelf->ptFrom.x, pSelf->ptFrom.y, 0);
        Move(pSelf->ptFrom.x, pSelf->ptFrom.y, MOUSEEVENTF_LEFTDOWN);
        for (int i = 1; i <= 5; ++i)
            Move(pSelf->ptFrom.x + (pSelf->ptTo.x - pSelf->ptFrom.x) * i / 5,
                 pSelf->ptFrom.y + (pSelf->ptTo.y - pSelf->ptFrom.y) * i / 5, 0);
        Move(pSelf->ptTo.x, pSelf->ptTo.y, MOUSEEVENTF_LEFTUP);
        Sleep(100);
        return 0;
    }
    void Do()
    {
        hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        PumpUntil([this] { return WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0; }, 10000);
        CloseHandle(hThread);
        Pump(100);
    }
};

class DlgDragTest : public DlgFixture {};

TEST_F(DlgDragTest, BackgroundDragMovesTheDialogUnlessMaximised)
{
    CSDlg dlg;
    dlg.EnableResizing(DLGF_RESIZE_H | DLGF_RESIZE_V, nullptr);
    ASSERT_TRUE(dlg.Modeless(IDD_RESIZE, TestModule(), nullptr));
    SetWindowPos(dlg.hWnd, HWND_TOPMOST, 100, 100, 0, 0, SWP_NOSIZE);
    Pump(200);
    RECT rc0 = WndRect(dlg.hWnd);
    // Left of the OK button, below the list: background.
    RECT rcOk = ItemRect(dlg.hWnd, IDOK);
    POINT pt = {rcOk.left - 20, rcOk.top + 3};
    ClientToScreen(dlg.hWnd, &pt);
    ASSERT_EQ(HTCAPTION, SendMessageW(dlg.hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
    MouseDrag drag = {pt, {pt.x + 60, pt.y + 40}};
    drag.Do();
    RECT rc1 = WndRect(dlg.hWnd);
    EXPECT_EQ(rc0.left + 60, rc1.left);
    EXPECT_EQ(rc0.top + 40, rc1.top);
    EXPECT_EQ(Width(rc0), Width(rc1));

    ShowWindow(dlg.hWnd, SW_MAXIMIZE);
    Pump(200);
    ASSERT_TRUE(IsZoomed(dlg.hWnd));
    RECT rcMax = WndRect(dlg.hWnd);
    rcOk = ItemRect(dlg.hWnd, IDOK);
    POINT ptMax = {rcOk.left - 20, rcOk.top + 3};
    ClientToScreen(dlg.hWnd, &ptMax);
    MouseDrag dragMax = {ptMax, {ptMax.x - 60, ptMax.y - 40}};
    dragMax.Do();
    RECT rcAfter = WndRect(dlg.hWnd);
    EXPECT_TRUE(EqualRect(&rcMax, &rcAfter));
    DestroyWindow(dlg.hWnd);
}

} // namespace
