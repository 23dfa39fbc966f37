// Controls of toolkit dialogs: binding by id, the template text, dropped files.
#include "toolkit/CSCtrl.h"
#include "toolkit/CSDlg.h"
#include "foundation/SystemApi.h"
#include <string.h>
#include <wchar.h>

CSCtrl::CSCtrl()
{
    bIsControl = 1;
}

CSCtrl::~CSCtrl()
{
    delete[] pszOriginalText;
}

int CSCtrl::IsKindOf(const char* pszClassName) const
{
    return (pszClassName && strcmp(pszClassName, "CSCtrl") == 0) || CSWnd::IsKindOf(pszClassName);
}

LRESULT CSCtrl::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DROPFILES) {
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return CSWnd::OnWndMessage(uMsg, wParam, lParam);
}

void CSCtrl::OnInit() {}

void CSCtrl::PostInitDialog() {}

int CSCtrl::OnCtlColor(UINT, HDC, HBRUSH*)
{
    return 0;
}

void CSCtrl::OnOK()
{
    Store();
}

void CSCtrl::OnDropFiles(HDROP hDrop)
{
    if (!hDrop)
        return;
    wchar_t szPath[MAX_PATH] = L"";
    UINT n = SystemApi::DragQueryFileW(hDrop, 0, szPath, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        NormaliseDroppedPath(szPath);
        wchar_t szLong[MAX_PATH];
        DWORD nLong = GetLongPathNameW(szPath, szLong, MAX_PATH);
        if (nLong > 0 && nLong < MAX_PATH)
            wcscpy(szPath, szLong);
        DWORD dwAttr = GetFileAttributesW(szPath);
        int bExists = dwAttr != INVALID_FILE_ATTRIBUTES;
        int bFolder = bExists && (dwAttr & FILE_ATTRIBUTE_DIRECTORY);
        wchar_t szText[MAX_PATH];
        if (ChooseDroppedText(dwCtrlFlags, szPath, bFolder, bExists, szText) && hWnd)
            SetWindowTextW(hWnd, szText);
    }
    SystemApi::DragFinish(hDrop);
}

int CSCtrl::OnCommand(UINT, LRESULT*)
{
    return 0;
}

int CSCtrl::OnNotify(NMHDR*, LRESULT*)
{
    return 0;
}

void CSCtrl::OnDrawItem(DRAWITEMSTRUCT*) {}

void CSCtrl::OnMeasureItem(MEASUREITEMSTRUCT*) {}

void CSCtrl::OnDeleteItem(DELETEITEMSTRUCT*) {}

void CSCtrl::Store() {}

void CSCtrl::Load() {}

int CSCtrl::Init(CSDlg* pDialog, int nId, const wchar_t* pszText, DWORD dwFlags)
{
    if (pDlg)
        return 0;
    HWND hCtrl = pDialog && pDialog->hWnd ? ::GetDlgItem(pDialog->hWnd, nId) : nullptr;
    return InitWnd(pDialog, hCtrl, nId, pszText, dwFlags);
}

int CSCtrl::InitWnd(CSDlg* pDialog, HWND hCtrl, int nId, const wchar_t* pszText, DWORD dwFlags)
{
    if (pDlg)
        return 0;
    pDlg = pDialog;
    dwCtrlFlags = dwFlags;
    nID = nId;
    pszInitText = pszText;
    if (!hCtrl)
        return 0;
    if (CSWnd* pOld = CSWnd::FromHandle(hCtrl)) {
        pOld->Unsubclass();
        // An object inside one of its own handlers is left to its owner.
        if (pOld->bDeleteOnDestroy && pOld->nDispatchDepth == 0)
            delete pOld;
    }
    if (!Subclass(hCtrl))
        return 0;
    if (dwCtrlFlags & CTRLF_DROP_MASK)
        SystemApi::DragAcceptFiles(hCtrl, TRUE);
    OnInit();
    return 1;
}

CSCtrl* CSCtrl::AutoInit(CSDlg* pDialog, int nId)
{
    HWND hCtrl = pDialog && pDialog->hWnd ? ::GetDlgItem(pDialog->hWnd, nId) : nullptr;
    return AutoInitWnd(pDialog, hCtrl);
}

CSCtrl* CSCtrl::AutoInitWnd(CSDlg* pDialog, HWND hCtrl)
{
    if (!hCtrl)
        return nullptr;
    CSCtrl* pCtrl = new CSCtrl;
    pCtrl->bDeleteOnDestroy = 1;
    if (!pCtrl->InitWnd(pDialog, hCtrl, GetDlgCtrlID(hCtrl), nullptr, 0)) {
        delete pCtrl;
        return nullptr;
    }
    return pCtrl;
}

const wchar_t* CSCtrl::GetOriginalText()
{
    if (!pszOriginalText) {
        int n = hWnd ? GetWindowTextLengthW(hWnd) : 0;
        pszOriginalText = new wchar_t[static_cast<size_t>(n) + 1];
        pszOriginalText[0] = 0;
        if (n > 0)
            GetWindowTextW(hWnd, pszOriginalText, n + 1);
    }
    return pszOriginalText;
}

int CSCtrl::ShowCtrl(int bShow)
{
    return hWnd ? ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE) : 0;
}

DWORD CSCtrl::ModifyMyStyle(DWORD dwRemove, DWORD dwAdd)
{
    DWORD dwOld = dwCtrlFlags;
    dwCtrlFlags = dwAdd | (dwCtrlFlags & ~dwRemove);
    return dwOld;
}

CSCtrl* CSCtrl::FromHandle(HWND hWndCtrl)
{
    CSWnd* pWnd = CSWnd::FromHandle(hWndCtrl);
    return pWnd && pWnd->bIsControl ? static_cast<CSCtrl*>(pWnd) : nullptr;
}

void NormaliseDroppedPath(wchar_t* pszPath)
{
    if (!pszPath)
        return;
    for (wchar_t* p = pszPath; *p; ++p) {
        if (*p == L'/')
            *p = L'\\';
    }
    if (pszPath[0] && pszPath[1] == L':' && pszPath[0] >= L'a' && pszPath[0] <= L'z')
        pszPath[0] = static_cast<wchar_t>(pszPath[0] - L'a' + L'A');
}

int ChooseDroppedText(DWORD dwFlags, const wchar_t* pszPath, int bIsFolder, int bExists, wchar_t* pszOut)
{
    if (!pszPath || !pszOut || !(dwFlags & CTRLF_DROP_MASK))
        return 0;
    if ((dwFlags & CTRLF_DROP_EXISTING_FILE) && (!bExists || bIsFolder))
        return 0;
    wchar_t szText[MAX_PATH];
    wcsncpy(szText, pszPath, MAX_PATH - 1);
    szText[MAX_PATH - 1] = 0;
    if (dwFlags & CTRLF_DROP_NAME_ONLY) {
        const wchar_t* pszName = wcsrchr(szText, L'\\');
        if (pszName)
            memmove(szText, pszName + 1, (wcslen(pszName + 1) + 1) * sizeof(wchar_t));
    } else if ((dwFlags & CTRLF_DROP_FOLDER_ONLY) && !bIsFolder) {
        wchar_t* pszSlash = wcsrchr(szText, L'\\');
        if (pszSlash) {
            // "C:\name" keeps its root "C:\"; deeper paths lose the separator too.
            if (pszSlash == szText + 2 && szText[1] == L':')
                pszSlash[1] = 0;
            else
                *pszSlash = 0;
        }
    }
    wcscpy(pszOut, szText);
    return 1;
}
