// How long closing a toolkit dialog takes against a plain dialog of the same template (the
// extended message box's), both on this thread and measured in the same run.
#include "tests/common/EngineModule.h"
#include "tests/common/MsgExProbe.h"
#include "toolkit/MsgEx.h"
#include "toolkit/MsgExRes.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

INT_PTR CALLBACK PlainProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDC_MSGEX_FIRST)) {
        DestroyWindow(hDlg);
        return TRUE;
    }
    return uMsg == WM_INITDIALOG;
}

std::atomic<DWORD> dwAsked{0};

// Milliseconds from the click on the first button to the end of the dialog's loop.
DWORD ClosePlain()
{
    HWND hDlg = CreateDialogParamW(UseEngineLibrary(), MAKEINTRESOURCEW(IDD_MSGEX), nullptr, PlainProc, 0);
    if (!hDlg)
        return 0;
    ShowWindow(hDlg, SW_SHOW);
    std::thread watcher([hDlg] {
        Sleep(300);
        dwAsked = GetTickCount();
        PostMessageW(GetDlgItem(hDlg, IDC_MSGEX_FIRST), BM_CLICK, 0, 0);
    });
    MSG msg;
    while (IsWindow(hDlg) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DWORD dwTook = GetTickCount() - dwAsked;
    watcher.join();
    return dwTook;
}

DWORD CloseToolkit()
{
    std::thread watcher([] {
        HWND hBox = FindMsgEx(GetCurrentProcessId());
        Sleep(300);
        dwAsked = GetTickCount();
        PostMessageW(GetDlgItem(hBox, IDC_MSGEX_FIRST), BM_CLICK, 0, 0);
    });
    MsgEx(nullptr, MB_OK, L"Closing time");
    DWORD dwTook = GetTickCount() - dwAsked;
    watcher.join();
    return dwTook;
}

// Under Wine both wait for the window manager when the window is hidden (Xvfb runs none), so
// both are slow there; what the toolkit adds must stay small beside that.
TEST(DlgClose, ToolkitDialogClosesAsFastAsAPlainOneOfTheSameTemplate)
{
    ASSERT_NE(nullptr, UseEngineLibrary());
    std::vector<DWORD> plain, toolkit;
    for (int i = 0; i < 3; ++i) {
        plain.push_back(ClosePlain());
        toolkit.push_back(CloseToolkit());
        printf("closing took: plain dialog %lu ms, toolkit dialog %lu ms\n", plain.back(), toolkit.back());
    }
    std::sort(plain.begin(), plain.end());
    std::sort(toolkit.begin(), toolkit.end());
    EXPECT_GT(plain[1], 0u);
    EXPECT_LT(toolkit[1], plain[1] + 500) << "median of three, against the plain dialog's of this run";
}

} // namespace
