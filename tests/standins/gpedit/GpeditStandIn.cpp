// Test stand-in for the system's Group Policy Object browser: BrowseForGPO answers from a
// script in the registry of the current user and records how it was called (layout in
// GpeditStandIn.h). Never shipped.
#include "tests/standins/gpedit/GpeditStandIn.h"
#include <windows.h>
#include <objbase.h>
// This library is the one that exports BrowseForGPO.
#define _GPEDIT_
#include <gpedit.h>
#include <stdio.h>
#include <wchar.h>

namespace {

DWORD ReadDword(HKEY h, const wchar_t* pszName, DWORD dwDefault)
{
    DWORD dw = 0, cb = sizeof(dw), dwType = 0;
    if (RegQueryValueExW(h, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dw), &cb) != ERROR_SUCCESS ||
        dwType != REG_DWORD)
        return dwDefault;
    return dw;
}

// Copies the scripted text into the caller's buffer of nChars characters; false when it does
// not fit.
bool CopyText(HKEY h, const wchar_t* pszName, LPOLESTR pszOut, DWORD nChars)
{
    wchar_t sz[2048] = L"";
    DWORD cb = sizeof(sz) - sizeof(wchar_t);
    if (RegQueryValueExW(h, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(sz), &cb) != ERROR_SUCCESS)
        sz[0] = 0;
    sz[cb / sizeof(wchar_t)] = 0;
    if (!pszOut || wcslen(sz) >= nChars)
        return false;
    wcscpy(pszOut, sz);
    return true;
}

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI BrowseForGPO(LPGPOBROWSEINFO pInfo)
{
    if (!pInfo)
        return E_POINTER;
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KV_GPEDIT_STANDIN_ROOT, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return E_FAIL;
    wchar_t szCall[512];
    _snwprintf(szCall, 512, L"size=%lu flags=0x%lX title=%ls ou=%ls pathsize=%lu namesize=%lu type=%d hint=%d",
               pInfo->dwSize, pInfo->dwFlags, pInfo->lpTitle ? pInfo->lpTitle : L"(null)",
               pInfo->lpInitialOU ? pInfo->lpInitialOU : L"(null)", pInfo->dwDSPathSize, pInfo->dwNameSize,
               static_cast<int>(pInfo->gpoType), static_cast<int>(pInfo->gpoHint));
    szCall[511] = 0;
    RegSetValueExW(h, L"LastCall", 0, REG_SZ, reinterpret_cast<const BYTE*>(szCall),
                   static_cast<DWORD>((wcslen(szCall) + 1) * sizeof(wchar_t)));
    ULONGLONG nOwner = reinterpret_cast<ULONG_PTR>(pInfo->hwndOwner);
    RegSetValueExW(h, L"Owner", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&nOwner), sizeof(nOwner));
    DWORD dwCalls = ReadDword(h, L"Calls", 0) + 1;
    RegSetValueExW(h, L"Calls", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwCalls), sizeof(dwCalls));
    HRESULT hr = static_cast<HRESULT>(ReadDword(h, L"Result", S_OK));
    if (SUCCEEDED(hr) && (!CopyText(h, L"Path", pInfo->lpDSPath, pInfo->dwDSPathSize) ||
                          !CopyText(h, L"Name", pInfo->lpName, pInfo->dwNameSize)))
        hr = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    RegCloseKey(h);
    return hr;
}
