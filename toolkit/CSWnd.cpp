// Window objects: binding, subclassing, hook dispatch and the thin window calls.
#include "toolkit/CSWnd.h"
#include "toolkit/ShellSubclass.h"
#include "toolkit/StringId.h"
#include "toolkit/WMHook.h"
#include "foundation/ProductInfo.h"
#include <stdarg.h>
#include <string.h>

CSWnd* CSWnd::pWndInit = nullptr;
const wchar_t CSWnd::pszPropName[] = L"CSWND";

namespace {

const int kFmtChars = 1024;

} // namespace

CSWnd::CSWnd() {}

CSWnd::~CSWnd()
{
    if (hWnd && IsWindow(hWnd))
        Detach();
    listWndHooks.RemoveAll();
}

int CSWnd::IsKindOf(const char* pszClassName) const
{
    return pszClassName && strcmp(pszClassName, "CSWnd") == 0;
}

void CSWnd::PreInit() {}

int CSWnd::PreTranslateMessage(MSG*)
{
    return 0;
}

LRESULT CSWnd::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = DoWndMessage(uMsg, wParam, lParam, nullptr);
    switch (uMsg) {
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam) != 0);
        break;
    case WM_ENABLE:
        OnEnable(static_cast<int>(wParam));
        break;
    case WM_WININICHANGE:
        OnSystemSettingChange(wParam, lParam);
        break;
    case WM_NCDESTROY:
        bDestroyed = 1;
        break;
    }
    return lResult;
}

void CSWnd::OnPostNcDestroy()
{
    RemoveAllWndHooks();
}

void CSWnd::OnActivate(int) {}

void CSWnd::OnEnable(int) {}

void CSWnd::OnSystemSettingChange(WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return;
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (CSWnd* pChild = FromHandle(hChild))
            pChild->OnSystemSettingChange(wParam, lParam);
    }
}

CSWnd* CSWnd::FromHandle(HWND hWndOf)
{
    if (!hWndOf)
        return nullptr;
    CSWnd* pWnd = static_cast<CSWnd*>(GetPropW(hWndOf, pszPropName));
    return pWnd && pWnd->hWnd == hWndOf ? pWnd : nullptr;
}

void CSWnd::AddWndHook(WMHook* pHook)
{
    if (pHook)
        listWndHooks.AddHead(pHook);
}

// A removed hook's node is emptied at once (it is never called again) and unlinked when no
// dispatch walks the list.
void CSWnd::RemoveWndHook(WMHook* pHook)
{
    for (CSListNode* p = listWndHooks.GetHead(); p; p = CSList::GetNext(p)) {
        if (p->pItem == pHook) {
            p->pItem = nullptr;
            break;
        }
    }
    if (nDispatchDepth == 0)
        CompactHooks();
}

void CSWnd::RemoveAllWndHooks()
{
    if (nDispatchDepth > 0) {
        bRemoveHooksPending = 1;
        return;
    }
    bRemoveHooksPending = 0;
    listWndHooks.RemoveAll();
}

void CSWnd::CompactHooks()
{
    while (listWndHooks.Remove(nullptr)) {
    }
}

int CSWnd::GetWndHookCount() const
{
    int n = 0;
    for (CSListNode* p = listWndHooks.GetHead(); p; p = CSList::GetNext(p))
        n += p->pItem != nullptr;
    return n;
}

LRESULT CSWnd::DoWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, WMHook* pAfter)
{
    HWND hWndNow = hWnd;
    if (!hWndNow)
        return 0;
    ++nDispatchDepth;
    CSListNode* pNode = listWndHooks.GetHead();
    if (pAfter) {
        CSListNode* pFound = listWndHooks.Find(pAfter);
        pNode = pFound ? CSList::GetNext(pFound) : nullptr;
    }
    LRESULT lResult = 0;
    int bHandled = 0;
    // Nodes stay linked while the depth is above 0, so the walk survives removals.
    for (; pNode; pNode = CSList::GetNext(pNode)) {
        WMHook* pHook = static_cast<WMHook*>(pNode->pItem);
        if (pHook && pHook->OnWndMessage(this, uMsg, wParam, lParam, &lResult)) {
            bHandled = 1;
            break;
        }
    }
    if (!bHandled) {
        if (bCommCtrlSubclass)
            lResult = ShellSubclass::DefProc(hWndNow, uMsg, wParam, lParam);
        else if (pfnPrevWndProc)
            lResult = CallWindowProcW(pfnPrevWndProc, hWndNow, uMsg, wParam, lParam);
        else
            lResult = DefWindowProcW(hWndNow, uMsg, wParam, lParam);
    }
    if (--nDispatchDepth == 0) {
        if (bRemoveHooksPending)
            RemoveAllWndHooks();
        else
            CompactHooks();
    }
    return lResult;
}

