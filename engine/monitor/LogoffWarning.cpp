// The log-off warning: text, full-screen monitor window, the MsgEx box.
#include "engine/monitor/LogoffWarning.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/session/Signals.h"
#include "engine/service/session/WarningText.h"
#include "foundation/ProductInfo.h"
#include "toolkit/CSWnd.h"
#include "toolkit/MsgEx.h"

int (*pfnLogoffWarningBox)(HWND hOwner, UINT uFlags, const wchar_t* pszText) = MsgEx;

namespace {

// Requests in this process that show a box or wait for one.
int nWarningRequests = 0;

} // namespace

int GetLogoffWarningText(const MyOpts& opts, wchar_t* pszOut, int nOutChars)
{
    int nStringId = 0;
    const wchar_t* pszTemplate = PickWarningTemplate(0, opts.szMsgText, nullptr, &nStringId);
    wchar_t szBuiltIn[kWarningTextChars] = {};
    if (!pszTemplate) {
        if (LoadStringW(KVModule::Engine(), static_cast<UINT>(nStringId), szBuiltIn, kWarningTextChars) <= 0)
            szBuiltIn[0] = 0;
        pszTemplate = szBuiltIn;
    }
    return FormatWarningText(pszTemplate, opts.nMsgTimeout, pszOut, nOutChars);
}

FullScreenCover::FullScreenCover(HWND hWnd)
{
    if (!hWnd || !IsWindow(hWnd))
        return;
    hCovering = hWnd;
    if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
        pHooked = CSWnd::FromHandle(hWnd);
        if (pHooked)
            AddToWnd(pHooked);
    }
    SetWindowPos(hWnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringWindowToTop(hWnd);
}

FullScreenCover::~FullScreenCover()
{
    Restore();
}

int FullScreenCover::OnWndMessage(CSWnd*, UINT uMsg, WPARAM, LPARAM lParam, LRESULT* pResult)
{
    if (uMsg != WM_GETMINMAXINFO || !lParam)
        return 0;
    MINMAXINFO* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
    pInfo->ptMinTrackSize.x = 1;
    pInfo->ptMinTrackSize.y = 1;
    *pResult = 0;
    return 1;
}

void FullScreenCover::Restore()
{
    HWND hWnd = hCovering;
    hCovering = nullptr;
    if (hWnd && IsWindow(hWnd)) {
        SetWindowPos(hWnd, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ShowWindow(hWnd, SW_HIDE);
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (pHooked)
        RemoveFromWnd(pHooked);
    pHooked = nullptr;
}

int ShowLogoffWarning(MyOpts* pOpts)
{
    if (!pOpts)
        return 0;
    // One box open and one request waiting for it: a further request would show the same
    // text again and, posted in a burst, nest one wait loop per message on this thread.
    if (nWarningRequests >= 2)
        return 0;
    ++nWarningRequests;
    wchar_t szText[kWarningTextChars];
    GetLogoffWarningText(*pOpts, szText, kWarningTextChars);
    // Only this process's own monitor window is stretched, never another program's.
    FullScreenCover cover(pOpts->bFullScreen ? FindMonitorWindow(GetCurrentProcessId()) : nullptr);
    // A box closed by the user ends with its button's id; one that went with its owner, -1.
    const int nResult = pfnLogoffWarningBox(cover.GetWnd(), kLogoffWarningFlags, szText);
    --nWarningRequests;
    return nResult > 0;
}
