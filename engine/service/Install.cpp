// Installing, starting, stopping and removing the service.
#include "engine/service/Install.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/res/ServiceRes.h"
#include "engine/service/ServiceControl.h"
#include "engine/service/Signals.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"
#include <sddl.h>
#include <stdio.h>
#include <wchar.h>

const wchar_t kServiceSddl[] = L"D:(A;;CCLCSWRPWPDTLOCRRC;;;SY)(A;;CCDCLCSWRPWPDTLOCRSDRCWDWO;;;BA)"
                               L"(A;;CCLCSWLORC;;;IU)(A;;CCLCSWLORC;;;SU)";

BOOL(WINAPI* pfnSetServiceObjectSecurity)(SC_HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR) =
    SetServiceObjectSecurity;

namespace {

const int kPathChars = 260;

int Info(HWND hOwner, int nId)
{
    return Msg(hOwner, MB_OK | MB_ICONINFORMATION, StringIdArg(-nId));
}

// The failure box with the system's text for dwError; nonzero for Retry.
int AskRetry(HWND hOwner, int nId, DWORD dwError)
{
    SetLastError(dwError);
    return MsgLastError(hOwner, MB_RETRYCANCEL | MB_ICONERROR, -nId) == IDRETRY;
}

// Settings delivered only by Group Policy are read when the product key exists.
void EnsureProductKey()
{
    DWORD dwError = GetLastError();
    HKEY hKey = RegKey::OpenKey(kProductRootKey, 1);
    if (hKey && !RegKey::IsPredefinedRoot(hKey))
        RegCloseKey(hKey);
    SetLastError(dwError);
}

// One attempt to create and start the service; nonzero when it started.
int CreateAndStart(const wchar_t* pszExePath)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager.h)
        return 0;
    wchar_t szCmdLine[kPathChars];
    if (!BuildServiceCmdLine(szCmdLine, kPathChars, pszExePath))
        return 0;
    ScHandle service(CreateServiceW(manager, kServiceName, kServiceName,
                                    SERVICE_START | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_CONFIG | WRITE_DAC,
                                    SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, szCmdLine,
                                    nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service.h)
        return 0;
    if (!SecureService(service))
        return 0;
    return StartServiceW(service, 0, nullptr) ? 1 : 0;
}

// The service exists already: secured, set to start automatically and started.
void RestartExisting()
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.h)
        return;
    ScHandle service(OpenServiceW(manager, kServiceName,
                                  SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS | SERVICE_START |
                                      WRITE_DAC));
    if (!service.h)
        return;
    SecureService(service);
    EnsureAutoStart(service);
    StartServiceW(service, 0, nullptr);
}

// Secures a running existing service; its state and configuration stay as they are.
void SecureExisting()
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.h)
        return;
    ScHandle service(OpenServiceW(manager, kServiceName, WRITE_DAC));
    if (service.h)
        SecureService(service);
}

} // namespace

int BuildServiceExePath(wchar_t* pszBuf, int nBuf)
{
    const wchar_t* pszExeName = sizeof(void*) == 8 ? L"KV64.EXE" : L"KV32.EXE";
    wchar_t szModule[kPathChars] = L"";
    DWORD n = GetModuleFileNameW(KVModule::Engine(), szModule, kPathChars);
    if (n == 0 || n >= static_cast<DWORD>(kPathChars))
        szModule[0] = 0;
    wchar_t* pszSlash = wcsrchr(szModule, L'\\');
    if (pszSlash)
        pszSlash[1] = 0;
    else
        szModule[0] = 0;
    int nLen = szModule[0] ? _snwprintf(pszBuf, static_cast<size_t>(nBuf), L"%s%s", szModule, pszExeName) : 0;
    if (nLen <= 0 || nLen >= nBuf) {
        n = GetModuleFileNameW(nullptr, pszBuf, static_cast<DWORD>(nBuf));
        if (n == 0 || n >= static_cast<DWORD>(nBuf)) {
            pszBuf[0] = 0;
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
    }
    return 1;
}

int BuildServiceCmdLine(wchar_t* pszBuf, int nBuf, const wchar_t* pszExePath)
{
    int n = _snwprintf(pszBuf, static_cast<size_t>(nBuf), L"\"%s\" /service", pszExePath);
    if (n < 0 || n >= nBuf) {
        pszBuf[0] = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    return 1;
}

int SecureService(SC_HANDLE hService)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kServiceSddl, SDDL_REVISION_1, &pSD, nullptr))
        return 0;
    BOOL bDone = pfnSetServiceObjectSecurity(hService, DACL_SECURITY_INFORMATION, pSD);
    DWORD dwError = GetLastError();
    LocalFree(pSD);
    SetLastError(dwError);
    return bDone ? 1 : 0;
}

int InstallService(HWND hOwner, int bSilent)
{
    EnsureProductKey();
    wchar_t szExePath[kPathChars];
    BuildServiceExePath(szExePath, kPathChars);
    SetLastError(0);
    DWORD dwRemembered = 0;
    for (;;) {
        if (CreateAndStart(szExePath)) {
            if (dwRemembered == 0 && !bSilent)
                Info(hOwner, IDS_SERVICE_LOADED);
            return 1;
        }
        dwRemembered = GetLastError();
        if (dwRemembered == ERROR_SERVICE_EXISTS)
            break;
        if (bSilent || !AskRetry(hOwner, IDS_SERVICE_REGISTER_FAILED, dwRemembered)) {
            StopAndDeleteService();
            SetLastError(dwRemembered);
            return 0;
        }
    }
    DWORD dwState = 0;
    if (QueryServiceState(&dwState) && dwState == SERVICE_RUNNING) {
        SecureExisting();
        if (!bSilent)
            Info(hOwner, IDS_SERVICE_ALREADY_LOADED);
        return 1;
    }
    RestartExisting();
    return 1;
}

int UninstallService(HWND hOwner, int bSilent)
{
    SetLastError(0);
    if (StopAndDeleteService()) {
        if (!bSilent)
            Info(hOwner, IDS_SERVICE_UNLOADED);
        return 1;
    }
    DWORD dwError = GetLastError();
    for (;;) {
        if (dwError == ERROR_SERVICE_DOES_NOT_EXIST) {
            if (!bSilent)
                Info(hOwner, IDS_SERVICE_ALREADY_UNLOADED);
            return 1;
        }
        if (dwError == ERROR_SERVICE_MARKED_FOR_DELETE) {
            if (!bSilent)
                Info(hOwner, IDS_SERVICE_STOPS_AFTER_RESTART);
            return 1;
        }
        if (bSilent || !AskRetry(hOwner, IDS_SERVICE_UNREGISTER_FAILED, dwError)) {
            SetLastError(dwError);
            return 0;
        }
        DWORD dwBefore = dwError;
        SetLastError(0);
        if (StopAndDeleteService()) {
            if (dwBefore == 0)
                Info(hOwner, IDS_SERVICE_UNLOADED);
            return 1;
        }
        dwError = GetLastError();
    }
}
