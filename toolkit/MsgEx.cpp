// The MsgEx family: builds the message, waits for an open box, runs DlgMsgEx.
#include "toolkit/MsgEx.h"
#include "foundation/ProductInfo.h"
#include "toolkit/DlgMsgEx.h"
#include "toolkit/HtmlMarkup.h"
#include "toolkit/Msg.h"
#include "toolkit/MsgExRes.h"
#include "toolkit/MsgExState.h"
#include "toolkit/StringId.h"
#include <stdarg.h>
#include <wchar.h>

DlgMsgEx* MsgExState::pOpen = nullptr;
HWND MsgExState::hOpen = nullptr;
MsgExLinkCallback MsgExState::pfnLinkCallback = nullptr;
void* MsgExState::pLinkData = nullptr;

HACCEL MsgExState::GetAccelerators()
{
    static HACCEL hAccel = nullptr;
    if (!hAccel)
        hAccel = LoadAcceleratorsW(KVModule::Engine(), MAKEINTRESOURCEW(IDA_MSGEX));
    return hAccel;
}

namespace {

void Append(wchar_t* pszBuf, int nBuf, const wchar_t* pszMore)
{
    size_t n = wcslen(pszBuf);
    if (n + 1 >= static_cast<size_t>(nBuf))
        return;
    wcsncpy(pszBuf + n, pszMore, static_cast<size_t>(nBuf) - n - 1);
    pszBuf[nBuf - 1] = 0;
}

void AppendLastError(wchar_t* pszBuf, int nBuf, UINT uFlags, DWORD dwError)
{
    if (!(uFlags & MSGEX_LASTERROR) || !dwError)
        return;
    if (*pszBuf)
        Append(pszBuf, nBuf, (uFlags & MSGEX_HTML) ? L"<br><br>" : L"\n\n");
    if (!(uFlags & MSGEX_HTML)) {
        Append(pszBuf, nBuf, GetLastErrorText(dwError));
        return;
    }
    // The system's text is no markup.
    wchar_t szEscaped[kMsgExTextChars];
    HtmlEscape(GetLastErrorText(dwError), szEscaped, kMsgExTextChars);
    Append(pszBuf, nBuf, szEscaped);
}

// Runs the messages of this thread until the open box has closed. The open box's own loop
// lies further down the stack: its end-of-loop messages are counted in *pnLoopEnds, to be
// handed back to it. Returns 0 when the thread was told to quit meanwhile.
int WaitForOpenBox(int* pnLoopEnds)
{
    if (MsgExState::hOpen && IsWindow(MsgExState::hOpen))
        SetForegroundWindow(MsgExState::hOpen);
    while (MsgExState::hOpen && IsWindow(MsgExState::hOpen)) {
        MSG msg;
        BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == -1)
            break;
        if (!bGot) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return 0;
        }
        if (!msg.hwnd && msg.message == WM_DLG_LOOP_END) {
            ++*pnLoopEnds;
            continue;
        }
        DlgMsgEx* pOpen = MsgExState::pOpen;
        if (pOpen && pOpen->PreTranslateMessage(&msg))
            continue;
        if (MsgExState::hOpen && IsDialogMessageW(MsgExState::hOpen, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 1;
}

void HandBackLoopEnds(int nLoopEnds)
{
    while (nLoopEnds-- > 0)
        PostThreadMessageW(GetCurrentThreadId(), WM_DLG_LOOP_END, 0, 0);
}

int ShowMsgEx(HWND hOwner, UINT uFlags, int* pnCheck, const wchar_t* pszText, const MsgExLive* pLive = nullptr)
{
    int nLoopEnds = 0;
    if (MsgExState::hOpen && !WaitForOpenBox(&nLoopEnds)) {
        HandBackLoopEnds(nLoopEnds);
        return -1;
    }
    if (hOwner && !IsWindow(hOwner))
        hOwner = nullptr;
    if (!hOwner)
        hOwner = GetActiveWindow();

    DlgMsgEx dlg(uFlags, pszText, pnCheck, pLive);
    DlgMsgEx* pOuter = MsgExState::pOpen;
    HWND hOuter = MsgExState::hOpen;
    MsgExState::pOpen = &dlg;
    int nResult = dlg.ModelessWithLoop(1, IDD_MSGEX, KVModule::Engine(), hOwner, &MsgExState::hOpen);
    MsgExState::pOpen = pOuter && IsWindow(hOuter) ? pOuter : nullptr;
    MsgExState::hOpen = MsgExState::pOpen ? hOuter : nullptr;
    HandBackLoopEnds(nLoopEnds);
    return nResult;
}

} // namespace

int MsgEx(HWND hOwner, UINT uFlags, const wchar_t* pszTextOrId)
{
    return MsgExLiveBox(hOwner, uFlags, pszTextOrId, nullptr);
}

int MsgExLiveBox(HWND hOwner, UINT uFlags, const wchar_t* pszTextOrId, const MsgExLive* pLive)
{
    DWORD dwError = GetLastError();
    wchar_t szText[kMsgExTextChars] = {};
    if (IsStringId(pszTextOrId))
        LoadStringById(static_cast<int>(reinterpret_cast<INT_PTR>(pszTextOrId)), szText, kMsgExTextChars);
    else
        Append(szText, kMsgExTextChars, pszTextOrId);
    AppendLastError(szText, kMsgExTextChars, uFlags, dwError);
    return ShowMsgEx(hOwner, uFlags, nullptr, szText, pLive);
}

int MsgExFmt(HWND hOwner, UINT uFlags, const wchar_t* pszFmtOrId, ...)
{
    DWORD dwError = GetLastError();
    wchar_t szText[kMsgExTextChars] = {};
    va_list args;
    va_start(args, pszFmtOrId);
    FormatTextV(szText, kMsgExTextChars, pszFmtOrId, args);
    va_end(args);
    AppendLastError(szText, kMsgExTextChars, uFlags, dwError);
    return ShowMsgEx(hOwner, uFlags, nullptr, szText);
}

int MsgExFmt(HWND hOwner, UINT uFlags, int* pnCheck, const wchar_t* pszFmtOrId, ...)
{
    DWORD dwError = GetLastError();
    wchar_t szText[kMsgExCheckTextChars] = {};
    va_list args;
    va_start(args, pszFmtOrId);
    FormatTextV(szText, kMsgExCheckTextChars, pszFmtOrId, args);
    va_end(args);
    AppendLastError(szText, kMsgExCheckTextChars, uFlags, dwError);
    return ShowMsgEx(hOwner, uFlags, pnCheck, szText);
}

void MsgExSetLinkCallback(MsgExLinkCallback pfnCallback, void* pData)
{
    MsgExState::pfnLinkCallback = pfnCallback;
    MsgExState::pLinkData = pData;
}

int MsgExIconSize()
{
    HDC hdc = GetDC(nullptr);
    int nDpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc)
        ReleaseDC(nullptr, hdc);
    return nDpi >= 144 ? 64 : 48;
}

HWND MsgExGetOpenWnd()
{
    return MsgExState::hOpen && IsWindow(MsgExState::hOpen) ? MsgExState::hOpen : nullptr;
}
