// The product's help pages through the HTML help viewer, whose library is taken from the
// machine's class registration only.
#include "toolkit/CSHtmlHelp.h"
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"
#include "foundation/ProductInfo.h"
#include "foundation/SystemLibrary.h"
#include "toolkit/ToolkitRes.h"
#include <stdio.h>
#include <wchar.h>

const wchar_t kHelpFileName[] = L"Kelvane.chm";
const wchar_t kHtmlHelpClsidKey[] =
    L"SOFTWARE\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";

namespace {

typedef HWND(WINAPI* HtmlHelpWFn)(HWND, LPCWSTR, UINT, DWORD_PTR);

// Looked up once per process; a library that failed stays failed.
int bViewerLookedUp = 0;
HtmlHelpWFn pfnHtmlHelpW = nullptr;

HtmlHelpWFn GetViewer()
{
    if (bViewerLookedUp)
        return pfnHtmlHelpW;
    bViewerLookedUp = 1;
    wchar_t szPath[MAX_PATH];
    HMODULE hLib = nullptr;
    if (FindHtmlHelpLibrary(HKEY_LOCAL_MACHINE, kHtmlHelpClsidKey, szPath, MAX_PATH))
        hLib = LoadLibraryExW(szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hLib)
        hLib = LoadSystemLibrary(L"hhctrl.ocx");
    if (!hLib)
        return nullptr;
    pfnHtmlHelpW = reinterpret_cast<HtmlHelpWFn>(reinterpret_cast<void*>(GetProcAddress(hLib, MAKEINTRESOURCEA(15))));
    if (!pfnHtmlHelpW)
        pfnHtmlHelpW = reinterpret_cast<HtmlHelpWFn>(reinterpret_cast<void*>(GetProcAddress(hLib, "HtmlHelpW")));
    return pfnHtmlHelpW;
}

int HelpFilePath(wchar_t* pszPath, int nPath)
{
    DWORD n = GetModuleFileNameW(KVModule::Engine(), pszPath, static_cast<DWORD>(nPath));
    if (n == 0 || n >= static_cast<DWORD>(nPath))
        return 0;
    wchar_t* pszSlash = wcsrchr(pszPath, L'\\');
    size_t nFolder = pszSlash ? static_cast<size_t>(pszSlash - pszPath) + 1 : 0;
    if (nFolder + wcslen(kHelpFileName) + 1 > static_cast<size_t>(nPath))
        return 0;
    wcscpy(pszPath + nFolder, kHelpFileName);
    return 1;
}

} // namespace

int IsAbsoluteDrivePath(const wchar_t* psz)
{
    if (!psz)
        return 0;
    wchar_t c = psz[0];
    int bLetter = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    return bLetter && psz[1] == L':' && psz[2] == L'\\' && psz[3] != 0;
}

int ChooseHtmlHelpLibrary(const wchar_t* pszValue, DWORD dwType, const wchar_t* pszSystemDir, wchar_t* pszOut, int nOut,
                          ExpandFn pfnExpand)
{
    if (!pszOut || nOut <= 0)
        return 0;
    pszOut[0] = 0;
    if (pszValue && *pszValue && (dwType == REG_SZ || dwType == REG_EXPAND_SZ)) {
        wchar_t szExpanded[MAX_PATH];
        const wchar_t* pszPath = pszValue;
        if (dwType == REG_EXPAND_SZ) {
            DWORD n = (pfnExpand ? pfnExpand : ExpandEnvironmentStringsW)(pszValue, szExpanded, MAX_PATH);
            pszPath = n > 0 && n <= MAX_PATH ? szExpanded : nullptr;
        }
        if (pszPath && IsAbsoluteDrivePath(pszPath) && wcslen(pszPath) < static_cast<size_t>(nOut)) {
            wcscpy(pszOut, pszPath);
            return 1;
        }
    }
    _snwprintf(pszOut, static_cast<size_t>(nOut), L"%ls\\hhctrl.ocx", pszSystemDir ? pszSystemDir : L"");
    pszOut[nOut - 1] = 0;
    return 0;
}

int FindHtmlHelpLibrary(HKEY hRoot, const wchar_t* pszSubKey, wchar_t* pszOut, int nOut)
{
    wchar_t szSystem[MAX_PATH] = L"";
    UINT nSystem = GetSystemDirectoryW(szSystem, MAX_PATH);
    if (nSystem == 0 || nSystem >= MAX_PATH)
        szSystem[0] = 0;
    wchar_t szValue[MAX_PATH + 1] = L"";
    DWORD dwType = REG_NONE;
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hRoot, pszSubKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        DWORD cb = MAX_PATH * sizeof(wchar_t);
        if (RegQueryValueExW(hKey, nullptr, nullptr, &dwType, reinterpret_cast<BYTE*>(szValue), &cb) != ERROR_SUCCESS) {
            szValue[0] = 0;
            dwType = REG_NONE;
        }
        szValue[cb / sizeof(wchar_t) < MAX_PATH ? cb / sizeof(wchar_t) : MAX_PATH] = 0;
        RegCloseKey(hKey);
    }
    return ChooseHtmlHelpLibrary(szValue, dwType, szSystem, pszOut, nOut);
}

int CSHtmlHelp(HWND hWnd, const wchar_t* pszPage, UINT uCommand, DWORD_PTR dwData)
{
    HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    wchar_t szFile[MAX_PATH] = L"";
    int bHaveFile = HelpFilePath(szFile, MAX_PATH);
    DWORD dwAttr = bHaveFile ? GetFileAttributesW(szFile) : INVALID_FILE_ATTRIBUTES;
    if (dwAttr == INVALID_FILE_ATTRIBUTES || (dwAttr & FILE_ATTRIBUTE_DIRECTORY)) {
        SetCursor(hOld);
        MsgFmt(hWnd, MB_OK | MB_ICONERROR, StringIdArg(-IDS_HELP_FILE_MISSING), szFile);
        return 0;
    }
    HWND hViewer = nullptr;
    if (HtmlHelpWFn pfn = GetViewer()) {
        wchar_t szTopic[MAX_PATH + 512];
        _snwprintf(szTopic, MAX_PATH + 512, L"%ls::/%ls", szFile, pszPage ? pszPage : L"");
        szTopic[MAX_PATH + 511] = 0;
        hViewer = pfn(hWnd, szTopic, uCommand, dwData);
    }
    SetCursor(hOld);
    if (!hViewer) {
        Msg(hWnd, MB_OK | MB_ICONERROR, StringIdArg(-IDS_HTMLHELP_UNSUPPORTED));
        return 0;
    }
    return 1;
}