void CSWnd::Bind(HWND hWndBind)
{
    hWnd = hWndBind;
    SetPropW(hWndBind, pszPropName, this);
}

LRESULT CSWnd::Dispatch(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The frame counts as a dispatch, so that the object outlives every running handler.
    ++pWnd->nDispatchDepth;
    LRESULT lResult = pWnd->OnWndMessage(uMsg, wParam, lParam);
    --pWnd->nDispatchDepth;
    if (pWnd->nDispatchDepth == 0) {
        if (pWnd->bRemoveHooksPending)
            pWnd->RemoveAllWndHooks();
        else
            pWnd->CompactHooks();
        if (pWnd->bDestroyed) {
            pWnd->bDestroyed = 0;
            pWnd->OnPostNcDestroy();
            pWnd->CommonUnsubclass();
            pWnd->hWnd = nullptr;
            if (pWnd->bDeleteOnDestroy)
                delete pWnd;
        }
    }
    return lResult;
}

LRESULT CALLBACK CSWnd::WndProc(HWND hWndMsg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CSWnd* pWnd = FromHandle(hWndMsg);
    if (!pWnd) {
        pWnd = pWndInit;
        if (!pWnd || pWnd->hWnd)
            return 0;
        pWndInit = nullptr;
        pWnd->Bind(hWndMsg);
        pWnd->PreInit();
    }
    return Dispatch(pWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CSWnd::ShellSubclassProc(HWND hWndMsg, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR dwRefData)
{
    CSWnd* pWnd = reinterpret_cast<CSWnd*>(dwRefData);
    if (!pWnd || pWnd->hWnd != hWndMsg)
        return ShellSubclass::DefProc(hWndMsg, uMsg, wParam, lParam);
    return Dispatch(pWnd, uMsg, wParam, lParam);
}

void CSWnd::Attach(HWND hWndAttach)
{
    hWnd = hWndAttach;
}

HWND CSWnd::Detach()
{
    HWND hWndOld = hWnd;
    if (hWndOld && GetPropW(hWndOld, pszPropName) == this)
        Unsubclass();
    hWnd = nullptr;
    return hWndOld;
}

int CSWnd::CommonSubclass(HWND hWndSub)
{
    if (!hWndSub || hWnd || FromHandle(hWndSub) || !IsWindow(hWndSub)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (ShellSubclass::Set(hWndSub, ShellSubclassProc, reinterpret_cast<DWORD_PTR>(this))) {
        bCommCtrlSubclass = 1;
    } else {
        pfnPrevWndProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWndSub, GWLP_WNDPROC));
        if (!pfnPrevWndProc)
            return 0;
    }
    Bind(hWndSub);
    return 1;
}

void CSWnd::CommonUnsubclass()
{
    if (!hWnd)
        return;
    if (bCommCtrlSubclass) {
        ShellSubclass::Remove(hWnd, ShellSubclassProc);
        bCommCtrlSubclass = 0;
    } else if (pfnPrevWndProc &&
               reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == CSWnd::WndProc) {
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnPrevWndProc));
    }
    pfnPrevWndProc = nullptr;
    if (GetPropW(hWnd, pszPropName) == this)
        RemovePropW(hWnd, pszPropName);
}

int CSWnd::Subclass(HWND hWndSub)
{
    if (!CommonSubclass(hWndSub))
        return 0;
    if (!bCommCtrlSubclass)
        SetWindowLongPtrW(hWndSub, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CSWnd::WndProc));
    PreInit();
    return 1;
}

