#include "tests/engine/config_common/DlgDriver.h"
#include "engine/config/DlgMain.h"
#include "engine/res/ConfigRes.h"
#include "engine/settings/MyOpts.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/ScratchKey.h"

namespace {

struct FindCtx {
    const wchar_t* pszClass;
    int nItem;
    HWND hOwner;
    const wchar_t* pszTitle;
    HWND hFound;
};

BOOL CALLBACK FindWindowOf(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"";
    GetClassNameW(hWnd, szClass, 32);
    if (dwPid != GetCurrentProcessId() || wcscmp(szClass, pCtx->pszClass) != 0 || !IsWindowVisible(hWnd))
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

HWND WaitFor(const wchar_t* pszClass, int nItem, HWND hOwner, const wchar_t* pszTitle, int nTries)
{
    for (int i = 0; i < nTries; ++i) {
        FindCtx ctx = {pszClass, nItem, hOwner, pszTitle, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&ctx));
        if (ctx.hFound)
            return ctx.hFound;
        Sleep(50);
    }
    return nullptr;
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

HWND WaitForWindow(const wchar_t* pszClass, int nItem, HWND hOwner, int nTries)
{
    return WaitFor(pszClass, nItem, hOwner, nullptr, nTries);
}

HWND WaitForDialog(int nItem, HWND hOwner, const wchar_t* pszTitle, int nTries)
{
    return WaitFor(L"#32770", nItem, hOwner, pszTitle, nTries);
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

std::wstring AnswerBox(HWND hOwner, int nButton, int nTries)
{
    HWND hBox = WaitForDialog(0, hOwner, nullptr, nTries);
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

INT_PTR RunDlgMainWith(std::function<void(HWND)> script, bool* pbRan, DlgMain** ppDlg)
{
    *pbRan = false;
    DriverCtx ctx = {std::move(script), pbRan};
    HANDLE hThread = CreateThread(nullptr, 0, DriverProc, &ctx, 0, nullptr);
    INT_PTR nResult;
    {
        DlgMain dlg;
        if (ppDlg)
            *ppDlg = &dlg;
        nResult = dlg.Modal(-IDD_CFG_MAIN, nullptr, nullptr);
        if (ppDlg)
            *ppDlg = nullptr;
    }
    if (hThread) {
        WaitForSingleObject(hThread, 60000);
        CloseHandle(hThread);
    }
    return nResult;
}

bool SetMachinePolicyEnable(const ScratchKey& scratch)
{
    HKEY hPolicy = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Tessaro\\Kelvane", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &hPolicy, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD dwOne = 1;
    const LONG r = RegSetValueExW(hPolicy, MyOpts::pszEnable, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne),
                                  sizeof(dwOne));
    RegCloseKey(hPolicy);
    HKEY hRoot = nullptr;
    if (RegCreateKeyExW(scratch.Root(), scratch.RelPath(), 0, nullptr, 0, KEY_READ, nullptr, &hRoot, nullptr) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(hRoot);
    return r == ERROR_SUCCESS;
}
