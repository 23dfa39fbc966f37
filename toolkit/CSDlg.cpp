// Dialog framework: creation, the dialog procedure and its hook list, initialisation with
// placement and sizing, commands and notifications, closing, item access.
#include "toolkit/CSDlg.h"
#include "toolkit/CSCtrl.h"
#include "toolkit/CSDlgGeometry.h"
#include "toolkit/CSHtmlHelp.h"
#include "toolkit/CompanyMsg.h"
#include "toolkit/FullWndDragger.h"
#include "toolkit/StringId.h"
#include "foundation/ProductInfo.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

CSDlg* CSDlg::pDlgInit = nullptr;
int CSDlg::idInit = 0;
HWND CSDlg::hwndActiveDlg = nullptr;
SIZE CSDlg::sizeEdge = {0, 0};
const wchar_t CSDlg::pszDlgPropName[] = L"CSDLG";

namespace {

const int kFmtChars = 1024;
const int kMaxMonitors = 16;

// The pointer a SendLocalPtrMsg of this thread is delivering now.
thread_local void* pLocalPtrInFlight = nullptr;

void ReadSizeEdge()
{
    CSDlg::sizeEdge.cx = GetSystemMetrics(SM_CXFRAME);
    CSDlg::sizeEdge.cy = GetSystemMetrics(SM_CYFRAME);
}

// Messages whose dialog-procedure value is the answer itself.
int IsDirectResultMsg(UINT uMsg)
{
    switch (uMsg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return 1;
    }
    return 0;
}

// Work areas of the monitors, as EnumDisplayMonitors lists them.
struct WorkAreas {
    RECT rc[kMaxMonitors];
    int n;
};

BOOL CALLBACK CollectWorkArea(HMONITOR hMon, HDC, LPRECT, LPARAM lParam)
{
    WorkAreas* pAreas = reinterpret_cast<WorkAreas*>(lParam);
    MONITORINFO mi = {sizeof(mi)};
    if (pAreas->n < kMaxMonitors && GetMonitorInfoW(hMon, &mi))
        pAreas->rc[pAreas->n++] = mi.rcWork;
    return TRUE;
}

int MonitorRects(HWND hWnd, RECT* prcMonitor, RECT* prcWork)
{
    MONITORINFO mi = {sizeof(mi)};
    if (!GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &mi))
        return 0;
    if (prcMonitor)
        *prcMonitor = mi.rcMonitor;
    if (prcWork)
        *prcWork = mi.rcWork;
    return 1;
}

void MoveWindowTo(HWND hWnd, const RECT& rc)
{
    SetWindowPos(hWnd, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CSDlg::CSDlg()
{
    bIsDialog = 1;
    ReadSizeEdge();
    AddWndHook(&msgHandler);
    AddDlgHook(&msgHandler);
}

CSDlg::~CSDlg()
{
    if (pFullDrag) {
        RemoveWndHook(pFullDrag);
        delete pFullDrag;
        pFullDrag = nullptr;
    }
    listDlgHooks.RemoveAll();
    listWndHooks.RemoveAll();
    if (hBkgBrush)
        DeleteObject(hBkgBrush);
    StopDelayTimer();
    if (hWnd && GetPropW(hWnd, pszDlgPropName) == this)
        RemovePropW(hWnd, pszDlgPropName);
    if (hwndActiveDlg && hwndActiveDlg == hWnd)
        hwndActiveDlg = nullptr;
    if (pDlgInit == this)
        pDlgInit = nullptr;
}

int CSDlg::IsKindOf(const char* pszClassName) const
{
    return (pszClassName && strcmp(pszClassName, "CSDlg") == 0) || CSWnd::IsKindOf(pszClassName);
}

void CSDlg::PreInit() {}

LRESULT CSDlg::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC) {
        HBRUSH hBrush = nullptr;
        if (OnCtlColor(uMsg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), &hBrush))
            return reinterpret_cast<LRESULT>(hBrush);
    } else if (uMsg == WM_MOUSEMOVE) {
        OnMouseMove(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    }
    return CSWnd::OnWndMessage(uMsg, wParam, lParam);
}

void CSDlg::OnPostNcDestroy()
{
    CSWnd::OnPostNcDestroy();
    if (hWnd && GetPropW(hWnd, pszDlgPropName) == this)
        RemovePropW(hWnd, pszDlgPropName);
    if (bOwnLoop)
        PostThreadMessageW(GetCurrentThreadId(), WM_DLG_LOOP_END, 0, 0);
    if (hwndActiveDlg == hWnd)
        hwndActiveDlg = nullptr;
    hTimerWnd = nullptr;
}

void CSDlg::OnActivate(int bActive)
{
    if (bActive && IsFlag(DLGF_TOPMOST_UNTIL_ACTIVE)) {
        SetFlags(DLGF_TOPMOST_UNTIL_ACTIVE, 0);
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CSDlg::OnEnable(int) {}

void CSDlg::OnSystemSettingChange(WPARAM wParam, LPARAM lParam)
{
    CSWnd::OnSystemSettingChange(wParam, lParam);
    ReadSizeEdge();
}

int CSDlg::UpdateControls()
{
    return 1;
}

int CSDlg::UpdateData()
{
    bDataStored = 1;
    return 1;
}

void CSDlg::ApplyPlacementOnInit(int* pnShowCmd)
{
    WINDOWPLACEMENT wp = *pPlacement;
    nCurWidth = wp.rcNormalPosition.right - wp.rcNormalPosition.left;
    nCurHeight = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
    if (IsFlag(DLGF_RESIZE_H | DLGF_RESIZE_V))
        LimitResizableSize(dwFlags, nMinWidth, nMinHeight, &nCurWidth, &nCurHeight);
    *pnShowCmd = static_cast<int>(OpeningShowCmd(wp.showCmd));
    wp.length = sizeof(wp);
    wp.showCmd = SW_HIDE;
    SetWindowPlacement(hWnd, &wp);
    // A stored place that no monitor shows any more (a monitor removed, the resolution
    // lowered) comes back onto the nearest work area.
    WorkAreas areas = {};
    EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&areas));
    RECT rcWnd;
    if (GetWindowRect(hWnd, &rcWnd) &&
        BringRectOnScreen(&rcWnd, areas.rc, areas.n, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)))
        MoveWindowTo(hWnd, rcWnd);
}

