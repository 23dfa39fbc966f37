// Driving the main settings dialog from a second thread.
#include "tests/engine/config_about/MainDriver.h"
#include "engine/res/ConfigRes.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/EngineModule.h"
#include <commctrl.h>

const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Tessaro\\Kelvane";

namespace {

struct FindCtx {
    int nItem;
    HWND hOwner;
    const wchar_t* pszTitle;
    HWND hFound;
};

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"";
    GetClassNameW(hWnd, szClass, 32);
    if (dwPid != GetCurrentProcessId() || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd))
        return TRUE;
    if (pCtx->hOwner && GetWindow(hWnd, GW_OWNER) != pCtx->hOwner)
        return TRUE;
    if (pCtx->nItem && !GetDlgItem(hWnd, pCtx->nItem))
        return TRUE;
    if (pCtx->pszTitle) {
        wchar_t szTitle[128] = L"";
        GetWindowTextW(hWnd, szTitle, 128);
        if (wcscmp(szTitle, pCtx->pszTitle) != 0)
            return TRUE;
    }
    pCtx->hFound = hWnd;
    return FALSE;
}

struct DriverCtx {
    std::function<void(HWND)> fn;
    bool* pbRan;
};

DWORD WINAPI DriverProc(void* p)
{
    DriverCtx* c = static_cast<DriverCtx*>(p);
    HWND hMain = WaitForDialog(IDC_CFG_MANAGE);
    if (!hMain)
        return 0;
    Sleep(200);  // past the first refresh
    c->fn(hMain);
    *c->pbRan = true;
    return 0;
}

} // namespace

HWND WaitForDialog(int nItem, HWND hOwner, const wchar_t* pszTitle, int nTries)
{
    for (int i = 0; i < nTries; ++i) {
        FindCtx ctx = {nItem, hOwner, pszTitle, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&ctx));
        if (ctx.hFound)
            return ctx.hFound;
        Sleep(50);
    }
    return nullptr;
}

bool WaitGone(HWND hWnd)
{
    for (int i = 0; i < 300 && IsWindow(hWnd); ++i)
        Sleep(50);
    return !IsWindow(hWnd);
}

void Press(HWND hDlg, int nId)
{
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nId)));
}

std::wstring AnswerBox(HWND hOwner, int nButton)
{
    HWND hBox = WaitForDialog(0, hOwner);
    if (!hBox)
        return L"<no box>";
    std::wstring text = BoxWatcher::Read(hBox).strText;
    SendDlgItemMessageW(hBox, nButton, BM_CLICK, 0, 0);
    WaitGone(hBox);
    return text;
}

std::wstring ItemText(HWND hDlg, int nId)
{
    wchar_t sz[1024] = L"";
    GetDlgItemTextW(hDlg, nId, sz, 1024);
    return sz;
}

RECT ItemRect(HWND hDlg, int nId)
{
    RECT rc = {};
    GetWindowRect(GetDlgItem(hDlg, nId), &rc);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void MainDialogTest::SetUp()
{
    ASSERT_TRUE(UseEngineLibrary() != nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    ProductInfo::EnterApp(&app);
    app.SetAppRootKey(scratch.Path());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
}

void MainDialogTest::TearDown()
{
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
    ProductInfo::LeaveApp(&app);
}

INT_PTR MainDialogTest::RunWith(std::function<void(HWND)> script, bool* pbRan)
{
    *pbRan = false;
    DriverCtx ctx = {std::move(script), pbRan};
    HANDLE hThread = CreateThread(nullptr, 0, DriverProc, &ctx, 0, nullptr);
    INT_PTR nResult;
    {
        DlgMain dlg;
        pDlg = &dlg;
        nResult = dlg.Modal(-IDD_CFG_MAIN, nullptr, nullptr);
        pDlg = nullptr;
    }
    WaitForSingleObject(hThread, 60000);
    CloseHandle(hThread);
    return nResult;
}

void MainDialogTest::SetPolicy()
{
    HKEY hPolicy = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &hPolicy, nullptr));
    DWORD dwOne = 1;
    RegSetValueExW(hPolicy, MyOpts::pszEnable, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne), sizeof(dwOne));
    RegCloseKey(hPolicy);
    // The product key of a computer under policy exists (the service's setup made it).
    HKEY hRoot = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.Root(), scratch.RelPath(), 0, nullptr, 0, KEY_READ, nullptr, &hRoot,
                                             nullptr));
    RegCloseKey(hRoot);
}
