// DlgMsgEx: icon, message, button sets, the check box, keys and topmost display.
#include "toolkit/DlgMsgEx.h"
#include "foundation/ProductInfo.h"
#include "foundation/WinVersion.h"
#include "toolkit/CSDlgGeometry.h"
#include "toolkit/CtrlLayout.h"
#include "toolkit/Msg.h"
#include "toolkit/MsgExRes.h"
#include "toolkit/MsgExState.h"
#include <dbt.h>

namespace {

const int kButtons[] = {IDC_MSGEX_FIRST, IDC_MSGEX_SECOND, IDC_MSGEX_CANCEL};
const WPARAM kLinkCode = 150;  // product message: a link of a message box was clicked
const UINT_PTR kLiveTimerId = IDC_MSGEX_LIVE;
const UINT kTakeFocusMsg = WM_APP + 0x2A;  // posted to itself once the box is shown
const int kLiveChars = 128;

} // namespace

DlgMsgEx::DlgMsgEx(UINT uMsgFlags, const wchar_t* pszMessage, int* pnCheckState, const MsgExLive* pLiveBox)
    : uFlags(uMsgFlags), pszText(pszMessage ? pszMessage : L""), pnCheck(pnCheckState), pLive(pLiveBox)
{
    if (pnCheck && *pnCheck)
        SetFlags(DLGF_STAY_HIDDEN, 1);
}

DlgMsgEx::~DlgMsgEx() = default;

int DlgMsgEx::IconIdFor(UINT uFlags)
{
    switch (uFlags & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_MSGEX_ERROR;
    case MB_ICONQUESTION:
        return IDI_MSGEX_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_MSGEX_WARNING;
    default:
        return IDI_MSGEX_INFO;
    }
}

int DlgMsgEx::CancelResultFor(int nSet)
{
    return nSet == MB_YESNO ? IDNO : IDCANCEL;
}

int DlgMsgEx::FirstButtonCommand(int nSet)
{
    switch (nSet) {
    case MB_OK:
    case MB_OKCANCEL:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
        return IDRETRY;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    default:
        return 0;
    }
}

int DlgMsgEx::SecondButtonCommand(int nSet, UINT uFlags)
{
    switch (nSet) {
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
    case MB_CANCELTRYCONTINUE:
        return IDCONTINUE;
    case MB_RETRYCANCEL:
        return (uFlags & MSGEX_CONTINUE) ? IDCONTINUE : 0;
    default:
        return 0;
    }
}

int DlgMsgEx::DefaultButtonIndex(UINT uFlags)
{
    switch (uFlags & MB_DEFMASK) {
    case MB_DEFBUTTON3:
        return 2;
    case MB_DEFBUTTON2:
        return 1;
    default:
        return 0;
    }
}

// The button of the set that MB_DEFBUTTON2/3 choose, counted among the shown ones, so that a
// set with fewer buttons gets its last one (never a hidden button nothing would press).
int DlgMsgEx::GetDefaultButton() const
{
    int nShown[3], nCount = 0;
    // The dialog itself may not be visible yet: the buttons' own style tells.
    for (int nId : kButtons) {
        HWND hButton = GetDlgItem(nId);
        if (hButton && (GetWindowLongW(hButton, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(hButton))
            nShown[nCount++] = nId;
    }
    if (!nCount)
        return IDC_MSGEX_FIRST;
    int nIndex = DefaultButtonIndex(uFlags);
    return nShown[nIndex < nCount ? nIndex : nCount - 1];
}

int DlgMsgEx::PreTranslateMessage(MSG* pMsg)
{
    if (!hWnd || !pMsg || (pMsg->hwnd != hWnd && !IsChild(hWnd, pMsg->hwnd)))
        return 0;
    HACCEL hAccel = MsgExState::GetAccelerators();
    return hAccel && TranslateAcceleratorW(hWnd, hAccel, pMsg);
}

LRESULT DlgMsgEx::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DEVICECHANGE && wParam == DBT_DEVICEARRIVAL && (uFlags & MSGEX_RETRY_ON_DEVICE)) {
        int nSet = GetButtonSet();
        if (nSet == MB_ABORTRETRYIGNORE || nSet == MB_RETRYCANCEL || nSet == MB_CANCELTRYCONTINUE)
            SimulateButton(IDC_MSGEX_FIRST);
    } else if (uMsg == WM_TIMER && wParam == kLiveTimerId) {
        UpdateLiveLine();
        return 0;
    } else if (uMsg == WM_SHOWWINDOW && wParam && (uFlags & MB_SETFOREGROUND)) {
        PostMessageW(hWnd, kTakeFocusMsg, 0, 0);
    } else if (uMsg == kTakeFocusMsg) {
        TakeFocus();
        return 0;
    }
    return CSDlg::OnWndMessage(uMsg, wParam, lParam);
}