int CSDlg::OnInitDialog(WPARAM, LPARAM)
{
    hwndActiveDlg = hWnd;
    int bResizable = IsFlag(DLGF_RESIZE_H | DLGF_RESIZE_V);
    if (!pPlacement && !bResizable) {
        bInitialized = 1;
        OnInitDone();
        AlignDlg();
        return 1;
    }
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    OnInitRect(rc);
    nMinWidth = nPrevWidth = nCurWidth = rc.right - rc.left;
    nMinHeight = nPrevHeight = nCurHeight = rc.bottom - rc.top;
    if (!IsFlag(DLGF_NO_HIDE_ON_INIT))
        ShowWindow(hWnd, SW_HIDE);
    int nShowCmd = SW_SHOW;
    if (pPlacement && pPlacement->length) {
        ApplyPlacementOnInit(&nShowCmd);
    } else {
        AlignDlg();
        if (pPlacement) {
            pPlacement->length = sizeof(WINDOWPLACEMENT);
            GetWindowPlacement(hWnd, pPlacement);
        }
    }
    if (nShowCmd == SW_SHOWMAXIMIZED || IsZoomed(hWnd)) {
        RECT rcWork;
        if (MonitorRects(hWnd, nullptr, &rcWork)) {
            nCurWidth = rcWork.right - rcWork.left + 2 * GetSystemMetrics(SM_CXDLGFRAME);
            nCurHeight = rcWork.bottom - rcWork.top + 2 * GetSystemMetrics(SM_CYDLGFRAME);
        }
    }
    if (bResizable && (nCurWidth != nPrevWidth || nCurHeight != nPrevHeight)) {
        int dx = nCurWidth - nPrevWidth, dy = nCurHeight - nPrevHeight;
        nPrevWidth = nCurWidth;
        nPrevHeight = nCurHeight;
        OnResize(dx, dy);
    }
    bInitialized = 1;
    OnInitDone();
    if (!IsFlag(DLGF_NO_HIDE_ON_INIT | DLGF_STAY_HIDDEN))
        ShowWindow(hWnd, nShowCmd);
    return 1;
}

void CSDlg::OnShowWindow(int, int)
{
    if (bControlsUpdated || bUpdatingControls)
        return;
    bUpdatingControls = 1;
    UpdateControls();
    bUpdatingControls = 0;
    bControlsUpdated = 1;
}

LRESULT CSDlg::OnNotify(int, NMHDR* pHdr)
{
    if (!pHdr)
        return 0;
    CSCtrl* pCtrl = CSCtrl::FromHandle(pHdr->hwndFrom);
    if (!pCtrl && pHdr->hwndFrom)
        pCtrl = CSCtrl::FromHandle(::GetParent(pHdr->hwndFrom));
    if (pCtrl) {
        LRESULT lResult = 0;
        if (pCtrl->OnNotify(pHdr, &lResult))
            return lResult;
    }
    if (pHdr->code == TTN_GETDISPINFOW || pHdr->code == TTN_GETDISPINFOA) {
        NMTTDISPINFOW* pInfoW = reinterpret_cast<NMTTDISPINFOW*>(pHdr);
        UINT uTipFlags = pHdr->code == TTN_GETDISPINFOW ? pInfoW->uFlags
                                                          : reinterpret_cast<NMTTDISPINFOA*>(pHdr)->uFlags;
        UINT_PTR nTool = pHdr->idFrom;
        if (uTipFlags & TTF_IDISHWND)
            nTool = static_cast<UINT_PTR>(GetDlgCtrlID(reinterpret_cast<HWND>(nTool)));
        int nId = static_cast<int>(nTool);
        HINSTANCE hStrModule = nullptr;
        int nStringId = 0;
        if (GetTootTip(nId, hStrModule, nStringId) && nStringId) {
            if (pHdr->code == TTN_GETDISPINFOW) {
                pInfoW->hinst = hStrModule;
                pInfoW->lpszText = MAKEINTRESOURCEW(nStringId);
            } else {
                NMTTDISPINFOA* pInfoA = reinterpret_cast<NMTTDISPINFOA*>(pHdr);
                pInfoA->hinst = hStrModule;
                pInfoA->lpszText = MAKEINTRESOURCEA(nStringId);
            }
            return 0;
        }
        wchar_t szTip[80] = L"";
        GetTootTip(nId, szTip, 80);
        szTip[79] = 0;
        if (pHdr->code == TTN_GETDISPINFOW) {
            wcscpy(pInfoW->szText, szTip);
            pInfoW->lpszText = pInfoW->szText;
        } else {
            NMTTDISPINFOA* pInfoA = reinterpret_cast<NMTTDISPINFOA*>(pHdr);
            if (!WideCharToMultiByte(CP_ACP, 0, szTip, -1, pInfoA->szText, 80, nullptr, nullptr))
                pInfoA->szText[0] = 0;
            pInfoA->szText[79] = 0;
            pInfoA->lpszText = pInfoA->szText;
        }
    }
    return 0;
}

