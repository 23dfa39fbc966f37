// CSDlg: a dialog box created from a template, its messages dispatched to virtual handlers;
// creation (modal, modeless, modeless with its own loop), closing, item access, placement,
// sizing, dragging by the background and help.
#pragma once
#include "toolkit/CSWnd.h"
#include "toolkit/CSDlgMsgHandler.h"
#include "toolkit/WMHook.h"

class CSCtrl;
class FullWndDragger;

// Dialog flags (SetFlags / IsFlag).
enum : DWORD {
    DLGF_RESIZE_H = 0x1,            // resizable horizontally
    DLGF_RESIZE_V = 0x2,            // resizable vertically
    DLGF_NO_GRIP = 0x4,             // no sizing grip drawn
    DLGF_NO_HIDE_ON_INIT = 0x8,     // OnInitDialog neither hides nor shows the window
    DLGF_KEEP_WIDTH = 0x10,         // width stays at the first size seen
    DLGF_KEEP_HEIGHT = 0x20,        // height stays at the first size seen
    DLGF_SIZING_BORDERS = 0x100,    // edges and corners hit-test as sizing areas
    DLGF_TOPMOST_UNTIL_ACTIVE = 0x400,
    DLGF_NO_DRAG_ARROW = 0x40000000, // no arrow cursor over the draggable background
    DLGF_STAY_HIDDEN = 0x80000000,   // hidden after initialisation; Modeless shows it hidden
};

// "TessaroMessage" codes answered by every dialog.
enum : WPARAM {
    DLGMSG_ACTIVATE = 4,     // lParam 0; answered kActivateAnswer
    DLGMSG_HELP_PAGE = 100,  // lParam: DlgHelpLookup*, same thread only
    DLGMSG_INSTANCE = 121,   // lParam: instance number; 1 when it is this dialog's
};
const LRESULT kActivateAnswer = 8615091;
// Command id that opens the dialog's help page.
const int kHelpCommandId = 9;
// Thread message that ends ModelessWithLoop.
const UINT WM_DLG_LOOP_END = WM_USER + 10;

// Record of code 100: the asking dialog's id in, the help page out.
struct DlgHelpLookup {
    DWORD dwDialogId;
    const wchar_t* pszPage;
};

// Everything runs on the thread that owns the dialog. A dialog object normally lives on its
// caller's stack: constructed, Modal, read, destroyed.
//
// Dialog procedure convention: a message that a dialog hook handled is answered through
// DWLP_MSGRESULT and the procedure returns TRUE; the messages whose procedure value is the
// answer itself (WM_INITDIALOG, WM_CTLCOLOR..., WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM,
// WM_QUERYDRAGICON) return it directly. Unhandled messages return FALSE.
class CSDlg : public CSWnd {
public:
    HBRUSH hBkgBrush = nullptr;       // owned
    COLORREF crBkg = static_cast<COLORREF>(-1);
    COLORREF crText = 0;
    COLORREF crThird = static_cast<COLORREF>(-1);
    int bModeless = 0;
    int bOwnLoop = 0;
    int nAlignMode = 1;               // 1 centre over owner, 2 cascade, 3 at the mouse pointer
    INT_PTR nModalResult = 0;
    HINSTANCE hModule = nullptr;      // module of the template
    int nResourceId = 0;
    int nHelpContextId = 0;           // 0: the resource id
    WORD wInstance = 0;               // 0: none
    int bDoNotActivate = 0;
    int bUpdatingControls = 0;
    int bInitialized = 0;
    int bClosed = 0;
    int bControlsUpdated = 0;
    int bClosing = 0;
    HWND hOwner = nullptr;
    FullWndDragger* pFullDrag = nullptr;  // owned
    CSDlgMsgHandler msgHandler;           // built-in dispatcher, runs last
    INT_PTR nEndResult = -1;
    DWORD dwFlags = 0;
    WINDOWPLACEMENT* pPlacement = nullptr;  // owned by the caller
    int nCurWidth = 0;
    int nCurHeight = 0;
    int nMinWidth = 0;
    int nMinHeight = 0;
    int nPrevWidth = 0;
    int nPrevHeight = 0;
    CSList listDlgHooks;              // WMHook pointers, front first; not owned
    int nDlgDispatchDepth = 0;
    int bRemoveDlgHooksPending = 0;
    UINT_PTR nDelayedAction = 0;
    HWND hTimerWnd = nullptr;
    UINT_PTR uTimerId = 0;            // 0 until DelayAction chose one (1 by default)
    int bDataStored = 0;

    static CSDlg* pDlgInit;
    static int idInit;
    static HWND hwndActiveDlg;
    static SIZE sizeEdge;
    static const wchar_t pszDlgPropName[];  // "CSDLG"

    CSDlg();
    ~CSDlg() override;

    int IsKindOf(const char* pszClassName) const override;
    void PreInit() override;
    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnPostNcDestroy() override;
    void OnActivate(int bActive) override;
    void OnEnable(int bEnabled) override;
    void OnSystemSettingChange(WPARAM wParam, LPARAM lParam) override;

