// Text arguments that may be string ids: -n is string n of the engine library, +n string n
// of the current application's module, 0 or a missing string the empty text.
#pragma once
#include <windows.h>

inline int IsStringId(const wchar_t* psz)
{
    INT_PTR n = reinterpret_cast<INT_PTR>(psz);
    return n >= -65535 && n <= 65535;
}

inline const wchar_t* StringIdArg(int nId)
{
    return reinterpret_cast<const wchar_t*>(static_cast<INT_PTR>(nId));
}

// Loads string nId (sign as above) into pszBuf; returns its length (0 when missing).
int LoadStringById(int nId, wchar_t* pszBuf, int nBuf);

// The text itself, or the loaded string id copied into pszBuf.
const wchar_t* ResolveText(const wchar_t* pszOrId, wchar_t* pszBuf, int nBuf);

// Formats pszFmtOrId with the arguments into pszBuf (nBuf characters, terminator
// included), truncating longer results. Returns pszBuf.
wchar_t* FormatTextV(wchar_t* pszBuf, int nBuf, const wchar_t* pszFmtOrId, va_list args);