INT_PTR CSDlg::OnDlgMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND hWndNow = hWnd;
    if (!hWndNow)
        return FALSE;
    ++nDlgDispatchDepth;
    LRESULT lResult = 0;
    int bHandled = 0;
    for (CSListNode* pNode = listDlgHooks.GetHead(); pNode; pNode = CSList::GetNext(pNode)) {
        WMHook* pHook = static_cast<WMHook*>(pNode->pItem);
        if (pHook && pHook->OnDlgMessage(this, uMsg, wParam, lParam, &lResult)) {
            bHandled = 1;
            break;
        }
    }
    if (--nDlgDispatchDepth == 0) {
        if (bRemoveDlgHooksPending)
            RemoveAllDlgHooks();
        else
            CompactDlgHooks();
    }
    if (!bHandled)
        return FALSE;
    if (IsDirectResultMsg(uMsg))
        return static_cast<INT_PTR>(lResult);
    SetWindowLongPtrW(hWndNow, DWLP_MSGRESULT, static_cast<LONG_PTR>(lResult));
    return TRUE;
}

int CSDlg::OnMyCompanyMsg(WPARAM, LPARAM, LRESULT*)
{
    return 0;
}

const wchar_t* CSDlg::FindHtmlPage()
{
    const wchar_t* pszPage = GetHtmlPage(0);
    if (pszPage)
        return pszPage;
    DlgHelpLookup lookup = {static_cast<DWORD>(nHelpContextId ? nHelpContextId : nResourceId), nullptr};
    HWND hTo = hOwner ? GetAncestor(hOwner, GA_ROOT) : hWnd;
    if (!hTo)
        hTo = hOwner;
    SendLocalPtrMsg(hTo, DLGMSG_HELP_PAGE, &lookup);
    return lookup.pszPage;
}

int CSDlg::OnHelp(HELPINFO*)
{
    const wchar_t* pszPage = FindHtmlPage();
    if (!pszPage)
        return 0;
    if (!CSHtmlHelp(hWnd, pszPage, 0, 0)) {
        OnHtmlHelpError(pszPage);
        return 0;
    }
    return 1;
}

int CSDlg::OnOK()
{
    if (!bDataStored && !UpdateData())
        return 0;
    CloseDialog(IDOK, 1);
    return 1;
}

int CSDlg::OnCancel()
{
    CloseDialog(IDCANCEL, 0);
    return 1;
}

int CSDlg::OnCommand(int nId, int nCode, HWND hCtrl)
{
    if (hCtrl) {
        if (CSCtrl* pCtrl = CSCtrl::FromHandle(hCtrl)) {
            LRESULT lResult = 0;
            if (pCtrl->OnCommand(static_cast<UINT>(nCode), &lResult))
                return static_cast<int>(lResult);
        }
    }
    if (nCode == 0) {
        OnButtonClicked(nId);
        if (nId == IDOK)
            return OnOK();
        if (nId == IDCANCEL)
            return OnCancel();
        if (nId == kHelpCommandId) {
            OnHelp(nullptr);
            return 1;
        }
    } else if (nCode == 1) {
        OnComboSelChanged(nId);
    }
    return 0;
}

int CSDlg::OnSysCommand(UINT, int, int)
{
    return 0;
}

void CSDlg::OnButtonClicked(int) {}

void CSDlg::OnComboSelChanged(int) {}

void CSDlg::OnDeleteItem(int, ULONG_PTR) {}

int CSDlg::OnCtlColor(UINT uMsg, HDC hdc, HWND hCtrl, HBRUSH* phBrush)
{
    if (hBkgBrush) {
        SetTextColor(hdc, crText);
        SetBkMode(hdc, TRANSPARENT);
        *phBrush = hBkgBrush;
        return 1;
    }
    if (uMsg == WM_CTLCOLOREDIT || uMsg == WM_CTLCOLORBTN || uMsg == WM_CTLCOLORSTATIC) {
        if (CSCtrl* pCtrl = CSCtrl::FromHandle(hCtrl))
            return pCtrl->OnCtlColor(uMsg, hdc, phBrush);
    }
    return 0;
}

int CSDlg::GetTootTip(int, wchar_t*, int)
{
    return 0;
}

int CSDlg::GetTootTip(int, HINSTANCE&, int&)
{
    return 0;
}

const wchar_t* CSDlg::GetHtmlPage(int)
{
    return nullptr;
}

void CSDlg::OnHtmlHelpError(const wchar_t*) {}

int CSDlg::CanClose(INT_PTR)
{
    return 1;
}

void CSDlg::DoClose(INT_PTR)
{
    bClosed = 1;
}

void CSDlg::OnResize(int, int) {}

