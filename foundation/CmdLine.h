// Command-line switch helpers: prefix tests, value extraction and whole-option tests.
#pragma once
#include <wchar.h>

// Nonzero when pszArg starts with "/" or "-" and the rest begins with pszSwitch (given
// with its leading "/") or with pszSwitch without that first character.
int IsCmdLineSwitchPrefix(const wchar_t* pszArg, const wchar_t* pszSwitch);

// Copies the value after the first ":" or "=" of pszSrc into pszDst (at most nDst-1
// characters, always terminated). A value opening with a double quote keeps its quotes.
// Returns 0 (pszDst empty, *ppszRest null) when there is no separator, else 1.
int GetCmdLineSwitchData(const wchar_t* pszSrc, wchar_t* pszDst, int nDst, const wchar_t** ppszRest = nullptr);

// Nonzero when pszArg begins with pszName directly followed by ":" or "=".
int IsCmdLinePrefix(const wchar_t* pszArg, const wchar_t* pszName);

// Nonzero when pszArg (may be null) equals pszName, with or without one leading "/" or "-".
int IsCmdLineOption(const wchar_t* pszArg, const wchar_t* pszName);

// The standard wide-string-to-long reading of a switch value: white space skipped, optional
// sign, decimal digits of any script, clamped to the 32-bit range; no digit gives 0.
long CmdLineValueToLong(const wchar_t* pszValue);