void CSWnd::Unsubclass()
{
    CommonUnsubclass();
    hWnd = nullptr;
}

HWND CSWnd::Create(const wchar_t* pszClass, const wchar_t* pszTitle, DWORD dwStyle, int x, int y, int cx, int cy,
                   HWND hParent, HMENU hMenuOrId, LPVOID pParam)
{
    return CreateEx(0, pszClass, pszTitle, dwStyle, x, y, cx, cy, hParent, hMenuOrId, pParam);
}

HWND CSWnd::CreateEx(DWORD dwExStyle, const wchar_t* pszClass, const wchar_t* pszTitle, DWORD dwStyle, int x,
                     int y, int cx, int cy, HWND hParent, HMENU hMenuOrId, LPVOID pParam)
{
    if (hWnd) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return nullptr;
    }
    pfnPrevWndProc = DefWindowProcW;
    pWndInit = this;
    HWND hNew = CreateWindowExW(dwExStyle, pszClass, pszTitle, dwStyle, x, y, cx, cy, hParent, hMenuOrId,
                                KVModule::Engine(), pParam);
    DWORD dwError = GetLastError();
    pWndInit = nullptr;
    if (!hNew) {
        if (!hWnd)
            pfnPrevWndProc = nullptr;
        SetLastError(dwError);
        return nullptr;
    }
    // A class of another window procedure: bind by subclassing after the fact.
    if (!hWnd) {
        pfnPrevWndProc = nullptr;
        if (!Subclass(hNew))
            return nullptr;
    }
    return hNew;
}

ATOM CSWnd::RegisterClassExW(UINT uStyle, const wchar_t* pszClass, HICON hIcon, HCURSOR hCursor,
                             HBRUSH hBackground, const wchar_t* pszMenu, HICON hIconSmall, int nWndExtra)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = uStyle;
    wc.lpfnWndProc = CSWnd::WndProc;
    wc.cbWndExtra = nWndExtra;
    wc.hInstance = KVModule::Engine();
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hBackground;
    wc.lpszMenuName = pszMenu;
    wc.lpszClassName = pszClass;
    wc.hIconSm = hIconSmall;
    return ::RegisterClassExW(&wc);
}

ATOM CSWnd::RegisterClassExWithWndExtra(const wchar_t* pszClass, int nWndExtra)
{
    return RegisterClassExW(0, pszClass, nullptr, nullptr, nullptr, nullptr, nullptr, nWndExtra);
}

int CSWnd::UnregisterClassW(const wchar_t* pszClass)
{
    return ::UnregisterClassW(pszClass, KVModule::Engine()) ? 1 : 0;
}

int CSWnd::Destroy()
{
    return hWnd && DestroyWindow(hWnd) ? 1 : 0;
}

int CSWnd::Redraw()
{
    return hWnd && RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN)
               ? 1
               : 0;
}

int CSWnd::Invalidate()
{
    return hWnd && InvalidateRect(hWnd, nullptr, FALSE) ? 1 : 0;
}

int CSWnd::InvalidateErase()
{
    return hWnd && InvalidateRect(hWnd, nullptr, TRUE) ? 1 : 0;
}

int CSWnd::InvalidateUpdate()
{
    if (!Invalidate())
        return 0;
    return UpdateWindow(hWnd) ? 1 : 0;
}

LRESULT CSWnd::SendMsg(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return hWnd ? SendMessageW(hWnd, uMsg, wParam, lParam) : 0;
}

int CSWnd::PostMsg(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return hWnd && PostMessageW(hWnd, uMsg, wParam, lParam) ? 1 : 0;
}

int CSWnd::PostCmd(WPARAM wParam, LPARAM lParam)
{
    return PostMsg(WM_COMMAND, wParam, lParam);
}