void CSDlg::OnInitDone()
{
    EnableFullDrag(1);
    if (IsFlag(DLGF_TOPMOST_UNTIL_ACTIVE))
        SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CSDlg::OnInitRect(RECT&) {}

void CSDlg::OnWindowPosChanging(WINDOWPOS* pPos)
{
    if (!pPos || !hWnd || IsIconic(hWnd) || (pPos->flags & SWP_NOSIZE))
        return;
    if (IsFlag(DLGF_RESIZE_H | DLGF_RESIZE_V)) {
        if (nMinWidth <= 0 && nMinHeight <= 0)
            return;  // before the template size is known
        int cx = pPos->cx, cy = pPos->cy;
        LimitResizableSize(dwFlags, nMinWidth, nMinHeight, &cx, &cy);
        pPos->cx = cx;
        pPos->cy = cy;
        if (cx != nCurWidth || cy != nCurHeight) {
            RECT rc;
            GetClientRect(hWnd, &rc);
            RECT rcGrip = {rc.right - 12, rc.bottom - 12, rc.right, rc.bottom};
            InvalidateRect(hWnd, &rcGrip, TRUE);
        }
    } else if (IsFlag(DLGF_KEEP_WIDTH | DLGF_KEEP_HEIGHT) && pPos->cx && pPos->cy) {
        if (nMinWidth > 0 || nMinHeight > 0) {
            if (IsFlag(DLGF_KEEP_WIDTH))
                pPos->cx = nMinWidth;
            if (IsFlag(DLGF_KEEP_HEIGHT))
                pPos->cy = nMinHeight;
        } else {
            nMinWidth = nPrevWidth = pPos->cx;
            nMinHeight = nPrevHeight = pPos->cy;
        }
    }
}

void CSDlg::OnWindowPosChanged(WINDOWPOS* pPos)
{
    if (!pPos || !hWnd)
        return;
    if (IsFlag(DLGF_RESIZE_H | DLGF_RESIZE_V) && bInitialized && !IsIconic(hWnd) && !(pPos->flags & SWP_NOSIZE)) {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
        if (cx != nCurWidth || cy != nCurHeight) {
            nPrevWidth = nCurWidth;
            nPrevHeight = nCurHeight;
            nCurWidth = cx;
            nCurHeight = cy;
            Resize();
        }
    }
    if (bInitialized && !bClosed && pPlacement)
        StoreResizingInfo();
}

void CSDlg::OnMouseMove(UINT, int, int) {}

void CSDlg::EnsureDlgItemVisible(HWND) {}

void CSDlg::OnDelayedAction(UINT_PTR)
{
    StopDelayTimer();
    nDelayedAction = 0;
}

void CSDlg::PostInitDialog()
{
    if (!hWnd)
        return;
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        int nId = GetDlgCtrlID(hChild);
        if (nId == -1 || nId == 0xFFFF)
            continue;
        CSCtrl* pCtrl = CSCtrl::FromHandle(hChild);
        if (!pCtrl && !CSWnd::FromHandle(hChild))
            pCtrl = CSCtrl::AutoInitWnd(this, hChild);
        if (pCtrl)
            pCtrl->PostInitDialog();
    }
    if (!bDoNotActivate)
        SetForegroundWindow(hWnd);
}

void CSDlg::SetDlgColors(COLORREF crBackground, COLORREF crTextColor, COLORREF crThirdColor)
{
    if (hBkgBrush) {
        DeleteObject(hBkgBrush);
        hBkgBrush = nullptr;
    }
    crBkg = crBackground;
    crText = crTextColor;
    crThird = crThirdColor;
    if (crBkg != static_cast<COLORREF>(-1))
        hBkgBrush = CreateSolidBrush(crBkg);
    if (hWnd)
        InvalidateRect(hWnd, nullptr, TRUE);
}

void CSDlg::SetFlags(DWORD dwBits, int bOn)
{
    dwFlags = bOn ? (dwFlags | dwBits) : (dwFlags & ~dwBits);
}

void CSDlg::EnableResizing(DWORD dwBits, WINDOWPLACEMENT* pPlacementRecord)
{
    dwFlags |= dwBits;
    pPlacement = pPlacementRecord;
}

void CSDlg::DisableResizing()
{
    dwFlags &= ~static_cast<DWORD>(DLGF_RESIZE_H | DLGF_RESIZE_V);
    pPlacement = nullptr;
}

// Creation.

int CSDlg::PrepareCreate(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd)
{
    if (hWnd) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return 0;
    }
    // An object may be run again after its window is gone: the built-in handler returns.
    if (!listWndHooks.Find(&msgHandler))
        listWndHooks.AddTail(&msgHandler);
    if (!listDlgHooks.Find(&msgHandler))
        listDlgHooks.AddTail(&msgHandler);
    bInitialized = bClosed = bControlsUpdated = bClosing = 0;
    bDataStored = 0;
    nEndResult = -1;
    hOwner = hOwnerWnd;
    hModule = nId < 0 ? KVModule::Engine() : hModuleFrom ? hModuleFrom : KVModule::Engine();
    pDlgInit = this;
    idInit = nId < 0 ? -nId : nId;
    return 1;
}

INT_PTR CSDlg::Modal(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd)
{
    if (!PrepareCreate(nId, hModuleFrom, hOwnerWnd))
        return -1;
    bModeless = 0;
    INT_PTR nResult = DialogBoxParamW(hModule, MAKEINTRESOURCEW(idInit), hOwnerWnd, ModalProc, 0);
    DWORD dwError = GetLastError();
    if (pDlgInit == this)
        pDlgInit = nullptr;
    nModalResult = nResult;
    SetLastError(dwError);
    return nResult;
}

HWND CSDlg::CreateModelessCommon(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd, const DLGTEMPLATE* pTemplate)
{
    if (!PrepareCreate(nId, hModuleFrom, hOwnerWnd))
        return nullptr;
    bModeless = 1;
    HWND hNew = pTemplate ? CreateDialogIndirectParamW(hModule, pTemplate, hOwnerWnd, ModalProc, 0)
                          : CreateDialogParamW(hModule, MAKEINTRESOURCEW(idInit), hOwnerWnd, ModalProc, 0);
    DWORD dwError = GetLastError();
    if (pDlgInit == this)
        pDlgInit = nullptr;
    SetLastError(dwError);
    return hNew;
}

HWND CSDlg::Modeless(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd, int bShow)
{
    HWND hNew = CreateModelessCommon(nId, hModuleFrom, hOwnerWnd, nullptr);
    if (hNew && bShow) {
        ShowWindow(hNew, IsFlag(DLGF_STAY_HIDDEN) ? SW_HIDE : SW_SHOW);
        UpdateWindow(hNew);
    }
    return hNew;
}

