// WtsApi32: terminal-services entry points resolved at run time; null when missing.
#include "foundation/WtsApi32.h"
#include "foundation/SystemLibrary.h"

WtsApi32::PFNQueryUserToken WtsApi32::pfnWTSQueryUserToken = nullptr;
WtsApi32::PFNLogoffSession WtsApi32::pfnWTSLogoffSession = nullptr;
WtsApi32::PFNFreeMemory WtsApi32::pfnWTSFreeMemory = nullptr;
WtsApi32::PFNQuerySessionInformation WtsApi32::pfnWTSQuerySessionInformation = nullptr;
WtsApi32::PFNGetActiveConsoleSessionId WtsApi32::pfnWTSGetActiveConsoleSessionId = nullptr;
WtsApi32::PFNUnRegisterSessionNotification WtsApi32::pfnWTSUnRegisterSessionNotification = nullptr;
WtsApi32::PFNRegisterSessionNotification WtsApi32::pfnWTSRegisterSessionNotification = nullptr;
WtsApi32::PFNEnumerateSessions WtsApi32::pfnWTSEnumerateSessions = nullptr;
WtsApi32::PFNSendMessage WtsApi32::pfnWTSSendMessage = nullptr;
WtsApi32::PFNEnumerateProcessesEx WtsApi32::pfnWTSEnumerateProcessesEx = nullptr;
WtsApi32::PFNFreeMemoryEx WtsApi32::pfnWTSFreeMemoryEx = nullptr;

namespace {

template <typename T>
T Lookup(HMODULE hModule, const char* pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
}

} // namespace

WtsApi32::WtsApi32()
{
    hModule = LoadSystemLibrary(L"wtsapi32.dll");
    if (!hModule)
        return;
    pfnWTSRegisterSessionNotification = Lookup<PFNRegisterSessionNotification>(hModule, "WTSRegisterSessionNotification");
    pfnWTSUnRegisterSessionNotification = Lookup<PFNUnRegisterSessionNotification>(hModule, "WTSUnRegisterSessionNotification");
    HMODULE hKernel = GetModuleHandleW(L"KERNEL32");
    if (hKernel)
        pfnWTSGetActiveConsoleSessionId = Lookup<PFNGetActiveConsoleSessionId>(hKernel, "WTSGetActiveConsoleSessionId");
    pfnWTSQuerySessionInformation = Lookup<PFNQuerySessionInformation>(hModule, "WTSQuerySessionInformationW");
    pfnWTSFreeMemory = Lookup<PFNFreeMemory>(hModule, "WTSFreeMemory");
    pfnWTSLogoffSession = Lookup<PFNLogoffSession>(hModule, "WTSLogoffSession");
    pfnWTSQueryUserToken = Lookup<PFNQueryUserToken>(hModule, "WTSQueryUserToken");
    pfnWTSEnumerateSessions = Lookup<PFNEnumerateSessions>(hModule, "WTSEnumerateSessionsW");
    pfnWTSSendMessage = Lookup<PFNSendMessage>(hModule, "WTSSendMessageW");
    pfnWTSEnumerateProcessesEx = Lookup<PFNEnumerateProcessesEx>(hModule, "WTSEnumerateProcessesExW");
    pfnWTSFreeMemoryEx = Lookup<PFNFreeMemoryEx>(hModule, "WTSFreeMemoryExW");
}

WtsApi32::~WtsApi32()
{
    if (!hModule)
        return;
    FreeLibrary(hModule);
    hModule = nullptr;
    pfnWTSQueryUserToken = nullptr;
    pfnWTSLogoffSession = nullptr;
    pfnWTSFreeMemory = nullptr;
    pfnWTSQuerySessionInformation = nullptr;
    pfnWTSGetActiveConsoleSessionId = nullptr;
    pfnWTSUnRegisterSessionNotification = nullptr;
    pfnWTSRegisterSessionNotification = nullptr;
    pfnWTSEnumerateSessions = nullptr;
    pfnWTSSendMessage = nullptr;
    pfnWTSEnumerateProcessesEx = nullptr;
    pfnWTSFreeMemoryEx = nullptr;
}