int DlgMsgEx::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    if (uFlags & MSGEX_TOPMOST_ONCE)
        SetFlags(DLGF_TOPMOST_UNTIL_ACTIVE, 1);
    int nResult = CSDlg::OnInitDialog(wParam, lParam);
    RECT rcBox;
    if (pLive && pLive->prcCentre && GetWindowRect(hWnd, &rcBox)) {
        RECT rc = KeepRectInside(CenterRectOver(rcBox, *pLive->prcCentre), *pLive->prcCentre);
        SetWindowPos(hWnd, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The focus is set here: the dialog manager must not put it back on the first button.
    return bFocusMoved ? 0 : nResult;
}

void DlgMsgEx::OnInitDone()
{
    CSDlg::OnInitDone();
    SetText(kProductCaption);

    if (uFlags & MSGEX_HTML) {
        htmlText.Init(this, IDC_MSGEX_TEXT);
        htmlText.SetTransparent(1);
        htmlText.SetHTMLText(pszText);
    } else {
        SetDlgItemTextW(IDC_MSGEX_TEXT, pszText);
    }
    FitText();
    if (pLive && pLive->pfnLine)
        UpdateLiveLine();
    else
        DropLiveLine();

    if (pnCheck)
        CheckDlgButton(IDC_MSGEX_CHECK, *pnCheck ? BST_CHECKED : BST_UNCHECKED);
    else
        DropCheckBox();

    if (uFlags & (MB_TOPMOST | MSGEX_TOPMOST_ONCE))
        SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetForegroundWindow(hWnd);

    LayOutButtons();

    btnIcon.Init(this, IDC_MSGEX_ICON, nullptr, 0);
    btnIcon.SetIcon(KVModule::Engine(), IconIdFor(uFlags), MsgExIconSize());
    if ((uFlags & MSGEX_SHIELD) && WinVista())
        SendDlgItemMessageW(hWnd, IDC_MSGEX_FIRST, BCM_SETSHIELD, 0, TRUE);

    const int nDefault = GetDefaultButton();
    if (pnCheck && *pnCheck) {
        SimulateButton(nDefault);
    } else if (nDefault != IDC_MSGEX_FIRST) {
        HWND hDefault = GetDlgItem(nDefault);
        SendMessageW(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hDefault), TRUE);
        SendMessageW(hWnd, DM_SETDEFID, static_cast<WPARAM>(nDefault), 0);
        bFocusMoved = 1;
    }
}

void DlgMsgEx::FitText()
{
    RECT rcBefore;
    GetWindowRect(hWnd, &rcBefore);
    const int nCallsBefore = nResizeCalls;
    AdjustHeight(IDC_MSGEX_TEXT);
    RECT rcAfter;
    GetWindowRect(hWnd, &rcAfter);
    const int dx = (rcAfter.right - rcAfter.left) - (rcBefore.right - rcBefore.left);
    const int dy = (rcAfter.bottom - rcAfter.top) - (rcBefore.bottom - rcBefore.top);
    if (nResizeCalls == nCallsBefore && (dx || dy))
        OnResize(dx, dy);
}

void DlgMsgEx::GrowBy(int dx, int dy)
{
    const int nCallsBefore = nResizeCalls;
    ResizeWnd(hWnd, dx, dy);
    if (nResizeCalls == nCallsBefore)
        OnResize(dx, dy);
}

// The live line's band goes the way of the check box's: everything below moves up.
void DlgMsgEx::DropLiveLine()
{
    HideDlgItem(IDC_MSGEX_LIVE);
    RECT rcLive, rcCheck;
    if (!GetDlgItemRect(IDC_MSGEX_LIVE, &rcLive) || !GetDlgItemRect(IDC_MSGEX_CHECK, &rcCheck))
        return;
    const int nBand = rcCheck.top - rcLive.top;
    if (nBand > 0)
        GrowBy(0, -nBand);
}