HWND CSDlg::CreateIndirect(const DLGTEMPLATE* pTemplate, HWND hOwnerWnd)
{
    if (!pTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateModelessCommon(0, nullptr, hOwnerWnd, pTemplate);
}

INT_PTR CSDlg::ModelessWithLoop(int bDisableOwner, int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd, HWND* phWndOut)
{
    bOwnLoop = 1;
    HWND hDlg = Modeless(nId, hModuleFrom, hOwnerWnd, 1);
    if (phWndOut)
        *phWndOut = hDlg;
    if (!hDlg) {
        bOwnLoop = 0;
        return -1;
    }
    HWND hDisabled = nullptr;
    if (bDisableOwner && hOwnerWnd) {
        HWND hAncestor = nullptr;
        for (HWND h = hOwnerWnd; h; h = ::GetParent(h)) {
            if (GetWindowLongPtrW(h, GWL_STYLE) & WS_POPUP) {
                hAncestor = h;
                break;
            }
        }
        if (!hAncestor)
            hAncestor = GetAncestor(hOwnerWnd, GA_ROOT);
        if (hAncestor && IsWindowEnabled(hAncestor)) {
            EnableWindow(hAncestor, FALSE);
            hDisabled = hAncestor;
        }
    }
    MSG msg;
    while (IsWindow(hDlg) || hWnd == hDlg) {
        BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == -1)
            break;
        if (bGot == 0) {
            // The outer loop must see the quit request as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!msg.hwnd && msg.message == WM_DLG_LOOP_END) {
            if (!IsWindow(hDlg))
                break;
            continue;
        }
        if (hWnd == hDlg && PreTranslateMessage(&msg))
            continue;
        if (IsWindow(hDlg) && IsDialogMessageW(hDlg, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (hDisabled) {
        EnableWindow(hDisabled, TRUE);
        SetForegroundWindow(hDisabled);
    }
    bOwnLoop = 0;
    return nEndResult;
}

CSDlg* CSDlg::FromDlgHandle(HWND hDlg)
{
    if (!hDlg)
        return nullptr;
    CSDlg* pDlg = static_cast<CSDlg*>(GetPropW(hDlg, pszDlgPropName));
    return pDlg && pDlg->hWnd == hDlg ? pDlg : nullptr;
}

CSDlg* CSDlg::SubclassDlg(HWND hDlg)
{
    CSDlg* pDlg = pDlgInit;
    if (!pDlg || pDlg->hWnd)
        return nullptr;
    pDlgInit = nullptr;
    pDlg->nResourceId = idInit;
    SetPropW(hDlg, pszDlgPropName, pDlg);
    if (!pDlg->Subclass(hDlg)) {
        RemovePropW(hDlg, pszDlgPropName);
        return nullptr;
    }
    return pDlg;
}

INT_PTR CALLBACK CSDlg::ModalProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CSDlg* pDlg = FromDlgHandle(hDlg);
    if (!pDlg) {
        // Only the first messages of a dialog being created find a waiting object.
        if (uMsg == WM_NCDESTROY || uMsg == WM_DESTROY)
            return FALSE;
        pDlg = SubclassDlg(hDlg);
        if (!pDlg)
            return FALSE;
    }
    return pDlg->OnDlgMessage(uMsg, wParam, lParam);
}

// Closing.

int CSDlg::CloseDialog(INT_PTR nResult, int bStore)
{
    bClosing = 1;
    if (CanClose(nResult)) {
        nEndResult = nResult;
        if (bStore == -1)
            bStore = nResult != IDCANCEL;
        if (bStore && hWnd) {
            for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
                CSCtrl* pCtrl = CSCtrl::FromHandle(hChild);
                if (pCtrl && pCtrl->pDlg == this)
                    pCtrl->OnOK();
            }
        }
        DoClose(nResult);
        StoreResizingInfo();
        EndDialog(nResult);
    }
    bClosing = 0;
    return 1;
}

int CSDlg::EndDialog(INT_PTR nResult)
{
    if (!hWnd)
        return 0;
    if (bModeless)
        return IsWindow(hWnd) && DestroyWindow(hWnd) ? 1 : 0;
    return ::EndDialog(hWnd, nResult) ? 1 : 0;
}

// Dialog hooks.

void CSDlg::AddDlgHook(WMHook* pHook)
{
    if (pHook)
        listDlgHooks.AddHead(pHook);
}

void CSDlg::RemoveDlgHook(WMHook* pHook)
{
    for (CSListNode* p = listDlgHooks.GetHead(); p; p = CSList::GetNext(p)) {
        if (p->pItem == pHook) {
            p->pItem = nullptr;
            break;
        }
    }
    if (nDlgDispatchDepth == 0)
        CompactDlgHooks();
}

void CSDlg::RemoveAllDlgHooks()
{
    if (nDlgDispatchDepth > 0) {
        bRemoveDlgHooksPending = 1;
        return;
    }
    bRemoveDlgHooksPending = 0;
    listDlgHooks.RemoveAll();
}

void CSDlg::CompactDlgHooks()
{
    while (listDlgHooks.Remove(nullptr)) {
    }
}

int CSDlg::GetDlgHookCount() const
{
    int n = 0;
    for (CSListNode* p = listDlgHooks.GetHead(); p; p = CSList::GetNext(p))
        n += p->pItem != nullptr;
    return n;
}

LRESULT CSDlg::DoDlgMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, WMHook* pAfter)
{
    if (!hWnd)
        return 0;
    ++nDlgDispatchDepth;
    CSListNode* pNode = listDlgHooks.GetHead();
    if (pAfter) {
        CSListNode* pFound = listDlgHooks.Find(pAfter);
        pNode = pFound ? CSList::GetNext(pFound) : nullptr;
    }
    LRESULT lResult = 0;
    for (; pNode; pNode = CSList::GetNext(pNode)) {
        WMHook* pHook = static_cast<WMHook*>(pNode->pItem);
        if (pHook && pHook->OnDlgMessage(this, uMsg, wParam, lParam, &lResult))
            break;
    }
    if (--nDlgDispatchDepth == 0) {
        if (bRemoveDlgHooksPending)
            RemoveAllDlgHooks();
        else
            CompactDlgHooks();
    }
    return lResult;
}

