// Window objects: every window of the product is an object bound to its handle, seeing its
// messages first (subclassing), passing them through message hooks, then to handlers.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "foundation/CSList.h"

class WMHook;

// Everything here runs on the thread that owns the window. An object is bound to at most
// one window at a time and detaches before it dies.
class CSWnd {
public:
    HWND hWnd = nullptr;
    int bDeleteOnDestroy = 0;   // the object deletes itself after its window is gone
    int bDestroyed = 0;         // WM_NCDESTROY has passed
    WNDPROC pfnPrevWndProc = nullptr;
    int bIsDialog = 0;
    int bIsControl = 0;
    int bCommCtrlSubclass = 0;  // subclassed through SetWindowSubclass
    int nDispatchDepth = 0;
    CSList listWndHooks;        // WMHook pointers, front first; not owned
    int bRemoveHooksPending = 0;

    // The object waiting to be bound to the window being created now (hand-over slot).
    static CSWnd* pWndInit;
    static const wchar_t pszPropName[];  // "CSWND"

    CSWnd();
    virtual ~CSWnd();
    CSWnd(const CSWnd&) = delete;
    CSWnd& operator=(const CSWnd&) = delete;

    virtual int IsKindOf(const char* pszClassName) const;
    virtual void PreInit();
    virtual int PreTranslateMessage(MSG* pMsg);
    virtual LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnPostNcDestroy();
    virtual void OnActivate(int bActive);
    virtual void OnEnable(int bEnabled);
    virtual void OnSystemSettingChange(WPARAM wParam, LPARAM lParam);

    // The object bound to hWnd, or null when its "CSWND" property is missing or stale.
    static CSWnd* FromHandle(HWND hWnd);

    // Hook chain. A new hook runs before those added earlier. Removal while a dispatch runs
    // takes effect when the outermost dispatch returns.
    void AddWndHook(WMHook* pHook);
    void RemoveWndHook(WMHook* pHook);
    void RemoveAllWndHooks();
    int GetWndHookCount() const;
    // Walks the hooks after pAfter (all when null), then the previous window procedure.
    LRESULT DoWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, WMHook* pAfter);

    // Attach only stores the handle (no messages); Detach undoes Attach or Subclass.
    void Attach(HWND hWndAttach);
    HWND Detach();
    int Subclass(HWND hWndSub);
    void Unsubclass();
    int CommonSubclass(HWND hWndSub);
    void CommonUnsubclass();

    HWND Create(const wchar_t* pszClass, const wchar_t* pszTitle, DWORD dwStyle, int x, int y, int cx,
                int cy, HWND hParent, HMENU hMenuOrId, LPVOID pParam = nullptr);
    HWND CreateEx(DWORD dwExStyle, const wchar_t* pszClass, const wchar_t* pszTitle, DWORD dwStyle, int x,
                  int y, int cx, int cy, HWND hParent, HMENU hMenuOrId, LPVOID pParam = nullptr);

    // Classes whose window procedure is CSWnd::WndProc, in the engine library's module.
    static ATOM RegisterClassExW(UINT uStyle, const wchar_t* pszClass, HICON hIcon = nullptr,
                                 HCURSOR hCursor = nullptr, HBRUSH hBackground = nullptr,
                                 const wchar_t* pszMenu = nullptr, HICON hIconSmall = nullptr,
                                 int nWndExtra = 0);
    static ATOM RegisterClassExWithWndExtra(const wchar_t* pszClass, int nWndExtra);
    static int UnregisterClassW(const wchar_t* pszClass);

    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ShellSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR uIdSubclass, DWORD_PTR dwRefData);

    // Thin calls on the bound window.
    int Destroy();
    int Redraw();
    int Invalidate();
    int InvalidateErase();
    int InvalidateUpdate();
    LRESULT SendMsg(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    int PostMsg(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    int PostCmd(WPARAM wParam, LPARAM lParam = 0);
    int ClickButton(int nId);
    int HasFocus() const;
    int IsActive() const;
    int IsForeground() const;
    HWND SetFocus();
    int Enable(int bEnable);
    int Show(int nCmdShow);
    int GetText(wchar_t* pszBuf, int nBuf) const;
    int SetText(const wchar_t* pszText);
    // String id (sign rule of the toolkit) used as a format for the arguments.
    int SetText(int nStringId, ...);
    int SetTextFmt(const wchar_t* pszFmtOrId, ...);
    int SetTextFmt(HINSTANCE hModule, int nStringId, ...);
    int GetTextLength() const;
    DWORD GetStyle() const;
    DWORD SetStyle(DWORD dwStyle);
    DWORD SetStyleBits(DWORD dwBits, int bOn);
    DWORD ModifyStyle(DWORD dwRemove, DWORD dwAdd, int bExtended = 0);
    // nWhich: bit 1 small icon, bit 2 large icon.
    void SetIcon(HICON hIcon, int nWhich);
    HWND GetParent() const;
    HFONT GetFont() const;
    int IsDlg() const;

private:
    static LRESULT Dispatch(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void Bind(HWND hWndBind);
    void CompactHooks();
    WMHook* FirstWndHook() const;
    int SetTextV(const wchar_t* pszFmtOrId, va_list args);
};
