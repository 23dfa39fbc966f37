// Terminal-services stand-in (wtsapi32.dll) for tests: plays the scripted sessions of
// WtsStore and records every log-off, message, token request and notification registration.
#include "tests/standins/wtsapi32/WtsStore.h"
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

// The shapes the terminal-services interface hands out, as its callers read them.
namespace {

const DWORD dwCurrentSession = 0xFFFFFFFF;

struct SessionInfoW {
    DWORD SessionId;
    LPWSTR pWinStationName;
    int State;
};

struct WtsInfoW {
    int State;
    DWORD SessionId;
    DWORD IncomingBytes;
    DWORD OutgoingBytes;
    DWORD IncomingFrames;
    DWORD OutgoingFrames;
    DWORD IncomingCompressedBytes;
    DWORD OutgoingCompressedBytes;
    WCHAR WinStationName[32];
    WCHAR Domain[17];
    WCHAR UserName[21];
    LARGE_INTEGER ConnectTime;
    LARGE_INTEGER DisconnectTime;
    LARGE_INTEGER LastInputTime;
    LARGE_INTEGER LogonTime;
    LARGE_INTEGER CurrentTime;
};

struct ProcessInfoExW {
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

// The head of one record of the system's process list (information class 5).
struct SystemProcessRecord {
    ULONG NextEntryOffset;
    ULONG NumberOfThreads;
    LARGE_INTEGER WorkingSetPrivateSize;
    ULONG HardFaultCount;
    ULONG NumberOfThreadsHighWatermark;
    ULONGLONG CycleTime;
    LARGE_INTEGER CreateTime;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER KernelTime;
    USHORT NameLength;
    USHORT NameMaximumLength;
    PWSTR NameBuffer;
    LONG BasePriority;
    HANDLE UniqueProcessId;
    HANDLE InheritedFromUniqueProcessId;
    ULONG HandleCount;
    ULONG SessionId;
};

const DWORD dwAnySession = 0xFFFFFFFE;

enum InfoClass {
    InfoSessionId = 4,
    InfoUserName = 5,
    InfoWinStationName = 6,
    InfoDomainName = 7,
    InfoConnectState = 8,
    InfoClientProtocolType = 16,
    InfoSessionInfo = 24,
};

HMODULE hSelf = nullptr;

std::wstring Num(DWORD dw)
{
    wchar_t sz[16];
    _snwprintf(sz, 16, L"%lu", dw);
    return sz;
}

std::wstring Hex(ULONG_PTR u)
{
    wchar_t sz[24];
    _snwprintf(sz, 24, L"0x%llX", static_cast<unsigned long long>(u));
    return sz;
}

std::wstring ModulePath()
{
    wchar_t sz[MAX_PATH] = L"";
    GetModuleFileNameW(hSelf, sz, MAX_PATH);
    return sz;
}

void Record(const wchar_t* pszKind, DWORD dwSession, BOOL bOk, WtsStore::Fields more)
{
    WtsStore::Fields fields = { { L"kind", pszKind }, { L"session", Num(dwSession) },
                                { L"pid", Num(GetCurrentProcessId()) }, { L"ok", bOk ? L"1" : L"0" },
                                { L"module", ModulePath() } };
    fields.insert(fields.end(), more.begin(), more.end());
    WtsStore::AppendRecord(fields);
}

DWORD OwnSession()
{
    DWORD dw = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &dw);
    return dw;
}

std::vector<WtsStore::Session> Sessions()
{
    std::vector<WtsStore::Session> sessions;
    if (WtsStore::ReadSessions(sessions))
        return sessions;
    WtsStore::Session s;
    s.dwId = OwnSession();
    s.nState = 0;
    wchar_t sz[256];
    DWORD cch = 256;
    if (GetUserNameW(sz, &cch))
        s.sUser = sz;
    cch = 256;
    if (GetComputerNameW(sz, &cch))
        s.sDomain = sz;
    s.sStation = L"Console";
    sessions.push_back(s);
    return sessions;
}

int FindSession(DWORD dwId, WtsStore::Session& out)
{
    if (dwId == dwCurrentSession)
        dwId = OwnSession();
    for (const WtsStore::Session& s : Sessions()) {
        if (s.dwId == dwId) {
            out = s;
            return 1;
        }
    }
    return 0;
}

// A scripted failure of the function: sets its error and returns nonzero.
int Fails(const wchar_t* pszFunction)
{
    DWORD dwError = WtsStore::FailureOf(pszFunction);
    if (dwError)
        SetLastError(dwError);
    return dwError != 0;
}

void* Alloc(size_t cb)
{
    void* p = LocalAlloc(LPTR, cb);
    if (!p)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

BOOL ReturnString(const std::wstring& s, LPWSTR* ppBuffer, DWORD* pdwBytes)
{
    DWORD cb = static_cast<DWORD>((s.size() + 1) * sizeof(wchar_t));
    wchar_t* p = static_cast<wchar_t*>(Alloc(cb));
    if (!p)
        return FALSE;
    memcpy(p, s.c_str(), cb);
    *ppBuffer = p;
    *pdwBytes = cb;
    return TRUE;
}

BOOL ReturnBlock(const void* pData, DWORD cb, LPWSTR* ppBuffer, DWORD* pdwBytes)
{
    void* p = Alloc(cb);
    if (!p)
        return FALSE;
    memcpy(p, pData, cb);
    *ppBuffer = static_cast<LPWSTR>(p);
    *pdwBytes = cb;
    return TRUE;
}

void CopyInto(WCHAR* pszOut, size_t nChars, const std::wstring& s)
{
    size_t n = s.size() < nChars - 1 ? s.size() : nChars - 1;
    memcpy(pszOut, s.c_str(), n * sizeof(WCHAR));
    pszOut[n] = L'\0';
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE hInst, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        hSelf = hInst;
        DisableThreadLibraryCalls(hInst);
    }
    return TRUE;
}

extern "C" {

__declspec(dllexport) void WINAPI WTSFreeMemory(PVOID pMemory)
{
    if (pMemory)
        LocalFree(pMemory);
}

__declspec(dllexport) BOOL WINAPI WTSEnumerateSessionsW(HANDLE, DWORD dwReserved, DWORD dwVersion,
                                                         SessionInfoW** ppSessionInfo, DWORD* pdwCount)
{
    if (!ppSessionInfo || !pdwCount || dwReserved != 0 || dwVersion != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *ppSessionInfo = nullptr;
    *pdwCount = 0;
    if (Fails(L"WTSEnumerateSessionsW"))
        return FALSE;
    std::vector<WtsStore::Session> sessions = Sessions();
    // One block: the records, then the station names they point at.
    size_t cb = sessions.size() * sizeof(SessionInfoW);
    for (const WtsStore::Session& s : sessions)
        cb += (s.sStation.size() + 1) * sizeof(wchar_t);
    BYTE* pBlock = static_cast<BYTE*>(Alloc(cb ? cb : 1));
    if (!pBlock)
        return FALSE;
    SessionInfoW* pInfo = reinterpret_cast<SessionInfoW*>(pBlock);
    wchar_t* pszNames = reinterpret_cast<wchar_t*>(pBlock + sessions.size() * sizeof(SessionInfoW));
    for (size_t i = 0; i < sessions.size(); ++i) {
        pInfo[i].SessionId = sessions[i].dwId;
        pInfo[i].State = sessions[i].nState;
        pInfo[i].pWinStationName = pszNames;
        memcpy(pszNames, sessions[i].sStation.c_str(), (sessions[i].sStation.size() + 1) * sizeof(wchar_t));
        pszNames += sessions[i].sStation.size() + 1;
    }
    *ppSessionInfo = pInfo;
    *pdwCount = static_cast<DWORD>(sessions.size());
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI WTSQuerySessionInformationW(HANDLE, DWORD dwSessionId, int infoClass,
                                                               LPWSTR* ppBuffer, DWORD* pdwBytes)
{
    if (!ppBuffer || !pdwBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *ppBuffer = nullptr;
    *pdwBytes = 0;
    if (Fails(L"WTSQuerySessionInformationW"))
        return FALSE;
    if (infoClass == InfoSessionInfo && Fails(L"WTSSessionInfo"))
        return FALSE;
    WtsStore::Session s;
    if (!FindSession(dwSessionId, s)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    switch (infoClass) {
    case InfoSessionId:
        return ReturnBlock(&s.dwId, sizeof(DWORD), ppBuffer, pdwBytes);
    case InfoUserName:
        return ReturnString(s.sUser, ppBuffer, pdwBytes);
    case InfoWinStationName:
        return ReturnString(s.sStation, ppBuffer, pdwBytes);
    case InfoDomainName:
        return ReturnString(s.sDomain, ppBuffer, pdwBytes);
    case InfoConnectState:
        return ReturnBlock(&s.nState, sizeof(int), ppBuffer, pdwBytes);
    case InfoClientProtocolType: {
        USHORT uProtocol = _wcsicmp(s.sStation.c_str(), L"Console") == 0 ? 0 : 2;
        return ReturnBlock(&uProtocol, sizeof(uProtocol), ppBuffer, pdwBytes);
    }
    case InfoSessionInfo: {
        WtsInfoW info = {};
        info.State = s.nState;
        info.SessionId = s.dwId;
        CopyInto(info.WinStationName, 32, s.sStation);
        CopyInto(info.Domain, 17, s.sDomain);
        CopyInto(info.UserName, 21, s.sUser);
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        info.CurrentTime.LowPart = ft.dwLowDateTime;
        info.CurrentTime.HighPart = static_cast<LONG>(ft.dwHighDateTime);
        info.LogonTime = info.ConnectTime = info.LastInputTime = info.CurrentTime;
        info.LogonTime.QuadPart = s.llLogonTime;
        return ReturnBlock(&info, sizeof(info), ppBuffer, pdwBytes);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

__declspec(dllexport) BOOL WINAPI WTSQueryUserToken(ULONG nSessionId, PHANDLE phToken)
{
    if (!phToken) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phToken = nullptr;
    BOOL bOk = FALSE;
    DWORD dwError = 0;
    WtsStore::Session s;
    if (Fails(L"WTSQueryUserToken")) {
        dwError = GetLastError();
    } else if (!FindSession(nSessionId, s) || s.sUser.empty()) {
        dwError = ERROR_NO_TOKEN;
    } else {
        // This prefix has one user: the session's token is a copy of this process's.
        HANDLE hOwn = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &hOwn)) {
            bOk = DuplicateTokenEx(hOwn, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, phToken);
            dwError = bOk ? 0 : GetLastError();
            CloseHandle(hOwn);
        } else {
            dwError = GetLastError();
        }
    }
    Record(L"token", nSessionId, bOk, {});
    SetLastError(dwError);
    return bOk;
}

__declspec(dllexport) BOOL WINAPI WTSLogoffSession(HANDLE, DWORD dwSessionId, BOOL bWait)
{
    BOOL bOk = FALSE;
    DWORD dwError = 0;
    if (Fails(L"WTSLogoffSession")) {
        dwError = GetLastError();
    } else {
        // The session ends: it leaves the script.
        WtsStore::Lock lock;
        std::vector<WtsStore::Session> sessions = Sessions();
        DWORD dwId = dwSessionId == dwCurrentSession ? OwnSession() : dwSessionId;
        for (size_t i = 0; i < sessions.size(); ++i) {
            if (sessions[i].dwId == dwId) {
                sessions.erase(sessions.begin() + static_cast<long>(i));
                bOk = WtsStore::WriteSessions(sessions);
                break;
            }
        }
        dwError = bOk ? 0 : ERROR_FILE_NOT_FOUND;
    }
    Record(L"logoff", dwSessionId, bOk, { { L"wait", bWait ? L"1" : L"0" } });
    SetLastError(dwError);
    return bOk;
}

__declspec(dllexport) BOOL WINAPI WTSSendMessageW(HANDLE, DWORD dwSessionId, LPWSTR pTitle, DWORD cbTitle,
                                                   LPWSTR pMessage, DWORD cbMessage, DWORD dwStyle, DWORD dwTimeout,
                                                   DWORD* pdwResponse, BOOL bWait)
{
    std::wstring sTitle = pTitle ? std::wstring(pTitle, cbTitle / sizeof(wchar_t)) : L"";
    std::wstring sText = pMessage ? std::wstring(pMessage, cbMessage / sizeof(wchar_t)) : L"";
    BOOL bOk = FALSE;
    DWORD dwError = 0;
    WtsStore::Session s;
    if (!pdwResponse) {
        dwError = ERROR_INVALID_PARAMETER;
    } else if (Fails(L"WTSSendMessageW")) {
        dwError = GetLastError();
    } else if (!FindSession(dwSessionId, s)) {
        dwError = ERROR_FILE_NOT_FOUND;
    } else {
        DWORD dwResponse = IDOK;
        if (bWait) {
            HKEY hKey = WtsStore::OpenKey(WtsStore::pszKey, 0);
            DWORD cb = sizeof(dwResponse), dwType = 0;
            if (hKey) {
                if (RegQueryValueExW(hKey, L"Response", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwResponse), &cb) !=
                        ERROR_SUCCESS || dwType != REG_DWORD)
                    dwResponse = IDOK;
                RegCloseKey(hKey);
            }
        }
        *pdwResponse = bWait ? dwResponse : 32001;  // IDASYNC: nobody waits for the answer
        bOk = TRUE;
    }
    Record(L"message", dwSessionId, bOk,
           { { L"title", sTitle }, { L"text", sText }, { L"titlebytes", Num(cbTitle) }, { L"textbytes", Num(cbMessage) },
             { L"style", Hex(dwStyle) }, { L"timeout", Num(dwTimeout) }, { L"wait", bWait ? L"1" : L"0" } });
    SetLastError(dwError);
    return bOk;
}

__declspec(dllexport) BOOL WINAPI WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags)
{
    BOOL bOk = FALSE;
    DWORD dwError = 0;
    if (Fails(L"WTSRegisterSessionNotification"))
        dwError = GetLastError();
    else if (!IsWindow(hWnd))
        dwError = ERROR_INVALID_PARAMETER;
    else
        bOk = TRUE;
    Record(L"register", OwnSession(), bOk,
           { { L"hwnd", Hex(reinterpret_cast<ULONG_PTR>(hWnd)) }, { L"flags", Num(dwFlags) } });
    SetLastError(dwError);
    return bOk;
}

__declspec(dllexport) BOOL WINAPI WTSUnRegisterSessionNotification(HWND hWnd)
{
    BOOL bOk = FALSE;
    DWORD dwError = 0;
    if (Fails(L"WTSUnRegisterSessionNotification"))
        dwError = GetLastError();
    else
        bOk = TRUE;
    Record(L"unregister", OwnSession(), bOk, { { L"hwnd", Hex(reinterpret_cast<ULONG_PTR>(hWnd)) } });
    SetLastError(dwError);
    return bOk;
}

// Level 1 only. The prefix's processes come from the system's process list; each is in the
// session that list gives it, or in the one the script moved it to.
__declspec(dllexport) BOOL WINAPI WTSEnumerateProcessesExW(HANDLE, DWORD* pLevel, DWORD dwSessionId,
                                                            LPWSTR* ppProcessInfo, DWORD* pCount)
{
    if (!pLevel || *pLevel != 1 || !ppProcessInfo || !pCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *ppProcessInfo = nullptr;
    *pCount = 0;
    if (Fails(L"WTSEnumerateProcessesExW"))
        return FALSE;
    typedef LONG(WINAPI * PFNQuery)(ULONG, PVOID, ULONG, PULONG);
    PFNQuery pfnQuery = reinterpret_cast<PFNQuery>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!pfnQuery) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    std::vector<BYTE> list(1 << 16);
    for (;;) {
        ULONG cbNeeded = 0;
        LONG lStatus = pfnQuery(5, list.data(), static_cast<ULONG>(list.size()), &cbNeeded);
        if (lStatus == 0)
            break;
        if (lStatus != static_cast<LONG>(0xC0000004) || list.size() > (64u << 20)) {  // too small
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        list.resize(list.size() * 2);
    }
    const std::vector<std::pair<DWORD, DWORD>> moved = WtsStore::ReadProcessSessions();
    struct Entry {
        ProcessInfoExW info;
        std::wstring sName;
    };
    std::vector<Entry> entries;
    for (size_t nOffset = 0;;) {
        const SystemProcessRecord* p = reinterpret_cast<const SystemProcessRecord*>(list.data() + nOffset);
        Entry e = {};
        e.info.ProcessId = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(p->UniqueProcessId));
        DWORD dwSession = p->SessionId;
        for (const auto& m : moved) {
            if (m.first == e.info.ProcessId)
                dwSession = m.second;
        }
        e.info.SessionId = dwSession;
        e.info.NumberOfThreads = p->NumberOfThreads;
        e.info.HandleCount = p->HandleCount;
        e.info.UserTime = p->UserTime;
        e.info.KernelTime = p->KernelTime;
        if (p->NameBuffer && p->NameLength)
            e.sName.assign(p->NameBuffer, p->NameLength / sizeof(wchar_t));
        if (dwSessionId == dwAnySession || dwSessionId == dwSession)
            entries.push_back(e);
        if (!p->NextEntryOffset)
            break;
        nOffset += p->NextEntryOffset;
    }
    // One block: the records, then the names they point at.
    size_t cb = entries.size() * sizeof(ProcessInfoExW);
    for (const Entry& e : entries)
        cb += (e.sName.size() + 1) * sizeof(wchar_t);
    BYTE* pBlock = static_cast<BYTE*>(Alloc(cb ? cb : 1));
    if (!pBlock)
        return FALSE;
    ProcessInfoExW* pInfo = reinterpret_cast<ProcessInfoExW*>(pBlock);
    wchar_t* pszNames = reinterpret_cast<wchar_t*>(pBlock + entries.size() * sizeof(ProcessInfoExW));
    for (size_t i = 0; i < entries.size(); ++i) {
        pInfo[i] = entries[i].info;
        pInfo[i].pProcessName = pszNames;
        memcpy(pszNames, entries[i].sName.c_str(), (entries[i].sName.size() + 1) * sizeof(wchar_t));
        pszNames += entries[i].sName.size() + 1;
    }
    *ppProcessInfo = reinterpret_cast<LPWSTR>(pInfo);
    *pCount = static_cast<DWORD>(entries.size());
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI WTSFreeMemoryExW(int, PVOID pMemory, ULONG)
{
    if (pMemory)
        LocalFree(pMemory);
    return TRUE;
}

} // extern "C"
