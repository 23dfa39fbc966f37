// Hand-over to an open copy: dialog boxes of other threads answer the probe (or do not),
// and a dialog whose thread has stopped answering never holds up a second start.
#include "engine/config/ActivatePrev.h"
#include "engine/config/ConfigEntry.h"
#include "toolkit/CompanyMsg.h"
#include <gtest/gtest.h>

namespace {

// Instance numbers of these tests only, so that dialogs of other programs never answer.
const WORD kInstance = 0x6B31;

struct DlgSpec {
    WORD nInstance = kInstance;  // answers code 121 with 1 for this number (0: never)
    LRESULT nAnswer3 = 0;        // its answer to code 3
    bool bMinimised = false;
    bool bStopAnswering = false;  // after creation the thread waits without taking messages
};

// A dialog box (system dialog class) on a thread of its own.
class DialogThread {
public:
    explicit DialogThread(const DlgSpec& s) : spec(s)
    {
        hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        hRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        hThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
        WaitForSingleObject(hReady, 30000);
    }
    ~DialogThread()
    {
        SetEvent(hRelease);
        // The window's destruction may send to this thread (activation): keep taking messages.
        while (MsgWaitForMultipleObjects(1, &hThread, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        CloseHandle(hThread);
        CloseHandle(hReady);
        CloseHandle(hRelease);
    }
    DialogThread(const DialogThread&) = delete;
    DialogThread& operator=(const DialogThread&) = delete;

    HWND Window() const { return hDlg; }
    LONG Code3Seen() const { return InterlockedCompareExchange(const_cast<LONG*>(&nCode3), 0, 0); }
    void Release() { SetEvent(hRelease); }

    // Waits (pumping nothing of ours) until the window is no longer minimised.
    bool WaitRestored() const
    {
        for (int i = 0; i < 100 && IsIconic(hDlg); ++i)
            Sleep(50);
        return !IsIconic(hDlg);
    }

private:
    static INT_PTR CALLBACK DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_INITDIALOG) {
            SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
            return TRUE;
        }
        DialogThread* pThis = reinterpret_cast<DialogThread*>(GetWindowLongPtrW(hWnd, DWLP_USER));
        if (pThis && uMsg == GetMyCompanyMsg()) {
            LRESULT nResult = 0;
            if (wParam == 121)
                nResult = pThis->spec.nInstance && static_cast<LPARAM>(pThis->spec.nInstance) == lParam;
            else if (wParam == 3) {
                InterlockedIncrement(&pThis->nCode3);
                nResult = pThis->spec.nAnswer3;
            }
            SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, nResult);
            return TRUE;
        }
        return FALSE;
    }

    static DWORD WINAPI ThreadProc(void* pParam)
    {
        DialogThread* pThis = static_cast<DialogThread*>(pParam);
        // An in-memory template: popup with caption, no controls.
        alignas(4) WORD tmpl[16] = {};
        DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        tmpl[0] = LOWORD(dwStyle);
        tmpl[1] = HIWORD(dwStyle);
        tmpl[7] = 120;  // cx
        tmpl[8] = 40;   // cy
        pThis->hDlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(tmpl),
                                                 nullptr, DlgProc, reinterpret_cast<LPARAM>(pThis));
        if (pThis->hDlg)
            ShowWindow(pThis->hDlg, pThis->spec.bMinimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(pThis->hReady);
        if (pThis->spec.bStopAnswering)
            WaitForSingleObject(pThis->hRelease, INFINITE);
        while (MsgWaitForMultipleObjects(1, &pThis->hRelease, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (pThis->hDlg)
            DestroyWindow(pThis->hDlg);
        return 0;
    }

    DlgSpec spec;
    HANDLE hThread = nullptr;
    HANDLE hReady = nullptr;
    HANDLE hRelease = nullptr;
    HWND hDlg = nullptr;
    LONG nCode3 = 0;
};

TEST(ActivatePrevDlg, NoDialogOfThisInstanceMeansNoCopy)
{
    EXPECT_EQ(0, ActivatePrevDlg(kInstance));
    DlgSpec other;
    other.nInstance = kInstance + 1;
    DialogThread dlgOther(other);
    DlgSpec none;
    none.nInstance = 0;
    DialogThread dlgNone(none);
    ASSERT_TRUE(dlgOther.Window() && dlgNone.Window());
    EXPECT_EQ(0, ActivatePrevDlg(kInstance));
    // A zero instance number is nobody's, even for a dialog that claims every number.
    EXPECT_EQ(0, ActivatePrevDlg(0));
    EXPECT_EQ(0, dlgOther.Code3Seen() + dlgNone.Code3Seen());
}

TEST(ActivatePrevDlg, MinimisedCopyIsRestored)
{
    DlgSpec spec;
    spec.bMinimised = true;
    DialogThread dlg(spec);
    ASSERT_TRUE(dlg.Window() != nullptr);
    ASSERT_TRUE(IsIconic(dlg.Window()));
    EXPECT_EQ(1, ActivatePrevDlg(kInstance));
    EXPECT_EQ(1, dlg.Code3Seen());
    EXPECT_TRUE(dlg.WaitRestored());
}

TEST(ActivatePrevDlg, CopyThatComesForwardItselfIsLeftAlone)
{
    DlgSpec spec;
    spec.bMinimised = true;
    spec.nAnswer3 = 1;
    DialogThread dlg(spec);
    ASSERT_TRUE(dlg.Window() != nullptr);
    EXPECT_EQ(1, ActivatePrevDlg(kInstance));
    EXPECT_EQ(1, dlg.Code3Seen());
    Sleep(200);
    EXPECT_TRUE(IsIconic(dlg.Window()));
}

// Any program of the session can put up a dialog box that never answers. The probe goes
// past it: the call returns while that thread is still blocked.
TEST(ActivatePrevDlg, DialogThatStopsAnsweringIsPassedOver)
{
    DlgSpec stuck;
    stuck.bStopAnswering = true;
    DialogThread dlgStuck(stuck);
    ASSERT_TRUE(dlgStuck.Window() != nullptr);
    EXPECT_EQ(0, ActivatePrevDlg(kInstance + 7));

    DlgSpec good;
    good.nInstance = kInstance + 7;
    DialogThread dlgGood(good);
    EXPECT_EQ(1, ActivatePrevDlg(kInstance + 7));
    EXPECT_EQ(1, dlgGood.Code3Seen());
    dlgStuck.Release();
}

int nRunsWithCopyOpen = 0;
int CountRun(const wchar_t*)
{
    ++nRunsWithCopyOpen;
    return 0;
}

// A second start with the dialog open: no dialog of its own, result 0.
TEST(ActivatePrevDlg, SecondStartHandsOverAndRunsNoDialog)
{
    DlgSpec spec;
    DialogThread dlg(spec);
    ASSERT_TRUE(dlg.Window() != nullptr);
    SystemConfigEntryOps ops(CountRun, kInstance);
    EXPECT_EQ(0, ops.RunHere(L""));
    EXPECT_EQ(0, nRunsWithCopyOpen);
    EXPECT_EQ(1, dlg.Code3Seen());
}

} // namespace
