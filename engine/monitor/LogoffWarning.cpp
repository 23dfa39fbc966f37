// The log-off warning: text, full-screen monitor window, the MsgEx box and its countdown.
#include "engine/monitor/LogoffWarning.h"
#include "engine/res/WarningRes.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/session/Signals.h"
#include "engine/service/session/WarningText.h"
#include "foundation/ProductInfo.h"
#include "toolkit/CSWnd.h"
#include "toolkit/MsgEx.h"
#include <utility>

int (*pfnLogoffWarningBox)(HWND hOwner, UINT uFlags, const wchar_t* pszText) = LogoffWarningBox;

namespace {

// Requests in this process that show a box or wait for one.
int nWarningRequests = 0;

// The window being covered, its state before the first cover, and the covers that are up.
struct CoveredWindow {
    HWND hWnd = nullptr;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    POINT ptFirst = {};
    int nCovers = 0;
} covered;

HBRUSH hCoverBrush = nullptr;

BOOL CALLBACK AddMonitor(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam)
{
    auto* pList = reinterpret_cast<std::pair<MonitorArea*, int>*>(lParam);
    MONITORINFO mi = {sizeof(mi)};
    if (pList->second < 16 && GetMonitorInfoW(hMonitor, &mi)) {
        MonitorArea& area = pList->first[pList->second++];
        area.rcMonitor = mi.rcMonitor;
        area.rcWork = mi.rcWork;
        area.bPrimary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
    }
    return TRUE;
}

// Where the cover and the box go on this system's monitors; the primary screen's metrics when
// the monitors cannot be listed.
CoverPlace PlaceCoverHere()
{
    MonitorArea aAreas[16] = {};
    std::pair<MonitorArea*, int> list(aAreas, 0);
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    if (!list.second) {
        RECT rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        aAreas[0].rcMonitor = aAreas[0].rcWork = rc;
        aAreas[0].bPrimary = 1;
        list.second = 1;
    }
    return PlaceCover(aAreas, list.second);
}

// The warning whose box is being made (ShowLogoffWarning); read by LogoffWarningBox.
struct WarningBox {
    DWORD dwAsked = 0;
    int nMinutes = 0;
    FullScreenCover* pCover = nullptr;
    MsgExLive live;
};
WarningBox* pCurrentBox = nullptr;

UINT CALLBACK CountdownLine(void* pData, wchar_t* pszLine, int nChars)
{
    const WarningBox* pBox = static_cast<const WarningBox*>(pData);
    const DWORD dwLeft = TimeLeftMs(pBox->dwAsked, pBox->nMinutes, GetTickCount());
    GetCountdownText(dwLeft, pszLine, nChars);
    const UINT uNext = NextTimeLeftChangeMs(dwLeft);
    // A little after the change, so that a timer that comes on time never shows the old value.
    return uNext ? uNext + 15 : 0;
}

void CALLBACK PutCoverBack(void* pData, int)
{
    WarningBox* pBox = static_cast<WarningBox*>(pData);
    if (pBox->pCover)
        pBox->pCover->Restore();
}

} // namespace

int WarningMinutes(const MyOpts& opts, DWORD dwPassed)
{
    const SettingInfo* pInfo = MyOpts::FindSetting(MyOpts::pszMsgTimeout);
    if (dwPassed && pInfo && dwPassed <= static_cast<DWORD>(pInfo->nMax) &&
        MyOpts::CheckRange(pInfo, static_cast<int>(dwPassed)) == RangeInside)
        return static_cast<int>(dwPassed);
    return opts.nMsgTimeout;
}

int GetLogoffWarningText(const MyOpts& opts, int nMinutes, wchar_t* pszOut, int nOutChars)
{
    int nStringId = 0;
    const wchar_t* pszTemplate = PickWarningTemplate(0, opts.szMsgText, nullptr, &nStringId);
    wchar_t szBuiltIn[kWarningTextChars] = {};
    if (!pszTemplate) {
        if (LoadStringW(KVModule::Engine(), static_cast<UINT>(nStringId), szBuiltIn, kWarningTextChars) <= 0)
            szBuiltIn[0] = 0;
        pszTemplate = szBuiltIn;
    }
    return FormatWarningText(pszTemplate, nMinutes, pszOut, nOutChars);
}

int GetCountdownText(DWORD dwLeftMs, wchar_t* pszOut, int nOutChars)
{
    wchar_t szMinSec[64] = {}, szHourMinSec[64] = {};
    LoadStringW(KVModule::Engine(), IDS_WARNING_COUNTDOWN, szMinSec, 64);
    LoadStringW(KVModule::Engine(), IDS_WARNING_COUNTDOWN_HOURS, szHourMinSec, 64);
    return FormatTimeLeft(dwLeftMs, szMinSec, szHourMinSec, pszOut, nOutChars);
}

