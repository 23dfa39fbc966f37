// Helpers of the dialog tests.
#include "tests/toolkit/dlg/DlgTestUtil.h"
#include "tests/common/EngineModule.h"
#include "toolkit/ShellSubclass.h"

void DlgFixture::SetUp()
{
    ASSERT_TRUE(UseEngineLibrary() != nullptr);
    // Windows are subclassed as in the engine library.
    ShellSubclass::Initialize(14, L"KV");
    ProductInfo::EnterApp(&app);
}

void DlgFixture::TearDown()
{
    ProductInfo::LeaveApp(&app);
}

void Pump(int nMs)
{
    PumpUntil([] { return false; }, nMs);
}

bool PumpUntil(const std::function<bool()>& done, int nMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done())
            return true;
        if (GetTickCount() - dwStart >= static_cast<DWORD>(nMs))
            return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

RECT ItemRect(HWND hDlg, int nId)
{
    RECT rc = {};
    HWND hItem = GetDlgItem(hDlg, nId);
    if (hItem && GetWindowRect(hItem, &rc))
        MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

RECT WndRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}