WtsApi32& WtsApi32::Load()
{
    static WtsApi32 instance;
    return instance;
}

BOOL WtsApi32::WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags)
{
    Load();
    return pfnWTSRegisterSessionNotification ? pfnWTSRegisterSessionNotification(hWnd, dwFlags) : FALSE;
}

BOOL WtsApi32::WTSUnRegisterSessionNotification(HWND hWnd)
{
    Load();
    return pfnWTSUnRegisterSessionNotification ? pfnWTSUnRegisterSessionNotification(hWnd) : FALSE;
}

DWORD WtsApi32::WTSGetActiveConsoleSessionId()
{
    Load();
    return pfnWTSGetActiveConsoleSessionId ? pfnWTSGetActiveConsoleSessionId() : 0;
}

BOOL WtsApi32::WTSQuerySessionInformationW(HANDLE hServer, DWORD dwSessionId, WTS_INFO_CLASS infoClass,
                                           LPWSTR* ppBuffer, DWORD* pdwBytes)
{
    Load();
    return pfnWTSQuerySessionInformation ? pfnWTSQuerySessionInformation(hServer, dwSessionId, infoClass, ppBuffer, pdwBytes)
                                         : FALSE;
}

void WtsApi32::WTSFreeMemory(PVOID pMemory)
{
    Load();
    if (pfnWTSFreeMemory)
        pfnWTSFreeMemory(pMemory);
}

BOOL WtsApi32::WTSLogoffSession(HANDLE hServer, DWORD dwSessionId, BOOL bWait)
{
    Load();
    return pfnWTSLogoffSession ? pfnWTSLogoffSession(hServer, dwSessionId, bWait) : FALSE;
}

BOOL WtsApi32::WTSQueryUserToken(ULONG nSessionId, PHANDLE phToken)
{
    Load();
    return pfnWTSQueryUserToken ? pfnWTSQueryUserToken(nSessionId, phToken) : FALSE;
}

BOOL WtsApi32::WTSEnumerateSessionsW(HANDLE hServer, DWORD dwReserved, DWORD dwVersion, PWTS_SESSION_INFOW* ppSessions,
                                     DWORD* pdwCount)
{
    Load();
    if (!pfnWTSEnumerateSessions) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return pfnWTSEnumerateSessions(hServer, dwReserved, dwVersion, ppSessions, pdwCount);
}

BOOL WtsApi32::WTSSendMessageW(HANDLE hServer, DWORD dwSessionId, LPWSTR pszTitle, DWORD cbTitle, LPWSTR pszText,
                               DWORD cbText, DWORD dwStyle, DWORD dwTimeout, DWORD* pdwResponse, BOOL bWait)
{
    Load();
    if (!pfnWTSSendMessage) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return pfnWTSSendMessage(hServer, dwSessionId, pszTitle, cbTitle, pszText, cbText, dwStyle, dwTimeout, pdwResponse,
                             bWait);
}

BOOL WtsApi32::WTSEnumerateProcessesExW(HANDLE hServer, DWORD dwSessionId, LPWSTR* ppRecords, DWORD* pdwCount)
{
    Load();
    if (!pfnWTSEnumerateProcessesEx || !pfnWTSFreeMemoryEx) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    DWORD dwLevel = 1;
    return pfnWTSEnumerateProcessesEx(hServer, &dwLevel, dwSessionId, ppRecords, pdwCount);
}

void WtsApi32::WTSFreeProcessInfoEx(LPWSTR pRecords, DWORD dwCount)
{
    Load();
    // WTSTypeProcessInfoLevel1
    if (pRecords && pfnWTSFreeMemoryEx)
        pfnWTSFreeMemoryEx(1, pRecords, dwCount);
}
