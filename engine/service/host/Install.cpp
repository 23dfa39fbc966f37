// Installing, starting, stopping and removing the service.
#include "engine/service/host/Install.h"
#include "engine/service/host/InstallFolder.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/res/ServiceRes.h"
#include "engine/service/host/ServiceControl.h"
#include "engine/service/session/Signals.h"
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
BOOL(WINAPI* pfnChangeServiceConfig2W)(SC_HANDLE, DWORD, LPVOID) = ChangeServiceConfig2W;
BOOL(WINAPI* pfnStartServiceW)(SC_HANDLE, DWORD, LPCWSTR*) = StartServiceW;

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

// The box for a folder or deliverable that others can change; nonzero for Retry.
int AskRetryUnsafe(HWND hOwner, const wchar_t* pszUnsafe)
{
    return MsgFmt(hOwner, MB_RETRYCANCEL | MB_ICONERROR, StringIdArg(-IDS_SERVICE_UNSAFE_FOLDER), pszUnsafe) ==
           IDRETRY;
}

// One attempt to create, secure and start the service; nonzero when it started.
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
    if (!SecureService(service) || !SetRestartOnFailure(service))
        return 0;
    return pfnStartServiceW(service, 0, nullptr) ? 1 : 0;
}

// The service's command line as the service control manager holds it; 0 when unread.
int ReadServiceCmdLine(SC_HANDLE hService, wchar_t* pszBuf, int nBuf)
{
    DWORD cb = 0;
    if (QueryServiceConfigW(hService, nullptr, 0, &cb) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 0;
    BYTE* pBuf = new BYTE[cb];
    QUERY_SERVICE_CONFIGW* pConfig = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(pBuf);
    int bRead = QueryServiceConfigW(hService, pConfig, cb, &cb) && pConfig->lpBinaryPathName &&
                static_cast<int>(wcslen(pConfig->lpBinaryPathName)) < nBuf;
    if (bRead)
        wcscpy(pszBuf, pConfig->lpBinaryPathName);
    DWORD dwError = GetLastError();
    delete[] pBuf;
    SetLastError(dwError);
    return bRead;
}

// The service exists already: secured, given its recovery, pointed at this host when it runs
// another program, and unless it runs this host, set to start automatically and started.
// Nonzero when all of it succeeded; *pbRunning tells whether it ran this host before. When
// the other program's folder fails the check, pszUnsafe receives what failed.
int UpdateExisting(const wchar_t* pszExePath, int* pbRunning, wchar_t* pszUnsafe, int nUnsafe)
{
    pszUnsafe[0] = 0;
    DWORD dwState = 0;
    int bRunning = QueryServiceState(&dwState) && dwState == SERVICE_RUNNING;
    *pbRunning = 0;
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.h)
        return 0;
    ScHandle service(OpenServiceW(manager, kServiceName,
                                  SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS | SERVICE_START |
                                      SERVICE_STOP | WRITE_DAC));
    wchar_t szOwn[kPathChars], szCurrent[kPathChars];
    if (!service.h || !BuildServiceCmdLine(szOwn, kPathChars, pszExePath) ||
        !ReadServiceCmdLine(service, szCurrent, kPathChars))
        return 0;
    ExistingServicePlan plan = PlanExistingService(szCurrent, szOwn, bRunning);
    if (plan.bRepoint) {
        // The other program is judged for the report only: this host takes its place either way.
        wchar_t szOther[kPathChars];
        int bOtherSafe = ServiceExeOfCmdLine(szCurrent, szOther, kPathChars) &&
                         CheckInstallFolder(szOther, pszUnsafe, nUnsafe);
        if (bOtherSafe)
            pszUnsafe[0] = 0;
        if (!ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, szOwn, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr))
            return 0;
        pszUnsafe[0] = 0;
    } else {
        *pbRunning = bRunning;
    }
    if (!SecureService(service) || !SetRestartOnFailure(service))
        return 0;
    if (plan.bStop && !StopServiceAndWait(service))
        return 0;
    if (!plan.bStart)
        return 1;
    if (!EnsureAutoStart(service))
        return 0;
    if (pfnStartServiceW(service, 0, nullptr) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING)
        return 1;
    return 0;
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

