// SystemApi: late-bound entry points of system libraries (see SystemApi.h).
#include "foundation/SystemApi.h"
#include "foundation/SystemLibrary.h"
#include <shlobj.h>
#include <userenv.h>

namespace {

// A library loaded once on first use and kept until the process ends. bByName loads it by
// its plain name instead, so that the process's activation context picks its version.
struct LateLibrary {
    const wchar_t* pszFile;
    bool bByName;
    HMODULE volatile hModule;
};

LateLibrary shell32 = {L"shell32.dll", false, nullptr};
LateLibrary ole32 = {L"ole32.dll", false, nullptr};
LateLibrary netapi32 = {L"netapi32.dll", false, nullptr};
LateLibrary userenv = {L"userenv.dll", false, nullptr};
// The common controls are a side-by-side assembly: the manifest's version 6 is found only
// by name (a path would always give the system directory's older one).
LateLibrary comctl32 = {L"comctl32.dll", true, nullptr};
LateLibrary comdlg32 = {L"comdlg32.dll", false, nullptr};

HMODULE ModuleOf(LateLibrary& lib)
{
    PVOID volatile* ppSlot = reinterpret_cast<PVOID volatile*>(&lib.hModule);
    HMODULE hModule = static_cast<HMODULE>(InterlockedCompareExchangePointer(ppSlot, nullptr, nullptr));
    if (hModule)
        return hModule;
    hModule = lib.bByName ? LoadLibraryW(lib.pszFile) : LoadSystemLibrary(lib.pszFile);
    if (!hModule)
        return nullptr;
    // Another thread may have loaded it meanwhile: keep one reference.
    HMODULE hFirst = static_cast<HMODULE>(InterlockedCompareExchangePointer(ppSlot, hModule, nullptr));
    if (hFirst) {
        FreeLibrary(hModule);
        hModule = hFirst;
    }
    return hModule;
}

// The entry point, or null with the last error set (never to ERROR_SUCCESS).
// Fn is named with decltype, which refers to the system function without importing it.
template <typename Fn>
Fn Entry(LateLibrary& lib, const char* pszName)
{
    HMODULE hModule = ModuleOf(lib);
    if (!hModule) {
        if (GetLastError() == ERROR_SUCCESS)
            SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    FARPROC pfn = GetProcAddress(hModule, pszName);
    if (!pfn && GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(pfn));
}

} // namespace

namespace SystemApi {

HRESULT SHGetFolderPathW(HWND hWnd, int nFolder, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath)
{
    auto pfn = Entry<decltype(&::SHGetFolderPathW)>(shell32, "SHGetFolderPathW");
    return pfn ? pfn(hWnd, nFolder, hToken, dwFlags, pszPath) : HRESULT_FROM_WIN32(GetLastError());
}

int SHCreateDirectoryExW(HWND hWnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* pSa)
{
    auto pfn = Entry<decltype(&::SHCreateDirectoryExW)>(shell32, "SHCreateDirectoryExW");
    return pfn ? pfn(hWnd, pszPath, pSa) : static_cast<int>(GetLastError());
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pInfo)
{
    auto pfn = Entry<decltype(&::ShellExecuteExW)>(shell32, "ShellExecuteExW");
    return pfn ? pfn(pInfo) : FALSE;
}

BOOL IsUserAnAdmin()
{
    auto pfn = Entry<decltype(&::IsUserAnAdmin)>(shell32, "IsUserAnAdmin");
    return pfn ? pfn() : FALSE;
}

void DragAcceptFiles(HWND hWnd, BOOL bAccept)
{
    auto pfn = Entry<decltype(&::DragAcceptFiles)>(shell32, "DragAcceptFiles");
    if (pfn)
        pfn(hWnd, bAccept);
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR pszFile, UINT cch)
{
    if (pszFile && cch)
        pszFile[0] = L'\0';
    auto pfn = Entry<decltype(&::DragQueryFileW)>(shell32, "DragQueryFileW");
    return pfn ? pfn(hDrop, iFile, pszFile, cch) : 0;
}

void DragFinish(HDROP hDrop)
{
    auto pfn = Entry<decltype(&::DragFinish)>(shell32, "DragFinish");
    if (pfn)
        pfn(hDrop);
}

HRESULT SetCurrentProcessExplicitAppUserModelID(PCWSTR pszAppId)
{
    typedef HRESULT(WINAPI * Fn)(PCWSTR);
    Fn pfn = Entry<Fn>(shell32, "SetCurrentProcessExplicitAppUserModelID");
    return pfn ? pfn(pszAppId) : E_NOTIMPL;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN pOuter, DWORD dwContext, REFIID iid, LPVOID* ppv)
{
    if (ppv)
        *ppv = nullptr;
    auto pfn = Entry<decltype(&::CoCreateInstance)>(ole32, "CoCreateInstance");
    return pfn ? pfn(clsid, pOuter, dwContext, iid, ppv) : HRESULT_FROM_WIN32(GetLastError());
}

HRESULT CoInitialize(LPVOID pReserved)
{
    auto pfn = Entry<decltype(&::CoInitialize)>(ole32, "CoInitialize");
    return pfn ? pfn(pReserved) : HRESULT_FROM_WIN32(GetLastError());
}

void CoUninitialize()
{
    auto pfn = Entry<decltype(&::CoUninitialize)>(ole32, "CoUninitialize");
    if (pfn)
        pfn();
}

void ReleaseStgMedium(STGMEDIUM* pMedium)
{
    auto pfn = Entry<decltype(&::ReleaseStgMedium)>(ole32, "ReleaseStgMedium");
    if (pfn)
        pfn(pMedium);
}

NET_API_STATUS NetUserGetLocalGroups(LPCWSTR pszServer, LPCWSTR pszUser, DWORD dwLevel, DWORD dwFlags,
                                     LPBYTE* ppBuf, DWORD dwPrefMax, LPDWORD pdwRead, LPDWORD pdwTotal)
{
    if (ppBuf)
        *ppBuf = nullptr;
    auto pfn = Entry<decltype(&::NetUserGetLocalGroups)>(netapi32, "NetUserGetLocalGroups");
    return pfn ? pfn(pszServer, pszUser, dwLevel, dwFlags, ppBuf, dwPrefMax, pdwRead, pdwTotal) : GetLastError();
}

NET_API_STATUS NetUserGetGroups(LPCWSTR pszServer, LPCWSTR pszUser, DWORD dwLevel, LPBYTE* ppBuf,
                                DWORD dwPrefMax, LPDWORD pdwRead, LPDWORD pdwTotal)
{
    if (ppBuf)
        *ppBuf = nullptr;
    auto pfn = Entry<decltype(&::NetUserGetGroups)>(netapi32, "NetUserGetGroups");
    return pfn ? pfn(pszServer, pszUser, dwLevel, ppBuf, dwPrefMax, pdwRead, pdwTotal) : GetLastError();
}

NET_API_STATUS NetGetAnyDCName(LPCWSTR pszServer, LPCWSTR pszDomain, LPBYTE* ppBuf)
{
    if (ppBuf)
        *ppBuf = nullptr;
    auto pfn = Entry<decltype(&::NetGetAnyDCName)>(netapi32, "NetGetAnyDCName");
    return pfn ? pfn(pszServer, pszDomain, ppBuf) : GetLastError();
}

NET_API_STATUS NetApiBufferFree(LPVOID pBuf)
{
    auto pfn = Entry<decltype(&::NetApiBufferFree)>(netapi32, "NetApiBufferFree");
    return pfn ? pfn(pBuf) : GetLastError();
}

NET_API_STATUS NetGetJoinInformation(LPCWSTR pszServer, LPWSTR* ppszName, PNETSETUP_JOIN_STATUS pStatus)
{
    if (ppszName)
        *ppszName = nullptr;
    if (pStatus)
        *pStatus = NetSetupUnknownStatus;
    auto pfn = Entry<decltype(&::NetGetJoinInformation)>(netapi32, "NetGetJoinInformation");
    return pfn ? pfn(pszServer, ppszName, pStatus) : GetLastError();
}

BOOL RegisterGPNotification(HANDLE hEvent, BOOL bMachine)
{
    auto pfn = Entry<decltype(&::RegisterGPNotification)>(userenv, "RegisterGPNotification");
    return pfn ? pfn(hEvent, bMachine) : FALSE;
}

BOOL UnregisterGPNotification(HANDLE hEvent)
{
    auto pfn = Entry<decltype(&::UnregisterGPNotification)>(userenv, "UnregisterGPNotification");
    return pfn ? pfn(hEvent) : FALSE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* pIcc)
{
    auto pfn = Entry<decltype(&::InitCommonControlsEx)>(comctl32, "InitCommonControlsEx");
    return pfn ? pfn(pIcc) : FALSE;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* pOfn)
{
    auto pfn = Entry<decltype(&::GetOpenFileNameW)>(comdlg32, "GetOpenFileNameW");
    return pfn ? pfn(pOfn) : FALSE;
}

BOOL GetSaveFileNameW(OPENFILENAMEW* pOfn)
{
    auto pfn = Entry<decltype(&::GetSaveFileNameW)>(comdlg32, "GetSaveFileNameW");
    return pfn ? pfn(pOfn) : FALSE;
}

DWORD CommDlgExtendedError()
{
    auto pfn = Entry<decltype(&::CommDlgExtendedError)>(comdlg32, "CommDlgExtendedError");
    return pfn ? pfn() : CDERR_INITIALIZATION;
}

} // namespace SystemApi