// Item access.

HWND CSDlg::GetDlgItem(int nId) const
{
    return hWnd ? ::GetDlgItem(hWnd, nId) : nullptr;
}

int CSDlg::GetDlgItemID(HWND hItem) const
{
    int nId = GetDlgCtrlID(hItem);
    return nId == 0xFFFF ? -1 : nId;
}

CSCtrl* CSDlg::GetDlgCtrl(int nId) const
{
    return CSCtrl::FromHandle(GetDlgItem(nId));
}

CSCtrl* CSDlg::GetDlgCtrl(HWND hItem) const
{
    return CSCtrl::FromHandle(hItem);
}

LRESULT CSDlg::SendDlgItemMsg(int nId, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(GetDlgItem(nId), uMsg, wParam, lParam);
}

int CSDlg::EnableDlgItem(int nId, int bEnable)
{
    return EnableWindow(GetDlgItem(nId), bEnable ? TRUE : FALSE);
}

int CSDlg::ShowDlgItem(int nId, int bShow)
{
    return ShowWindow(GetDlgItem(nId), bShow ? SW_SHOW : SW_HIDE);
}

int CSDlg::HideDlgItem(int nId)
{
    return TurnDlgItem(nId, 0);
}

int CSDlg::TurnDlgItem(int nId, int bOn)
{
    HWND hItem = GetDlgItem(nId);
    if (!hItem)
        return 0;
    EnableWindow(hItem, bOn ? TRUE : FALSE);
    ShowWindow(hItem, bOn ? SW_SHOW : SW_HIDE);
    return 1;
}

int CSDlg::IsDlgItemEnabled(int nId) const
{
    return IsWindowEnabled(GetDlgItem(nId)) ? 1 : 0;
}

int CSDlg::IsDlgItemVisible(int nId) const
{
    return IsWindowVisible(GetDlgItem(nId)) ? 1 : 0;
}

int CSDlg::IsDlgButtonChecked(int nId) const
{
    return static_cast<int>(SendMessageW(GetDlgItem(nId), BM_GETCHECK, 0, 0));
}

int CSDlg::CheckDlgButton(int nId, UINT uCheck)
{
    HWND hItem = GetDlgItem(nId);
    SendMessageW(hItem, BM_SETCHECK, uCheck, 0);
    return hItem != nullptr;
}

int CSDlg::CheckRadioButton(int nFirst, int nLast, int nCheck)
{
    return hWnd && ::CheckRadioButton(hWnd, nFirst, nLast, nCheck) ? 1 : 0;
}

int CSDlg::GetCheckedRadioButton(int nFirst, int nLast) const
{
    for (int nId = nFirst; nId <= nLast; ++nId) {
        if (IsDlgButtonChecked(nId) == BST_CHECKED)
            return nId;
    }
    return 0;
}

UINT CSDlg::GetDlgItemInt(int nId, BOOL* pbOk, int bSigned) const
{
    if (!hWnd) {
        if (pbOk)
            *pbOk = FALSE;
        return 0;
    }
    return ::GetDlgItemInt(hWnd, nId, pbOk, bSigned ? TRUE : FALSE);
}

int CSDlg::SetDlgItemInt(int nId, UINT uValue, int bSigned)
{
    return hWnd && ::SetDlgItemInt(hWnd, nId, uValue, bSigned ? TRUE : FALSE) ? 1 : 0;
}

int CSDlg::GetDlgItemTextLength(int nId) const
{
    return GetWindowTextLengthW(GetDlgItem(nId));
}

int CSDlg::GetDlgItemTextW(int nId, wchar_t* pszBuf, int nBuf) const
{
    if (!pszBuf || nBuf <= 0)
        return 0;
    pszBuf[0] = 0;
    HWND hItem = GetDlgItem(nId);
    return hItem ? GetWindowTextW(hItem, pszBuf, nBuf) : 0;
}

int CSDlg::SetDlgItemTextW(int nId, const wchar_t* pszText)
{
    wchar_t szText[kFmtChars];
    HWND hItem = GetDlgItem(nId);
    return hItem && SetWindowTextW(hItem, ResolveText(pszText, szText, kFmtChars)) ? 1 : 0;
}

int CSDlg::SetDlgItemTextW(int nId, int nStringId, HINSTANCE hStrModule)
{
    wchar_t szText[512] = L"";
    if (hStrModule && nStringId)
        LoadStringW(hStrModule, static_cast<UINT>(nStringId < 0 ? -nStringId : nStringId), szText, 512);
    else if (nStringId)
        LoadStringById(nStringId, szText, 512);
    HWND hItem = GetDlgItem(nId);
    return hItem && SetWindowTextW(hItem, szText) ? 1 : 0;
}

int CSDlg::SetDlgItemTextFmt(int nId, const wchar_t* pszFmtOrId, ...)
{
    wchar_t szText[kFmtChars];
    va_list args;
    va_start(args, pszFmtOrId);
    FormatTextV(szText, kFmtChars, pszFmtOrId, args);
    va_end(args);
    HWND hItem = GetDlgItem(nId);
    return hItem && SetWindowTextW(hItem, szText) ? 1 : 0;
}

int CSDlg::SetDlgItemTextFmt(int nId, int nStringId, ...)
{
    wchar_t szText[kFmtChars];
    va_list args;
    va_start(args, nStringId);
    FormatTextV(szText, kFmtChars, StringIdArg(nStringId), args);
    va_end(args);
    HWND hItem = GetDlgItem(nId);
    return hItem && SetWindowTextW(hItem, szText) ? 1 : 0;
}

