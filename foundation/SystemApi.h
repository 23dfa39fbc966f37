// SystemApi: entry points of system libraries that only some roles call, resolved at the
// first call from the library in the system directory. The engine library imports none of
// these libraries, so a process that never calls into one (the session monitor runs in
// every session) never maps it.
//
// Each has the signature of the system function it stands for. When the library or the
// entry point cannot be found, each fails the way that function reports failures: an
// HRESULT from the last error, a Win32 or network status code, or FALSE with the last error
// set; out-pointers are nulled first.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <lm.h>
#include <lmjoin.h>
#include <objidl.h>
#include <shellapi.h>

namespace SystemApi {

// shell32
HRESULT SHGetFolderPathW(HWND hWnd, int nFolder, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
int SHCreateDirectoryExW(HWND hWnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* pSa);
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pInfo);
BOOL IsUserAnAdmin();
// Files dropped on a window; nothing is accepted, read or freed without shell32.
void DragAcceptFiles(HWND hWnd, BOOL bAccept);
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR pszFile, UINT cch);
void DragFinish(HDROP hDrop);
// Windows 7 and later; E_NOTIMPL (with ERROR_PROC_NOT_FOUND) where shell32 lacks it.
HRESULT SetCurrentProcessExplicitAppUserModelID(PCWSTR pszAppId);

// ole32
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN pOuter, DWORD dwContext, REFIID iid, LPVOID* ppv);
HRESULT CoInitialize(LPVOID pReserved);
void CoUninitialize();
// Frees the medium as its owner asks; without ole32 the medium is left as it is.
void ReleaseStgMedium(STGMEDIUM* pMedium);

// netapi32
NET_API_STATUS NetUserGetLocalGroups(LPCWSTR pszServer, LPCWSTR pszUser, DWORD dwLevel, DWORD dwFlags,
                                     LPBYTE* ppBuf, DWORD dwPrefMax, LPDWORD pdwRead, LPDWORD pdwTotal);
NET_API_STATUS NetUserGetGroups(LPCWSTR pszServer, LPCWSTR pszUser, DWORD dwLevel, LPBYTE* ppBuf,
                                DWORD dwPrefMax, LPDWORD pdwRead, LPDWORD pdwTotal);
NET_API_STATUS NetGetAnyDCName(LPCWSTR pszServer, LPCWSTR pszDomain, LPBYTE* ppBuf);
NET_API_STATUS NetApiBufferFree(LPVOID pBuf);
NET_API_STATUS NetGetJoinInformation(LPCWSTR pszServer, LPWSTR* ppszName, PNETSETUP_JOIN_STATUS pStatus);

// userenv
BOOL RegisterGPNotification(HANDLE hEvent, BOOL bMachine);
BOOL UnregisterGPNotification(HANDLE hEvent);

// comctl32
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* pIcc);

// comdlg32: the common file dialogs. Without the library both return FALSE and
// CommDlgExtendedError answers CDERR_INITIALIZATION.
BOOL GetOpenFileNameW(OPENFILENAMEW* pOfn);
BOOL GetSaveFileNameW(OPENFILENAMEW* pOfn);
DWORD CommDlgExtendedError();

} // namespace SystemApi