    virtual int UpdateControls();
    virtual int UpdateData();
    virtual int OnInitDialog(WPARAM wParam, LPARAM lParam);
    virtual void OnShowWindow(int bShow, int nStatus);
    virtual LRESULT OnNotify(int nId, NMHDR* pHdr);
    virtual INT_PTR OnDlgMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Nonzero = handled with *pResult. Pointer values in lParam: see IsLocalPtrMsg.
    virtual int OnMyCompanyMsg(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual int OnHelp(HELPINFO* pInfo);
    virtual int OnOK();
    virtual int OnCancel();
    virtual int OnCommand(int nId, int nCode, HWND hCtrl);
    virtual int OnSysCommand(UINT uCommand, int x, int y);
    virtual void OnButtonClicked(int nId);
    virtual void OnComboSelChanged(int nId);
    virtual void OnDeleteItem(int nId, ULONG_PTR nData);
    virtual int OnCtlColor(UINT uMsg, HDC hdc, HWND hCtrl, HBRUSH* phBrush);
    virtual int GetTootTip(int nId, wchar_t* pszText, int nSize);
    virtual int GetTootTip(int nId, HINSTANCE& hStrModule, int& nStringId);
    virtual const wchar_t* GetHtmlPage(int nDialogId);
    virtual void OnHtmlHelpError(const wchar_t* pszPage);
    virtual int CanClose(INT_PTR nResult);
    virtual void DoClose(INT_PTR nResult);
    virtual void OnResize(int dx, int dy);
    virtual void OnInitDone();
    virtual void OnInitRect(RECT& rc);
    virtual void OnWindowPosChanging(WINDOWPOS* pPos);
    virtual void OnWindowPosChanged(WINDOWPOS* pPos);
    // (-1, -1) when the mouse left the dialog.
    virtual void OnMouseMove(UINT uKeys, int x, int y);
    virtual void EnsureDlgItemVisible(HWND hItem);
    virtual void OnDelayedAction(UINT_PTR nAction);

    int IsInitialized() const { return bInitialized; }
    int IsClosed() const { return bClosed; }
    int WereControlsUpdated() const { return bControlsUpdated; }
    int IsClosing() const { return bClosing; }
    int IsValid() const { return bInitialized && !bClosed && bControlsUpdated; }

    void SetDlgColors(COLORREF crBackground, COLORREF crTextColor, COLORREF crThirdColor = static_cast<COLORREF>(-1));
    void SetFlags(DWORD dwBits, int bOn);
    int IsFlag(DWORD dwBits) const { return (dwFlags & dwBits) != 0; }
    void EnableResizing(DWORD dwBits, WINDOWPLACEMENT* pPlacementRecord);
    void DisableResizing();

    // Creation. A negative id names the engine library's template; hModuleFrom null also.
    INT_PTR Modal(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd);
    HWND Modeless(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd, int bShow = 1);
    // Own message loop until the dialog is gone; returns the end result, -1 when it could
    // not be created. phWndOut receives the window as soon as it exists.
    INT_PTR ModelessWithLoop(int bDisableOwner, int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd, HWND* phWndOut = nullptr);
    HWND CreateIndirect(const DLGTEMPLATE* pTemplate, HWND hOwnerWnd);
    static INT_PTR CALLBACK ModalProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static CSDlg* SubclassDlg(HWND hDlg);
    // The dialog bound to hDlg ("CSDLG", not stale), or null.
    static CSDlg* FromDlgHandle(HWND hDlg);

    // Closing: always 1; the dialog stays open when CanClose declines. bStore -1: unless
    // the result is IDCANCEL.
    int CloseDialog(INT_PTR nResult, int bStore);
    int EndDialog(INT_PTR nResult);

    // Dialog hooks, same rules as the window hooks.
    void AddDlgHook(WMHook* pHook);
    void RemoveDlgHook(WMHook* pHook);
    void RemoveAllDlgHooks();
    int GetDlgHookCount() const;
    // Walks the dialog hooks after pAfter (all when null); 0 when none handled it.
    LRESULT DoDlgMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, WMHook* pAfter);

