// The Msg family: system message boxes with the caption "Kelvane", brought to the front.
#pragma once
#include <windows.h>

extern const wchar_t kProductCaption[];  // "Kelvane"

// Owner: null means the thread's active window, (HWND)1 no owner at all.
int Msg(HWND hOwner, UINT uFlags, const wchar_t* pszTextOrId);
int MsgFmt(HWND hOwner, UINT uFlags, const wchar_t* pszFmtOrId, ...);
// Shows nothing and returns 1 when the last error is 0 and no id is given. uFlags of
// (UINT)-1 mean MB_ICONEXCLAMATION.
int MsgLastError(HWND hOwner, UINT uFlags, int nFmtId, ...);
int MsgHRESULT(HWND hOwner, HRESULT hr, UINT uFlags, int nFmtId, ...);
// System text of dwError (0: the current last error) in a process-wide 1024-character
// buffer; empty when the system has none.
const wchar_t* GetLastErrorText(DWORD dwError);
// Text of an HRESULT without its final line break, with the usual fallbacks.
void GetHRESULTText(HRESULT hr, wchar_t* pszBuf, int nBuf);
