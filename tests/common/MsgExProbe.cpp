// Extended message boxes seen from outside: window queries and screen pixels only.
#include "tests/common/MsgExProbe.h"
#include "tests/common/EngineModule.h"
#include "tests/common/Screenshot.h"
#include "toolkit/MsgEx.h"
#include "toolkit/MsgExRes.h"
#include <stdlib.h>

namespace {

struct Search {
    DWORD dwPid;
    HWND hNot;
    HWND hFound;
};

BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam)
{
    Search* pSearch = reinterpret_cast<Search*>(lParam);
    wchar_t szClass[16] = L"";
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    GetClassNameW(hWnd, szClass, 16);
    if ((!pSearch->dwPid || dwPid == pSearch->dwPid) && hWnd != pSearch->hNot && wcscmp(szClass, L"#32770") == 0 &&
        IsWindowVisible(hWnd) && GetDlgItem(hWnd, IDC_MSGEX_ICON) && GetDlgItem(hWnd, IDC_MSGEX_TEXT)) {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring TextOf(HWND hWnd)
{
    wchar_t sz[2048] = L"";
    // WM_GETTEXT works across processes for the standard controls.
    SendMessageTimeoutW(hWnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(sz), SMTO_ABORTIFHUNG, 2000, nullptr);
    return sz;
}

HWND FocusOf(HWND hDlg)
{
    GUITHREADINFO gti = {sizeof(gti)};
    DWORD dwThread = GetWindowThreadProcessId(hDlg, nullptr);
    return GetGUIThreadInfo(dwThread, &gti) ? gti.hwndFocus : nullptr;
}

// Brings the box to the front as a click would, and waits until its thread has given the
// focus back to one of its controls: other programs on the display may have taken it.
HWND ActivateBox(HWND hDlg)
{
    HWND hFocus = FocusOf(hDlg);
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 2000; Sleep(20)) {
        if (hFocus && (hFocus == hDlg || IsChild(hDlg, hFocus)))
            return hFocus;
        SetForegroundWindow(hDlg);
        hFocus = FocusOf(hDlg);
    }
    return hFocus;
}

} // namespace

HWND FindMsgEx(DWORD dwPid, HWND hNot, DWORD dwMs)
{
    for (DWORD dwStart = GetTickCount();; Sleep(50)) {
        Search search = {dwPid, hNot, nullptr};
        EnumWindows(FindProc, reinterpret_cast<LPARAM>(&search));
        if (search.hFound || GetTickCount() - dwStart >= dwMs)
            return search.hFound;
    }
}