    // Item access: thin calls on the control with that id.
    HWND GetDlgItem(int nId) const;
    int GetDlgItemID(HWND hItem) const;
    CSCtrl* GetDlgCtrl(int nId) const;
    CSCtrl* GetDlgCtrl(HWND hItem) const;
    LRESULT SendDlgItemMsg(int nId, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    int EnableDlgItem(int nId, int bEnable = 1);
    int ShowDlgItem(int nId, int bShow = 1);
    int HideDlgItem(int nId);
    int TurnDlgItem(int nId, int bOn);
    int IsDlgItemEnabled(int nId) const;
    int IsDlgItemVisible(int nId) const;
    int IsDlgButtonChecked(int nId) const;
    int CheckDlgButton(int nId, UINT uCheck);
    int CheckRadioButton(int nFirst, int nLast, int nCheck);
    int GetCheckedRadioButton(int nFirst, int nLast) const;
    UINT GetDlgItemInt(int nId, BOOL* pbOk = nullptr, int bSigned = 1) const;
    int SetDlgItemInt(int nId, UINT uValue, int bSigned = 1);
    int GetDlgItemTextLength(int nId) const;
    int GetDlgItemTextW(int nId, wchar_t* pszBuf, int nBuf) const;
    int SetDlgItemTextW(int nId, const wchar_t* pszText);
    int SetDlgItemTextW(int nId, int nStringId, HINSTANCE hStrModule);
    int SetDlgItemTextFmt(int nId, const wchar_t* pszFmtOrId, ...);
    int SetDlgItemTextFmt(int nId, int nStringId, ...);
    int SetDlgItemTextFmt(int nId, HINSTANCE hStrModule, int nStringId, ...);
    int SetDlgItemTextFmtCtrl(int nId, ...);
    int SetDlgItemFocus(int nId);
    int SetDlgDefaulButton(int nId);
    int SimulateButton(int nId);
    HWND GetNextDlgTabItem(HWND hFrom) const;
    HWND GetPrevDlgTabItem(HWND hFrom) const;
    void NextDlgCtrl();
    void PrevDlgCtrl();
    LRESULT SetSpinRange(int nId, int nLow, int nHigh);

    // Window.
    void AlignDlg();
    void CenterWindow(HWND hRef);
    void CascadeWindow(HWND hRef);
    void EnableFullDrag(int bOn);
    int IsFullDrag() const { return pFullDrag != nullptr; }
    void Resize();
    SIZE GetResizeData() const;
    void StoreResizingInfo();
    void DelayAction(UINT_PTR nAction, UINT uMilliseconds);
    void DrawResizingCorner(HDC hdc);
    void SetResizingCursor();
    int IsPtInResizingCorner(int x, int y, const RECT& rcClient) const;
    int EraseCtrlBkg(HDC hdc, int nId);
    int EraseCtrlBkg(HDC hdc, HWND hCtrl);
    int ValidateDlgItem(int nId);
    static void DrawResizingItem(HDC hdc, int x, int y);

    // Layout helpers for controls; defined with the control wrappers (CSDlgLayout.cpp).
    int MoveCtrl(int nId, int dx, int dy, int bRedraw = 0);
    int ResizeCtrl(int nId, int dw, int dh, int bRedraw = 0);
    int MoveResizeCtrl(int nId, int dx, int dy, int dw, int dh, int bRedraw = 0);
    int CenterCtrl(int nId, int bHorizontally, HWND hRef = nullptr);
    int GetDlgItemRect(int nId, RECT* pRect) const;
    int MoveCtrlToSlot(int nId, int nSlotId);
    int MoveButtonToSlot(int nId, int nSlotId);
    int MoveResizeCtrlToSlot(int nId, int nSlotId);
    int MoveCtrlEdge(int nId, int nRefId, int bRight);
    int CenterDlgItem(int nId, int bHorizontally, int nFrom = -1, int nTo = -1);
    void ShowDlgItems(int nFirstId, int nLastId, int bShow);
    void EnableDlgItems(int nFirstId, int nLastId, int bEnable);
    void AlignDlgItems(int nFirstId, int nLastId, int bHorizontally);
    int ShiftNavButton(int nId, int bShow);
    int AdjustHeight(int nId);

    // Sends the activate code to hwndActiveDlg (1000 ms, abort if hung); its answer or 0.
    static LRESULT ActivateActiveDlg();
    // Probes every top-level dialog of the desktop with code 121 and nInstance, each send
    // bounded by uTimeoutMs and abandoned when the receiver hangs. First that answers 1.
    static HWND FindInstanceDlg(WORD nInstance, UINT uTimeoutMs = kProbeTimeoutMs);
    static const UINT kProbeTimeoutMs = 500;

    // Pointer-carrying "TessaroMessage" codes. SendLocalPtrMsg sends code wCode with pData
    // to a window of the calling thread only (0 and ERROR_ACCESS_DENIED otherwise).
    // IsLocalPtrMsg(lParam) is nonzero only inside such a send: not sent from another thread
    // or process, not posted, and lParam is the pointer being sent.
    static LRESULT SendLocalPtrMsg(HWND hWndTo, WPARAM wCode, void* pData);
    static int IsLocalPtrMsg(LPARAM lParam);

    // After WM_INITDIALOG: every child with an id gets a bound CSCtrl and its PostInitDialog.
    void PostInitDialog();

    // Help page of this dialog: GetHtmlPage, else asked of the owner's top-level window.
    const wchar_t* FindHtmlPage();

protected:
    int PrepareCreate(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd);
    HWND CreateModelessCommon(int nId, HINSTANCE hModuleFrom, HWND hOwnerWnd, const DLGTEMPLATE* pTemplate);
    void CompactDlgHooks();
    void StopDelayTimer();
    void ApplyPlacementOnInit(int* pnShowCmd);
};
