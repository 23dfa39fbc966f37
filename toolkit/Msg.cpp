// System message boxes of the product.
#include "toolkit/Msg.h"
#include "foundation/SystemApi.h"
#include "toolkit/StringId.h"
#include <commctrl.h>
#include <stdio.h>
#include <wchar.h>

const wchar_t kProductCaption[] = L"Kelvane";

namespace {

const int kMsgBuf = 1024;
wchar_t szLastErrorText[kMsgBuf];

int ShowSystemBox(HWND hOwner, UINT uFlags, const wchar_t* pszText)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_STANDARD_CLASSES};
    SystemApi::InitCommonControlsEx(&icc);
    if (hOwner == reinterpret_cast<HWND>(1))
        hOwner = nullptr;
    else if (!hOwner)
        hOwner = GetActiveWindow();
    else
        hOwner = GetLastActivePopup(hOwner);
    return MessageBoxW(hOwner, pszText ? pszText : L"", kProductCaption, uFlags | MB_SETFOREGROUND);
}

void StripTrailingBreak(wchar_t* psz)
{
    size_t n = wcslen(psz);
    while (n > 0 && (psz[n - 1] == L'\n' || psz[n - 1] == L'\r'))
        psz[--n] = 0;
}

// Appends "\n\n" (only after a non-empty text) and pszDetail to pszBuf, truncating.
void AppendDetail(wchar_t* pszBuf, int nBuf, const wchar_t* pszDetail)
{
    size_t n = wcslen(pszBuf);
    _snwprintf(pszBuf + n, static_cast<size_t>(nBuf) - n, n ? L"\n\n%s" : L"%s", pszDetail);
    pszBuf[nBuf - 1] = 0;
}

// The formatted text of string id nFmtId into a kMsgBuf buffer; empty for id 0.
void FormatIdTextV(wchar_t* pszText, int nFmtId, va_list args)
{
    if (nFmtId)
        FormatTextV(pszText, kMsgBuf, StringIdArg(nFmtId), args);
}

} // namespace

int Msg(HWND hOwner, UINT uFlags, const wchar_t* pszTextOrId)
{
    wchar_t szText[kMsgBuf];
    return ShowSystemBox(hOwner, uFlags, ResolveText(pszTextOrId, szText, kMsgBuf));
}

int MsgFmt(HWND hOwner, UINT uFlags, const wchar_t* pszFmtOrId, ...)
{
    wchar_t szText[kMsgBuf];
    va_list args;
    va_start(args, pszFmtOrId);
    FormatTextV(szText, kMsgBuf, pszFmtOrId, args);
    va_end(args);
    return ShowSystemBox(hOwner, uFlags, szText);
}

int MsgLastError(HWND hOwner, UINT uFlags, int nFmtId, ...)
{
    DWORD dwError = GetLastError();
    if (dwError == 0 && nFmtId == 0)
        return 1;
    if (uFlags == static_cast<UINT>(-1))
        uFlags = MB_ICONEXCLAMATION;
    wchar_t szText[kMsgBuf] = L"";
    va_list args;
    va_start(args, nFmtId);
    FormatIdTextV(szText, nFmtId, args);
    va_end(args);
    if (dwError)
        AppendDetail(szText, kMsgBuf, GetLastErrorText(dwError));
    return ShowSystemBox(hOwner, uFlags, szText);
}

int MsgHRESULT(HWND hOwner, HRESULT hr, UINT uFlags, int nFmtId, ...)
{
    if (hr >= 0 && nFmtId == 0)
        return 1;
    if (uFlags == static_cast<UINT>(-1))
        uFlags = MB_ICONEXCLAMATION;
    wchar_t szText[kMsgBuf] = L"";
    va_list args;
    va_start(args, nFmtId);
    FormatIdTextV(szText, nFmtId, args);
    va_end(args);
    if (hr != 0) {
        wchar_t szDetail[kMsgBuf];
        GetHRESULTText(hr, szDetail, kMsgBuf);
        AppendDetail(szText, kMsgBuf, szDetail);
    }
    return ShowSystemBox(hOwner, uFlags, szText);
}

const wchar_t* GetLastErrorText(DWORD dwError)
{
    if (dwError == 0)
        dwError = GetLastError();
    szLastErrorText[0] = 0;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                             LANG_USER_DEFAULT, szLastErrorText, kMsgBuf, nullptr);
    if (n == 0)
        szLastErrorText[0] = 0;
    szLastErrorText[kMsgBuf - 1] = 0;
    return szLastErrorText;
}

void GetHRESULTText(HRESULT hr, wchar_t* pszBuf, int nBuf)
{
    if (!pszBuf || nBuf <= 0)
        return;
    pszBuf[0] = 0;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(hr), LANG_USER_DEFAULT, pszBuf, static_cast<DWORD>(nBuf), nullptr);
    if (n) {
        pszBuf[nBuf - 1] = 0;
        StripTrailingBreak(pszBuf);
        return;
    }
    DWORD dw = static_cast<DWORD>(hr);
    if (dw > 0x80040200UL && dw <= 0x8004FFFFUL)
        _snwprintf(pszBuf, static_cast<size_t>(nBuf), L"IDispatch error #%d", static_cast<int>(dw - 0x80040200UL));
    else
        _snwprintf(pszBuf, static_cast<size_t>(nBuf), L"Unknown error 0x%0lX", static_cast<unsigned long>(dw));
    pszBuf[nBuf - 1] = 0;
}