FullScreenCover::FullScreenCover(HWND hWnd)
{
    if (!hWnd || !IsWindow(hWnd) || (covered.nCovers && covered.hWnd != hWnd))
        return;
    hCovering = hWnd;
    if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
        pHooked = CSWnd::FromHandle(hWnd);
        if (pHooked)
            AddToWnd(pHooked);
    }
    if (!covered.nCovers++) {
        covered.hWnd = hWnd;
        covered.dwStyle = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE));
        covered.dwExStyle = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_EXSTYLE));
        RECT rcFirst = {};
        GetWindowRect(hWnd, &rcFirst);
        covered.ptFirst.x = rcFirst.left;
        covered.ptFirst.y = rcFirst.top;
    }
    const CoverPlace place = PlaceCoverHere();
    rcBoxArea = place.rcBoxArea;
    SetWindowLongW(hWnd, GWL_EXSTYLE, static_cast<LONG>(CoverExStyle(covered.dwExStyle)));
    SetWindowLongW(hWnd, GWL_STYLE, static_cast<LONG>(CoverStyle(covered.dwStyle) & ~WS_VISIBLE));
    SetWindowPos(hWnd, nullptr, place.rcCover.left, place.rcCover.top, place.rcCover.right - place.rcCover.left,
                 place.rcCover.bottom - place.rcCover.top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringWindowToTop(hWnd);
}

FullScreenCover::~FullScreenCover()
{
    Restore();
}

int FullScreenCover::OnWndMessage(CSWnd*, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (uMsg == WM_ERASEBKGND && wParam && hCovering) {
        if (!hCoverBrush)
            hCoverBrush = CreateSolidBrush(RGB(24, 24, 28));
        RECT rc;
        GetClientRect(hCovering, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, hCoverBrush);
        *pResult = 1;
        return 1;
    }
    if (uMsg != WM_GETMINMAXINFO || !lParam)
        return 0;
    MINMAXINFO* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
    pInfo->ptMinTrackSize.x = 1;
    pInfo->ptMinTrackSize.y = 1;
    *pResult = 0;
    return 1;
}

// Topmost off, first style, 1 x 1 and only then hidden: hiding can keep this thread waiting
// for the window system, and everything else is done before that.
void FullScreenCover::Restore()
{
    HWND hWnd = hCovering;
    hCovering = nullptr;
    if (hWnd && --covered.nCovers == 0 && IsWindow(hWnd)) {
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        const DWORD dwVisible = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)) & WS_VISIBLE;
        SetWindowLongW(hWnd, GWL_EXSTYLE, static_cast<LONG>(covered.dwExStyle & ~WS_EX_TOPMOST));
        SetWindowLongW(hWnd, GWL_STYLE, static_cast<LONG>((covered.dwStyle & ~WS_VISIBLE) | dwVisible));
        SetWindowPos(hWnd, nullptr, covered.ptFirst.x, covered.ptFirst.y, 1, 1,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_FRAMECHANGED);
        ShowWindow(hWnd, SW_HIDE);
    }
    if (pHooked)
        RemoveFromWnd(pHooked);
    pHooked = nullptr;
}

int LogoffWarningBox(HWND hOwner, UINT uFlags, const wchar_t* pszText)
{
    return MsgExLiveBox(hOwner, uFlags, pszText, pCurrentBox ? &pCurrentBox->live : nullptr);
}

int ShowLogoffWarning(MyOpts* pOpts, int nMinutes)
{
    if (!pOpts)
        return 0;
    // One box open and one request waiting for it: a further request would show the same
    // text again and, posted in a burst, nest one wait loop per message on this thread.
    if (nWarningRequests >= 2)
        return 0;
    ++nWarningRequests;
    WarningBox box;
    box.dwAsked = GetTickCount();
    box.nMinutes = nMinutes;
    wchar_t szText[kWarningTextChars];
    GetLogoffWarningText(*pOpts, nMinutes, szText, kWarningTextChars);
    // Only this process's own monitor window is stretched, never another program's.
    FullScreenCover cover(pOpts->bFullScreen ? FindMonitorWindow(GetCurrentProcessId()) : nullptr);
    box.live.pfnLine = CountdownLine;
    box.live.pData = &box;
    if (cover.GetWnd()) {
        box.pCover = &cover;
        box.live.pfnAnswered = PutCoverBack;
        box.live.prcCentre = &cover.GetBoxArea();
    }
    WarningBox* pOuter = pCurrentBox;
    pCurrentBox = &box;
    // A box closed by the user ends with its button's id; one that went with its owner, -1.
    const int nResult = pfnLogoffWarningBox(cover.GetWnd(), kLogoffWarningFlags, szText);
    pCurrentBox = pOuter;
    --nWarningRequests;
    return nResult > 0;
}