void DlgMsgEx::UpdateLiveLine()
{
    if (!hWnd || !pLive || !pLive->pfnLine)
        return;
    wchar_t szLine[kLiveChars] = {};
    const UINT uNext = pLive->pfnLine(pLive->pData, szLine, kLiveChars);
    szLine[kLiveChars - 1] = 0;
    wchar_t szShown[kLiveChars] = {};
    GetDlgItemTextW(IDC_MSGEX_LIVE, szShown, kLiveChars);
    if (wcscmp(szShown, szLine) != 0)
        SetDlgItemTextW(IDC_MSGEX_LIVE, szLine);
    if (uNext)
        SetTimer(hWnd, kLiveTimerId, uNext, nullptr);
    else
        KillTimer(hWnd, kLiveTimerId);
}

// Also when another program has the foreground: this thread joins the input of the
// foreground window's thread for the time of the call, which lets it take the foreground.
void DlgMsgEx::TakeFocus()
{
    if (!hWnd || !IsWindowVisible(hWnd))
        return;
    const DWORD dwOwn = GetCurrentThreadId();
    HWND hFore = GetForegroundWindow();
    const DWORD dwFore = hFore ? GetWindowThreadProcessId(hFore, nullptr) : 0;
    const BOOL bAttached = dwFore && dwFore != dwOwn && AttachThreadInput(dwOwn, dwFore, TRUE);
    SetForegroundWindow(hWnd);
    BringWindowToTop(hWnd);
    SetActiveWindow(hWnd);
    if (bAttached)
        AttachThreadInput(dwOwn, dwFore, FALSE);
    HWND hDefault = GetDlgItem(GetDefaultButton());
    if (hDefault)
        SendMessageW(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hDefault), TRUE);
}

void DlgMsgEx::DropCheckBox()
{
    HWND hCheck = GetDlgItem(IDC_MSGEX_CHECK);
    if (!hCheck)
        return;
    HideDlgItem(IDC_MSGEX_CHECK);
    RECT rcLine, rcCheck;
    if (!GetDlgItemRect(IDC_MSGEX_LINE, &rcLine) || !GetDlgItemRect(IDC_MSGEX_CHECK, &rcCheck))
        return;
    const int nBand = rcLine.top - rcCheck.top;
    // The live line lies above the check box: it stays where it is.
    bLiveStays = 1;
    if (nBand > 0)
        GrowBy(0, -nBand);
    bLiveStays = 0;
}

void DlgMsgEx::OnResize(int dx, int dy)
{
    ++nResizeCalls;
    if (!hWnd || (!dx && !dy))
        return;
    if (dx > 0 || dy > 0)
        ResizeCtrl(IDC_MSGEX_TEXT, dx, dy);
    if (dx > 0)
        ResizeCtrl(IDC_MSGEX_LIVE, dx, 0);
    if (!bLiveStays)
        MoveCtrl(IDC_MSGEX_LIVE, 0, dy);
    ResizeCtrl(IDC_MSGEX_FRAME, dx, dy);
    MoveCtrl(IDC_MSGEX_CHECK, 0, dy);
    MoveCtrl(IDC_MSGEX_LINE, 0, dy);
    for (int nId : kButtons)
        MoveCtrl(nId, 0, dy);
    InvalidateRect(hWnd, nullptr, TRUE);
}

void DlgMsgEx::LayOutButtons()
{
    const wchar_t* pszCancel = (uFlags & MSGEX_CONTINUE) ? L"&Continue" : L"&Cancel";
    auto hide = [this](int nId) { HideDlgItem(nId); };
    switch (GetButtonSet()) {
    case MB_OK:
    default:
        SetDlgItemTextW(IDC_MSGEX_FIRST, L"OK");
        hide(IDC_MSGEX_SECOND);
        hide(IDC_MSGEX_CANCEL);
        AlignDlgItems(IDC_MSGEX_FIRST, IDC_MSGEX_FIRST, 1);
        break;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
        SetDlgItemTextW(IDC_MSGEX_FIRST, GetButtonSet() == MB_OKCANCEL ? L"OK" : L"&Retry");
        hide(IDC_MSGEX_SECOND);
        MoveCtrlToSlot(IDC_MSGEX_CANCEL, IDC_MSGEX_SECOND);
        SetDlgItemTextW(IDC_MSGEX_CANCEL, pszCancel);
        AlignDlgItems(IDC_MSGEX_FIRST, IDC_MSGEX_CANCEL, 1);
        break;
    case MB_ABORTRETRYIGNORE:
    case MB_CANCELTRYCONTINUE:
        SetDlgItemTextW(IDC_MSGEX_FIRST, L"&Retry");
        SetDlgItemTextW(IDC_MSGEX_SECOND, L"&Continue");
        SetDlgItemTextW(IDC_MSGEX_CANCEL, L"&Cancel");
        break;
    case MB_YESNOCANCEL:
        SetDlgItemTextW(IDC_MSGEX_FIRST, L"&Yes");
        SetDlgItemTextW(IDC_MSGEX_SECOND, L"&No");
        SetDlgItemTextW(IDC_MSGEX_CANCEL, L"&Cancel");
        break;
    case MB_YESNO:
        SetDlgItemTextW(IDC_MSGEX_FIRST, L"&Yes");
        SetDlgItemTextW(IDC_MSGEX_SECOND, L"&No");
        hide(IDC_MSGEX_CANCEL);
        AlignDlgItems(IDC_MSGEX_FIRST, IDC_MSGEX_SECOND, 1);
        break;
    }
}