int CSDlg::SetDlgItemTextFmt(int nId, HINSTANCE hStrModule, int nStringId, ...)
{
    wchar_t szFmt[kFmtChars] = L"";
    if (hStrModule && nStringId)
        LoadStringW(hStrModule, static_cast<UINT>(nStringId < 0 ? -nStringId : nStringId), szFmt, kFmtChars);
    wchar_t szText[kFmtChars] = L"";
    if (szFmt[0]) {
        va_list args;
        va_start(args, nStringId);
        _vsnwprintf(szText, kFmtChars, szFmt, args);
        va_end(args);
        szText[kFmtChars - 1] = 0;
    }
    HWND hItem = GetDlgItem(nId);
    return hItem && SetWindowTextW(hItem, szText) ? 1 : 0;
}

int CSDlg::SetDlgItemTextFmtCtrl(int nId, ...)
{
    CSCtrl* pCtrl = GetDlgCtrl(nId);
    if (!pCtrl)
        return 0;
    const wchar_t* pszFmt = pCtrl->GetOriginalText();
    wchar_t szText[kFmtChars] = L"";
    if (pszFmt && *pszFmt) {
        va_list args;
        va_start(args, nId);
        _vsnwprintf(szText, kFmtChars, pszFmt, args);
        va_end(args);
        szText[kFmtChars - 1] = 0;
    }
    return pCtrl->hWnd && SetWindowTextW(pCtrl->hWnd, szText) ? 1 : 0;
}

int CSDlg::SetDlgItemFocus(int nId)
{
    HWND hItem = GetDlgItem(nId);
    if (!hItem)
        return 0;
    SendMessageW(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hItem), TRUE);
    return 1;
}

int CSDlg::SetDlgDefaulButton(int nId)
{
    return hWnd ? static_cast<int>(SendMessageW(hWnd, DM_SETDEFID, static_cast<WPARAM>(nId), 0)) : 0;
}

int CSDlg::SimulateButton(int nId)
{
    return hWnd && PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(nId)))
               ? 1
               : 0;
}

HWND CSDlg::GetNextDlgTabItem(HWND hFrom) const
{
    return hWnd ? ::GetNextDlgTabItem(hWnd, hFrom, FALSE) : nullptr;
}

HWND CSDlg::GetPrevDlgTabItem(HWND hFrom) const
{
    return hWnd ? ::GetNextDlgTabItem(hWnd, hFrom, TRUE) : nullptr;
}

void CSDlg::NextDlgCtrl()
{
    if (hWnd)
        SendMessageW(hWnd, WM_NEXTDLGCTL, 0, FALSE);
}

void CSDlg::PrevDlgCtrl()
{
    if (hWnd)
        SendMessageW(hWnd, WM_NEXTDLGCTL, 1, FALSE);
}

LRESULT CSDlg::SetSpinRange(int nId, int nLow, int nHigh)
{
    return SendDlgItemMsg(nId, UDM_SETRANGE32, static_cast<WPARAM>(nLow), static_cast<LPARAM>(nHigh));
}

// Window.

void CSDlg::AlignDlg()
{
    if (!hWnd)
        return;
    HWND hRef = hOwner && !IsIconic(hOwner) ? hOwner : nullptr;
    switch (nAlignMode) {
    case 1:
        CenterWindow(hRef);
        break;
    case 2:
        CascadeWindow(hRef);
        break;
    case 3: {
        POINT pt;
        RECT rcWnd, rcMonitor;
        MONITORINFO mi = {sizeof(mi)};
        if (GetCursorPos(&pt) && GetWindowRect(hWnd, &rcWnd) &&
            GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) {
            rcMonitor = mi.rcMonitor;
            POINT ptZero = {pt.x, pt.y};
            MoveWindowTo(hWnd, KeepRectInside(CascadeRectFrom(rcWnd, ptZero, 0, 0), rcMonitor));
        } else {
            CenterWindow(hRef);
        }
        break;
    }
    default:
        break;
    }
}

void CSDlg::CenterWindow(HWND hRef)
{
    RECT rcWnd, rcRef, rcMonitor, rcWork;
    if (!hWnd || !GetWindowRect(hWnd, &rcWnd))
        return;
    HWND hMonitorOf = hRef ? hRef : hWnd;
    if (!MonitorRects(hMonitorOf, &rcMonitor, &rcWork))
        return;
    if (!hRef || !GetWindowRect(hRef, &rcRef) || rcRef.right - rcRef.left <= 1 || rcRef.bottom - rcRef.top <= 1)
        rcRef = rcWork;
    MoveWindowTo(hWnd, KeepRectInside(CenterRectOver(rcWnd, rcRef), rcMonitor));
}

void CSDlg::CascadeWindow(HWND hRef)
{
    RECT rcWnd, rcRef, rcMonitor, rcWork;
    if (!hWnd || !GetWindowRect(hWnd, &rcWnd))
        return;
    if (!hRef)
        hRef = GetDesktopWindow();
    if (!MonitorRects(hRef, &rcMonitor, &rcWork))
        return;
    POINT pt = {rcWork.left, rcWork.top};
    if (hRef != GetDesktopWindow() && GetWindowRect(hRef, &rcRef)) {
        pt.x = rcRef.left;
        pt.y = rcRef.top;
    }
    RECT rcNew = CascadeRectFrom(rcWnd, pt, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYCAPTION));
    MoveWindowTo(hWnd, KeepRectInside(rcNew, rcMonitor));
}

void CSDlg::EnableFullDrag(int bOn)
{
    if (bOn) {
        if (!pFullDrag)
            pFullDrag = new FullWndDragger;
        if (!listWndHooks.Find(pFullDrag))
            AddWndHook(pFullDrag);
    } else if (pFullDrag) {
        RemoveWndHook(pFullDrag);
        delete pFullDrag;
        pFullDrag = nullptr;
    }
}