int ServiceExeOfCmdLine(const wchar_t* pszCmdLine, wchar_t* pszBuf, int nBuf)
{
    pszBuf[0] = 0;
    const wchar_t* pszStart = pszCmdLine;
    const wchar_t* pszEnd = nullptr;
    if (*pszStart == L'"') {
        ++pszStart;
        pszEnd = wcschr(pszStart, L'"');
    } else {
        pszEnd = wcschr(pszStart, L' ');
    }
    size_t nLen = pszEnd ? static_cast<size_t>(pszEnd - pszStart) : wcslen(pszStart);
    if (nLen == 0 || nLen >= static_cast<size_t>(nBuf))
        return 0;
    wcsncpy(pszBuf, pszStart, nLen);
    pszBuf[nLen] = 0;
    return 1;
}

ExistingServicePlan PlanExistingService(const wchar_t* pszCurrentCmdLine, const wchar_t* pszOwnCmdLine, int bRunning)
{
    ExistingServicePlan plan = {};
    plan.bRepoint = _wcsicmp(pszCurrentCmdLine, pszOwnCmdLine) != 0;
    plan.bStop = plan.bRepoint && bRunning;
    plan.bStart = plan.bRepoint || !bRunning;
    return plan;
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

int SetRestartOnFailure(SC_HANDLE hService)
{
    SC_ACTION actions[3] = {{SC_ACTION_RESTART, kRestartDelayMs}, {SC_ACTION_RESTART, kRestartDelayMs},
                            {SC_ACTION_NONE, 0}};
    SERVICE_FAILURE_ACTIONSW failure = {};
    failure.dwResetPeriod = kFailureResetSeconds;
    failure.lpRebootMsg = nullptr;  // unchanged: none is ever set
    failure.lpCommand = nullptr;
    failure.cActions = 3;
    failure.lpsaActions = actions;
    if (!pfnChangeServiceConfig2W(hService, SERVICE_CONFIG_FAILURE_ACTIONS, &failure))
        return 0;
    // A service that stops itself with an error is restarted too, where the system has the
    // flag (Windows Vista on; before it the level is unknown).
    SERVICE_FAILURE_ACTIONS_FLAG flag = {TRUE};
    return pfnChangeServiceConfig2W(hService, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag) ||
                   GetLastError() == ERROR_INVALID_LEVEL
               ? 1
               : 0;
}

int InstallService(HWND hOwner, int bSilent)
{
    EnsureProductKey();
    wchar_t szExePath[kPathChars];
    BuildServiceExePath(szExePath, kPathChars);
    SetLastError(0);
    DWORD dwRemembered = 0;
    for (;;) {
        // A LocalSystem service from a folder that a user can change would run that user's
        // code; nothing is created, and a service that exists stays as it is.
        wchar_t szUnsafe[kPathChars];
        if (!CheckInstallFolder(szExePath, szUnsafe, kPathChars)) {
            dwRemembered = GetLastError();
            if (bSilent || !AskRetryUnsafe(hOwner, szUnsafe)) {
                SetLastError(dwRemembered);
                return 0;
            }
            continue;
        }
        if (CreateAndStart(szExePath)) {
            if (dwRemembered == 0 && !bSilent)
                Info(hOwner, IDS_SERVICE_LOADED);
            return 1;
        }
        dwRemembered = GetLastError();
        if (dwRemembered == ERROR_SERVICE_EXISTS) {
            int bRunning = 0;
            wchar_t szOther[kPathChars];
            if (UpdateExisting(szExePath, &bRunning, szOther, kPathChars)) {
                if (bRunning && !bSilent)
                    Info(hOwner, IDS_SERVICE_ALREADY_LOADED);
                return 1;
            }
            // Not pointed here, secured, given its recovery or started: a failure, but the
            // service was there before this install and is not removed.
            dwRemembered = GetLastError();
            if (szOther[0]) {
                if (bSilent || !AskRetryUnsafe(hOwner, szOther)) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    return 0;
                }
                continue;
            }
            if (bSilent || !AskRetry(hOwner, IDS_SERVICE_REGISTER_FAILED, dwRemembered)) {
                SetLastError(dwRemembered);
                return 0;
            }
            continue;
        }
        if (bSilent || !AskRetry(hOwner, IDS_SERVICE_REGISTER_FAILED, dwRemembered)) {
            StopAndDeleteService();
            SetLastError(dwRemembered);
            return 0;
        }
    }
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
