// WtsApi32: terminal-services entry points resolved at run time; null when missing.
#pragma once
#include <windows.h>
#include <wtsapi32.h>

class WtsApi32 {
public:
    typedef BOOL (WINAPI* PFNRegisterSessionNotification)(HWND, DWORD);
    typedef BOOL (WINAPI* PFNUnRegisterSessionNotification)(HWND);
    typedef DWORD (WINAPI* PFNGetActiveConsoleSessionId)();
    typedef BOOL (WINAPI* PFNQuerySessionInformation)(HANDLE, DWORD, WTS_INFO_CLASS, LPWSTR*, DWORD*);
    typedef void (WINAPI* PFNFreeMemory)(PVOID);
    typedef BOOL (WINAPI* PFNLogoffSession)(HANDLE, DWORD, BOOL);
    typedef BOOL (WINAPI* PFNQueryUserToken)(ULONG, PHANDLE);
    typedef BOOL (WINAPI* PFNEnumerateSessions)(HANDLE, DWORD, DWORD, PWTS_SESSION_INFOW*, DWORD*);
    typedef BOOL (WINAPI* PFNSendMessage)(HANDLE, DWORD, LPWSTR, DWORD, LPWSTR, DWORD, DWORD, DWORD, DWORD*, BOOL);
    typedef BOOL (WINAPI* PFNEnumerateProcessesEx)(HANDLE, DWORD*, DWORD, LPWSTR*, DWORD*);
    typedef BOOL (WINAPI* PFNFreeMemoryEx)(int, PVOID, ULONG);

    // The terminal-services library, loaded by its full path in the system directory.
    HMODULE hModule = nullptr;

    // Filled on first use (Load or any wrapper) and unchanged until the process ends; read a
    // pointer directly only after Load. Kept together, in this order.
    static PFNQueryUserToken pfnWTSQueryUserToken;
    static PFNLogoffSession pfnWTSLogoffSession;
    static PFNFreeMemory pfnWTSFreeMemory;
    static PFNQuerySessionInformation pfnWTSQuerySessionInformation;
    static PFNGetActiveConsoleSessionId pfnWTSGetActiveConsoleSessionId;
    static PFNUnRegisterSessionNotification pfnWTSUnRegisterSessionNotification;
    static PFNRegisterSessionNotification pfnWTSRegisterSessionNotification;
    // The service's own entry points, kept apart from the set above.
    static PFNEnumerateSessions pfnWTSEnumerateSessions;
    static PFNSendMessage pfnWTSSendMessage;
    // The processor sample's (Windows 7 and later).
    static PFNEnumerateProcessesEx pfnWTSEnumerateProcessesEx;
    static PFNFreeMemoryEx pfnWTSFreeMemoryEx;

    WtsApi32();
    ~WtsApi32();
    WtsApi32(const WtsApi32&) = delete;
    WtsApi32& operator=(const WtsApi32&) = delete;

    // The process's one instance, built on first call (thread-safe).
    static WtsApi32& Load();

    // Each calls through its pointer; a missing entry point returns FALSE (0) and does
    // nothing, WTSFreeMemory just returns.
    static BOOL WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags);
    static BOOL WTSUnRegisterSessionNotification(HWND hWnd);
    static DWORD WTSGetActiveConsoleSessionId();
    static BOOL WTSQuerySessionInformationW(HANDLE hServer, DWORD dwSessionId, WTS_INFO_CLASS infoClass,
                                            LPWSTR* ppBuffer, DWORD* pdwBytes);
    static void WTSFreeMemory(PVOID pMemory);
    static BOOL WTSLogoffSession(HANDLE hServer, DWORD dwSessionId, BOOL bWait);
    static BOOL WTSQueryUserToken(ULONG nSessionId, PHANDLE phToken);
    static BOOL WTSEnumerateSessionsW(HANDLE hServer, DWORD dwReserved, DWORD dwVersion,
                                      PWTS_SESSION_INFOW* ppSessions, DWORD* pdwCount);
    // Level 1 (KVProcessInfoEx records) of the processes of one session; the records are freed
    // with WTSFreeProcessInfoEx. FALSE (ERROR_PROC_NOT_FOUND) where the system lacks either.
    static BOOL WTSEnumerateProcessesExW(HANDLE hServer, DWORD dwSessionId, LPWSTR* ppRecords, DWORD* pdwCount);
    static void WTSFreeProcessInfoEx(LPWSTR pRecords, DWORD dwCount);
    static BOOL WTSSendMessageW(HANDLE hServer, DWORD dwSessionId, LPWSTR pszTitle, DWORD cbTitle, LPWSTR pszText,
                                DWORD cbText, DWORD dwStyle, DWORD dwTimeout, DWORD* pdwResponse, BOOL bWait);
};

// One record of WTSEnumerateProcessesExW at level 1, as the system lays it out
// (WTS_PROCESS_INFO_EXW); times in 100 ns units.
struct KVProcessInfoEx {
    DWORD SessionId;
    DWORD ProcessId;
    LPWSTR pProcessName;
    PSID pUserSid;
    DWORD NumberOfThreads;
    DWORD HandleCount;
    DWORD PagefileUsage;
    DWORD PeakPagefileUsage;
    DWORD WorkingSetSize;
    DWORD PeakWorkingSetSize;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER KernelTime;
};