int CSWnd::ClickButton(int nId)
{
    return PostMsg(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

int CSWnd::HasFocus() const
{
    return hWnd && ::GetFocus() == hWnd;
}

int CSWnd::IsActive() const
{
    return hWnd && ::GetActiveWindow() == hWnd;
}

int CSWnd::IsForeground() const
{
    return hWnd && ::GetForegroundWindow() == hWnd;
}

HWND CSWnd::SetFocus()
{
    return hWnd ? ::SetFocus(hWnd) : nullptr;
}

int CSWnd::Enable(int bEnable)
{
    return hWnd ? EnableWindow(hWnd, bEnable ? TRUE : FALSE) : 0;
}

int CSWnd::Show(int nCmdShow)
{
    return hWnd ? ShowWindow(hWnd, nCmdShow) : 0;
}

int CSWnd::GetText(wchar_t* pszBuf, int nBuf) const
{
    if (!pszBuf || nBuf <= 0)
        return 0;
    pszBuf[0] = 0;
    return hWnd ? GetWindowTextW(hWnd, pszBuf, nBuf) : 0;
}

int CSWnd::SetText(const wchar_t* pszText)
{
    wchar_t szText[kFmtChars];
    return hWnd && SetWindowTextW(hWnd, ResolveText(pszText, szText, kFmtChars)) ? 1 : 0;
}

int CSWnd::SetTextV(const wchar_t* pszFmtOrId, va_list args)
{
    wchar_t szText[kFmtChars];
    FormatTextV(szText, kFmtChars, pszFmtOrId, args);
    return hWnd && SetWindowTextW(hWnd, szText) ? 1 : 0;
}

int CSWnd::SetText(int nStringId, ...)
{
    va_list args;
    va_start(args, nStringId);
    int nResult = SetTextV(StringIdArg(nStringId), args);
    va_end(args);
    return nResult;
}

int CSWnd::SetTextFmt(const wchar_t* pszFmtOrId, ...)
{
    va_list args;
    va_start(args, pszFmtOrId);
    int nResult = SetTextV(pszFmtOrId, args);
    va_end(args);
    return nResult;
}

int CSWnd::SetTextFmt(HINSTANCE hModule, int nStringId, ...)
{
    wchar_t szFmt[kFmtChars] = L"";
    if (hModule && nStringId)
        LoadStringW(hModule, static_cast<UINT>(nStringId < 0 ? -nStringId : nStringId), szFmt, kFmtChars);
    wchar_t szText[kFmtChars] = L"";
    if (szFmt[0]) {
        va_list args;
        va_start(args, nStringId);
        FormatTextV(szText, kFmtChars, szFmt, args);
        va_end(args);
    }
    return hWnd && SetWindowTextW(hWnd, szText) ? 1 : 0;
}

int CSWnd::GetTextLength() const
{
    return hWnd ? GetWindowTextLengthW(hWnd) : 0;
}

DWORD CSWnd::GetStyle() const
{
    return hWnd ? static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE)) : 0;
}

DWORD CSWnd::SetStyle(DWORD dwStyle)
{
    return hWnd ? static_cast<DWORD>(SetWindowLongPtrW(hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle))) : 0;
}

DWORD CSWnd::SetStyleBits(DWORD dwBits, int bOn)
{
    DWORD dwStyle = GetStyle();
    return SetStyle(bOn ? (dwStyle | dwBits) : (dwStyle & ~dwBits));
}

DWORD CSWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, int bExtended)
{
    if (!hWnd)
        return 0;
    int nIndex = bExtended ? GWL_EXSTYLE : GWL_STYLE;
    DWORD dwOld = static_cast<DWORD>(GetWindowLongPtrW(hWnd, nIndex));
    DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if (dwNew != dwOld)
        SetWindowLongPtrW(hWnd, nIndex, static_cast<LONG_PTR>(dwNew));
    return dwOld;
}

void CSWnd::SetIcon(HICON hIcon, int nWhich)
{
    if (!hWnd)
        return;
    if (nWhich & 1)
        SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
    if (nWhich & 2)
        SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
}

HWND CSWnd::GetParent() const
{
    return hWnd ? ::GetParent(hWnd) : nullptr;
}

HFONT CSWnd::GetFont() const
{
    return hWnd ? reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0)) : nullptr;
}

int CSWnd::IsDlg() const
{
    return IsKindOf("CSDlg");
}
