// Opening a page of the product's compiled help file "Kelvane.chm" (next to the engine
// library) in the HTML help viewer.
#pragma once
#include <windows.h>

extern const wchar_t kHelpFileName[];   // "Kelvane.chm"
extern const wchar_t kHtmlHelpClsidKey[];  // machine key of the viewer's library

// Shows pszPage of the help file; nonzero on success. A missing help file or a viewer that
// cannot be had shows an error box (strings 20015 and 20010) and fails.
int CSHtmlHelp(HWND hWnd, const wchar_t* pszPage, UINT uCommand, DWORD_PTR dwData);

// The viewer's library path from the registered value: REG_SZ or REG_EXPAND_SZ (expanded
// with pfnExpand, ExpandEnvironmentStringsW when null), accepted only as an absolute local
// path ("X:\..."); otherwise pszOut is the system folder's hhctrl.ocx (pszSystemDir).
// Returns nonzero when the registered value was taken.
typedef DWORD(WINAPI* ExpandFn)(LPCWSTR, LPWSTR, DWORD);
int ChooseHtmlHelpLibrary(const wchar_t* pszValue, DWORD dwType, const wchar_t* pszSystemDir, wchar_t* pszOut,
                          int nOut, ExpandFn pfnExpand = nullptr);
// Reads the default value of pszSubKey under hRoot (KEY_READ) and chooses as above.
int FindHtmlHelpLibrary(HKEY hRoot, const wchar_t* pszSubKey, wchar_t* pszOut, int nOut);
// Nonzero when psz is "X:\" followed by more: an absolute path on a drive.
int IsAbsoluteDrivePath(const wchar_t* psz);