void CSDlg::Resize()
{
    OnResize(nCurWidth - nPrevWidth, nCurHeight - nPrevHeight);
}

SIZE CSDlg::GetResizeData() const
{
    SIZE size = {nCurWidth - nMinWidth, nCurHeight - nMinHeight};
    return size;
}

void CSDlg::StoreResizingInfo()
{
    if (!pPlacement || !hWnd || !IsWindow(hWnd))
        return;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    if (GetWindowPlacement(hWnd, &wp))
        *pPlacement = wp;
}

void CSDlg::StopDelayTimer()
{
    if (hTimerWnd && uTimerId && IsWindow(hTimerWnd))
        KillTimer(hTimerWnd, uTimerId);
    hTimerWnd = nullptr;
}

void CSDlg::DelayAction(UINT_PTR nAction, UINT uMilliseconds)
{
    if (uMilliseconds == 0) {
        StopDelayTimer();
        nDelayedAction = 0;
        return;
    }
    if (!hWnd)
        return;
    if (!uTimerId)
        uTimerId = 1;
    nDelayedAction = nAction;
    hTimerWnd = hWnd;
    SetTimer(hWnd, uTimerId, uMilliseconds, nullptr);
}

void CSDlg::DrawResizingItem(HDC hdc, int x, int y)
{
    const COLORREF crDot = 0xA3B4B8;
    const COLORREF crWhite = RGB(255, 255, 255);
    SetPixelV(hdc, x, y, crDot);
    SetPixelV(hdc, x + 1, y, crDot);
    SetPixelV(hdc, x, y + 1, crDot);
    SetPixelV(hdc, x + 1, y + 1, crDot);
    SetPixelV(hdc, x + 2, y + 1, crWhite);
    SetPixelV(hdc, x + 1, y + 2, crWhite);
    SetPixelV(hdc, x + 2, y + 2, crWhite);
}

void CSDlg::DrawResizingCorner(HDC hdc)
{
    RECT rc;
    if (!hdc || !hWnd || !GetClientRect(hWnd, &rc))
        return;
    DrawResizingItem(hdc, rc.right - 4, rc.bottom - 4);
    DrawResizingItem(hdc, rc.right - 8, rc.bottom - 4);
    DrawResizingItem(hdc, rc.right - 4, rc.bottom - 8);
    RECT rcSquare = {rc.right - 8, rc.bottom - 8, rc.right, rc.bottom};
    ValidateRect(hWnd, &rcSquare);
}

void CSDlg::SetResizingCursor()
{
    SetCursor(LoadCursorW(nullptr, ResizingCursorFor(dwFlags)));
}

int CSDlg::IsPtInResizingCorner(int x, int y, const RECT& rcClient) const
{
    return IsPointInResizingCorner(x, y, rcClient);
}

int CSDlg::EraseCtrlBkg(HDC hdc, int nId)
{
    return EraseCtrlBkg(hdc, GetDlgItem(nId));
}

int CSDlg::EraseCtrlBkg(HDC hdc, HWND hCtrl)
{
    RECT rc;
    if (!hdc || !hCtrl || !hWnd || !GetWindowRect(hCtrl, &rc))
        return 0;
    MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rc), 2);
    FillRect(hdc, &rc, hBkgBrush ? hBkgBrush : GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

int CSDlg::ValidateDlgItem(int nId)
{
    HWND hItem = GetDlgItem(nId);
    RECT rc;
    if (!hItem || !GetWindowRect(hItem, &rc))
        return 0;
    MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return ValidateRect(hWnd, &rc) ? 1 : 0;
}

// Probes and pointer codes.

LRESULT CSDlg::ActivateActiveDlg()
{
    if (!hwndActiveDlg)
        return 0;
    DWORD_PTR dwResult = 0;
    if (!SendMessageTimeoutW(hwndActiveDlg, GetMyCompanyMsg(), DLGMSG_ACTIVATE, 0, SMTO_ABORTIFHUNG, 1000, &dwResult))
        return 0;
    return static_cast<LRESULT>(dwResult);
}

HWND CSDlg::FindInstanceDlg(WORD nInstance, UINT uTimeoutMs)
{
    if (!nInstance)
        return nullptr;
    const wchar_t* pszDialogClass = MAKEINTATOM(0x8002);
    for (HWND h = FindWindowExW(nullptr, nullptr, pszDialogClass, nullptr); h;
         h = FindWindowExW(nullptr, h, pszDialogClass, nullptr)) {
        DWORD_PTR dwResult = 0;
        if (SendMessageTimeoutW(h, GetMyCompanyMsg(), DLGMSG_INSTANCE, nInstance, SMTO_ABORTIFHUNG, uTimeoutMs,
                                &dwResult) &&
            dwResult == 1)
            return h;
    }
    return nullptr;
}

LRESULT CSDlg::SendLocalPtrMsg(HWND hWndTo, WPARAM wCode, void* pData)
{
    if (!hWndTo || GetWindowThreadProcessId(hWndTo, nullptr) != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    void* pSaved = pLocalPtrInFlight;
    pLocalPtrInFlight = pData;
    LRESULT lResult = SendMessageW(hWndTo, GetMyCompanyMsg(), wCode, reinterpret_cast<LPARAM>(pData));
    pLocalPtrInFlight = pSaved;
    return lResult;
}

int CSDlg::IsLocalPtrMsg(LPARAM lParam)
{
    if (!lParam || reinterpret_cast<void*>(lParam) != pLocalPtrInFlight)
        return 0;
    return InSendMessageEx(nullptr) == ISMEX_NOSEND;
}