int DlgMsgEx::OnCommand(int nId, int nCode, HWND hCtrl)
{
    if (nCode != 0 && nCode != 1)
        return CSDlg::OnCommand(nId, nCode, hCtrl);
    const int nSet = GetButtonSet();
    switch (nId) {
    case IDOK:
    case IDRETRY:
    case IDYES:
    case IDNO:
    case IDCONTINUE:
        CloseDialog(nId, 0);
        return 1;
    case IDCANCEL:
    case IDM_MSGEX_ESC:
    case IDC_MSGEX_CANCEL:
        CloseDialog(CancelResultFor(nSet), 0);
        return 1;
    case IDC_MSGEX_FIRST:
        if (FirstButtonCommand(nSet))
            PostMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(FirstButtonCommand(nSet)), 0);
        return 1;
    case IDC_MSGEX_SECOND:
        if (SecondButtonCommand(nSet, uFlags))
            PostMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(SecondButtonCommand(nSet, uFlags)), 0);
        return 1;
    case IDM_MSGEX_NEXT:
        SendMessageW(hWnd, WM_NEXTDLGCTL, 0, FALSE);
        return 1;
    case IDM_MSGEX_PREV:
        SendMessageW(hWnd, WM_NEXTDLGCTL, 1, FALSE);
        return 1;
    case IDM_MSGEX_ENTER:
        PressFocusedButton();
        return 1;
    case IDC_MSGEX_TEXT:
        if (uFlags & MSGEX_HTML)
            OnLinkClicked();
        return 1;
    default:
        return CSDlg::OnCommand(nId, nCode, hCtrl);
    }
}

void DlgMsgEx::PressFocusedButton()
{
    HWND hFocus = ::GetFocus();
    for (int nId : kButtons) {
        HWND hButton = GetDlgItem(nId);
        if (hButton && hButton == hFocus && IsWindowEnabled(hButton)) {
            PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
            return;
        }
    }
}

// The owner chain is asked on this thread only (SendLocalPtrMsg): the message carries a pointer.
void DlgMsgEx::OnLinkClicked()
{
    unsigned nResult = 0;
    if (MsgExState::pfnLinkCallback) {
        nResult = MsgExState::pfnLinkCallback(hWnd, MsgExState::pLinkData);
    } else {
        for (HWND hOwner = ::GetWindow(hWnd, GW_OWNER); hOwner && !nResult; hOwner = ::GetWindow(hOwner, GW_OWNER)) {
            int nAnswer = 0;
            LRESULT lAnswered = SendLocalPtrMsg(hOwner, kLinkCode, &nAnswer);
            if (lAnswered)
                nResult = static_cast<unsigned>(nAnswer ? nAnswer : static_cast<int>(lAnswered));
        }
    }
    if (nResult)
        CloseDialog(static_cast<int>(nResult), 0);
}

int DlgMsgEx::OnSysCommand(UINT uCmd, int x, int y)
{
    if (uCmd == SC_CLOSE) {
        PostMessageW(hWnd, WM_COMMAND, IDCANCEL, 0);
        return 1;
    }
    return CSDlg::OnSysCommand(uCmd, x, y);
}

// The answer is told before the window is hidden: hiding a window can keep this thread
// waiting for the window system, and the caller's own windows need not wait for that.
void DlgMsgEx::DoClose(INT_PTR nResult)
{
    if (hWnd)
        KillTimer(hWnd, kLiveTimerId);
    if (pLive && pLive->pfnAnswered && !bAnswered) {
        bAnswered = 1;
        pLive->pfnAnswered(pLive->pData, static_cast<int>(nResult));
    }
    CSDlg::DoClose(nResult);
}

int DlgMsgEx::CanClose(INT_PTR nResult)
{
    if (pnCheck)
        *pnCheck = IsDlgButtonChecked(IDC_MSGEX_CHECK) == BST_CHECKED ? 1 : 0;
    return CSDlg::CanClose(nResult);
}