MsgExView ReadMsgEx(HWND hDlg)
{
    MsgExView view;
    view.hDlg = hDlg;
    if (!hDlg || !IsWindow(hDlg))
        return view;
    view.strCaption = TextOf(hDlg);
    view.strText = TextOf(GetDlgItem(hDlg, IDC_MSGEX_TEXT));
    view.bTopmost = (GetWindowLongW(hDlg, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    GetWindowRect(hDlg, &view.rcWindow);
    GetClientRect(hDlg, &view.rcClient);
    MapWindowPoints(hDlg, nullptr, reinterpret_cast<POINT*>(&view.rcClient), 2);
    GetWindowRect(GetDlgItem(hDlg, IDC_MSGEX_TEXT), &view.rcText);
    GetWindowRect(GetDlgItem(hDlg, IDC_MSGEX_FRAME), &view.rcFrame);
    GetWindowRect(GetDlgItem(hDlg, IDC_MSGEX_LINE), &view.rcLine);
    HWND hLive = GetDlgItem(hDlg, IDC_MSGEX_LIVE);
    view.bLiveVisible = hLive && IsWindowVisible(hLive);
    if (view.bLiveVisible) {
        view.strLive = TextOf(hLive);
        GetWindowRect(hLive, &view.rcLive);
    }
    RECT rcUnits = {56, 0, 0, 0};
    MapDialogRect(hDlg, &rcUnits);
    view.nTemplateLeft = rcUnits.left;
    DWORD_PTR dwDef = 0;
    SendMessageTimeoutW(hDlg, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 2000, &dwDef);
    HWND hFocus = ActivateBox(hDlg);
    for (int nId : {IDC_MSGEX_FIRST, IDC_MSGEX_SECOND, IDC_MSGEX_CANCEL}) {
        HWND hButton = GetDlgItem(hDlg, nId);
        if (!hButton || !IsWindowVisible(hButton))
            continue;
        MsgExButton button;
        button.nId = nId;
        button.strText = TextOf(hButton);
        GetWindowRect(hButton, &button.rc);
        button.bDefault = HIWORD(dwDef) == DC_HASDEFID && LOWORD(dwDef) == nId;
        button.bFocused = hButton == hFocus;
        size_t i = 0;
        while (i < view.buttons.size() && view.buttons[i].rc.left < button.rc.left)
            ++i;
        view.buttons.insert(view.buttons.begin() + static_cast<ptrdiff_t>(i), button);
    }
    HWND hCheck = GetDlgItem(hDlg, IDC_MSGEX_CHECK);
    view.bCheckVisible = hCheck && IsWindowVisible(hCheck);
    view.bCheckEnabled = hCheck && IsWindowEnabled(hCheck);
    // A busy display may not have painted the icon yet.
    for (DWORD dwStart = GetTickCount(); !view.nIconId && GetTickCount() - dwStart < 3000; Sleep(100))
        view.nIconId = MatchMsgExIcon(hDlg);
    return view;
}

int MatchMsgExIcon(HWND hDlg)
{
    HWND hButton = GetDlgItem(hDlg, IDC_MSGEX_ICON);
    HINSTANCE hEngine = UseEngineLibrary();
    RECT rc;
    if (!hButton || !hEngine || !GetWindowRect(hButton, &rc))
        return 0;
    ScreenImage shown = CaptureScreen(rc);
    if (shown.pixels.empty())
        return 0;
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top, nSize = MsgExIconSize();
    int nBest = 0;
    size_t nBestSame = 0;
    for (int nId : {IDI_MSGEX_INFO, IDI_MSGEX_QUESTION, IDI_MSGEX_ERROR, IDI_MSGEX_WARNING}) {
        HICON hIcon = static_cast<HICON>(LoadImageW(hEngine, MAKEINTRESOURCEW(nId), IMAGE_ICON, nSize, nSize, 0));
        HDC hScreen = GetDC(nullptr);
        HDC hMem = CreateCompatibleDC(hScreen);
        HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, cx, cy);
        HGDIOBJ hOld = SelectObject(hMem, hBitmap);
        RECT rcAll = {0, 0, cx, cy};
        FillRect(hMem, &rcAll, GetSysColorBrush(COLOR_BTNFACE));
        DrawIconEx(hMem, (cx - nSize) / 2, (cy - nSize) / 2, hIcon, nSize, nSize, 0, nullptr, DI_NORMAL);
        ScreenImage expected = CaptureDC(hMem, rcAll);
        SelectObject(hMem, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hMem);
        ReleaseDC(nullptr, hScreen);
        DestroyIcon(hIcon);
        size_t nSame = 0;
        for (size_t i = 0; i < shown.pixels.size() && i < expected.pixels.size(); ++i) {
            COLORREF a = shown.pixels[i], b = expected.pixels[i];
            if (abs(GetRValue(a) - GetRValue(b)) <= 8 && abs(GetGValue(a) - GetGValue(b)) <= 8 &&
                abs(GetBValue(a) - GetBValue(b)) <= 8)
                ++nSame;
        }
        if (nSame > nBestSame) {
            nBestSame = nSame;
            nBest = nId;
        }
    }
    // The icons differ in most of their pixels; a box drawn over by something else matches none.
    return nBestSame * 100 >= shown.pixels.size() * 95 ? nBest : 0;
}

bool CloseMsgEx(HWND hDlg, MsgExClose how)
{
    auto key = [hDlg](UINT vk) {
        HWND hTarget = ActivateBox(hDlg);
        if (!hTarget || (hTarget != hDlg && !IsChild(hDlg, hTarget)))
            hTarget = hDlg;
        PostMessageW(hTarget, WM_KEYDOWN, vk, 1);
        PostMessageW(hTarget, WM_KEYUP, vk, 0xC0000001);
    };
    switch (how) {
    case MsgExClose::FirstButton:
        PostMessageW(GetDlgItem(hDlg, IDC_MSGEX_FIRST), BM_CLICK, 0, 0);
        break;
    case MsgExClose::SecondButton:
        PostMessageW(GetDlgItem(hDlg, IDC_MSGEX_SECOND), BM_CLICK, 0, 0);
        break;
    case MsgExClose::CancelButton:
        PostMessageW(GetDlgItem(hDlg, IDC_MSGEX_CANCEL), BM_CLICK, 0, 0);
        break;
    case MsgExClose::Esc:
        key(VK_ESCAPE);
        break;
    case MsgExClose::Enter:
        key(VK_RETURN);
        break;
    case MsgExClose::CloseBox:
        PostMessageW(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case MsgExClose::KeyY:
        key('Y');
        break;
    case MsgExClose::KeyN:
        key('N');
        break;
    }
    if (WaitGone(hDlg, 5000))
        return true;
    // Never leave a test waiting for good: the box goes, the caller sees the failure.
    PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
    WaitGone(hDlg, 5000);
    return false;
}

const char* CloseName(MsgExClose how)
{
    static const char* const kNames[] = {"first button", "second button", "cancel button", "Esc",
                                         "Enter",        "close box",     "Y",             "N"};
    return kNames[static_cast<int>(how)];
}

bool WaitGone(HWND hWnd, DWORD dwMs)
{
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < dwMs; Sleep(50))
        if (!IsWindow(hWnd) || !IsWindowVisible(hWnd))
            return true;
    return !IsWindow(hWnd) || !IsWindowVisible(hWnd);
}

long CountdownSeconds(const std::wstring& strLine)
{
    const std::wstring strPrefix = L"Log off in ";
    if (strLine.compare(0, strPrefix.size(), strPrefix) != 0)
        return -1;
    long nTotal = 0;
    int nParts = 0;
    const wchar_t* p = strLine.c_str() + strPrefix.size();
    while (*p) {
        wchar_t* pEnd = nullptr;
        const long n = wcstol(p, &pEnd, 10);
        if (pEnd == p || (*pEnd && *pEnd != L':'))
            return -1;
        nTotal = nTotal * 60 + n;
        ++nParts;
        p = *pEnd ? pEnd + 1 : pEnd;
    }
    return nParts == 2 || nParts == 3 ? nTotal : -1;
}
