// Starting a role in a user's session, seen at the CreateProcessAsUserW call: the user's
// environment block, the interactive desktop, and the monitor's signals inherited with one
// right each and nothing else, closed again in the service afterwards; and a real start with
// the same start-up information, whose new process reports the handles it holds.
#include "engine/service/session/MonitorSignals.h"
#include "engine/service/session/SessionProcess.h"
#include "engine/service/session/Signals.h"
#include "tests/engine/session_process/GrantedAccess.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the start handed to CreateProcessAsUserW, taken while the call runs.
struct Seen {
    int nCalls = 0;
    HANDLE hToken = nullptr;
    std::wstring cmdLine;
    BOOL bInherit = FALSE;
    DWORD dwFlags = 0;
    std::vector<std::wstring> environment;
    std::wstring desktop;
    DWORD cb = 0;
    int bAttributes = 0;
    KVMonitorSignals signals;
    DWORD adwAccess[KV_SIGNAL_COUNT] = {};
    DWORD adwHandleFlags[KV_SIGNAL_COUNT] = {};
    HANDLE hEnvToken = nullptr;
    BOOL bEnvInherit = TRUE;
    DWORD dwFail = 0;  // the call fails with this error when nonzero
} seen;

BOOL WINAPI RecordStart(HANDLE hToken, LPCWSTR, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                        BOOL bInherit, DWORD dwFlags, LPVOID pEnvironment, LPCWSTR, LPSTARTUPINFOW pStartup,
                        LPPROCESS_INFORMATION pInfo)
{
    ++seen.nCalls;
    seen.hToken = hToken;
    seen.cmdLine = pszCmdLine;
    seen.bInherit = bInherit;
    seen.dwFlags = dwFlags;
    seen.environment.clear();
    for (const wchar_t* p = static_cast<const wchar_t*>(pEnvironment); p && *p; p += wcslen(p) + 1)
        seen.environment.push_back(p);
    seen.desktop = pStartup->lpDesktop ? pStartup->lpDesktop : L"";
    seen.cb = pStartup->cb;
    seen.bAttributes = pStartup->cb == sizeof(STARTUPINFOEXW) &&
                       reinterpret_cast<STARTUPINFOEXW*>(pStartup)->lpAttributeList != nullptr;
    const wchar_t* pszSignals = wcsstr(pszCmdLine, L" /signals:");
    seen.signals = KVMonitorSignals();
    if (pszSignals && ParseMonitorSignals(pszSignals, &seen.signals)) {
        for (int i = 0; i < KV_SIGNAL_COUNT; ++i) {
            seen.adwAccess[i] = GrantedAccess(seen.signals.ah[i]);
            GetHandleInformation(seen.signals.ah[i], &seen.adwHandleFlags[i]);
        }
    }
    if (seen.dwFail) {
        SetLastError(seen.dwFail);
        return FALSE;
    }
    // Two handles stand in for the new process's, which the start closes.
    pInfo->hProcess = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    pInfo->hThread = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    pInfo->dwProcessId = 0x5150;
    pInfo->dwThreadId = 0;
    return TRUE;
}

// The start made for real: the probe program in place of the monitor's executable, with the
// start-up information, inheritance and flags exactly as the start built them. The probe is
// told the decoy's and the service's own handle values and where to write its report.
struct Launch {
    std::wstring extra;  // switches for the probe, put before the start's own
    HANDLE hProcess = nullptr;
} launch;

std::wstring BinPath(const wchar_t* pszFile)
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring path(sz);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + pszFile;
}

BOOL WINAPI LaunchProbe(HANDLE hToken, LPCWSTR pszApp, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES psaProcess,
                        LPSECURITY_ATTRIBUTES psaThread, BOOL bInherit, DWORD dwFlags, LPVOID pEnvironment,
                        LPCWSTR pszFolder, LPSTARTUPINFOW pStartup, LPPROCESS_INFORMATION pInfo)
{
    RecordStart(hToken, pszApp, pszCmdLine, psaProcess, psaThread, bInherit, dwFlags, pEnvironment, pszFolder,
                pStartup, pInfo);
    CloseHandle(pInfo->hProcess);
    CloseHandle(pInfo->hThread);
    const wchar_t* pszRole = wcsstr(pszCmdLine, L" /monitor:");
    if (!pszRole) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring line = L"\"" + BinPath(L"session_handle_probe.exe") + L"\" " + launch.extra + pszRole;
    if (!CreateProcessW(nullptr, &line[0], psaProcess, psaThread, bInherit, dwFlags, pEnvironment, pszFolder, pStartup,
                        pInfo))
        return FALSE;
    DuplicateHandle(GetCurrentProcess(), pInfo->hProcess, GetCurrentProcess(), &launch.hProcess, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return TRUE;
}

BOOL(WINAPI* pfnRealCreateEnvironment)(LPVOID*, HANDLE, BOOL) = nullptr;
BOOL WINAPI RecordEnvironment(LPVOID* ppEnvironment, HANDLE hToken, BOOL bInherit)
{
    seen.hEnvToken = hToken;
    seen.bEnvInherit = bInherit;
    return pfnRealCreateEnvironment(ppEnvironment, hToken, bInherit);
}

class SessionProcess : public testing::Test {
protected:
    HANDLE hToken = nullptr;
    HMODULE hUserEnv = LoadLibraryW(L"userenv.dll");
    SessionProcessCalls saved = sessionProcessCalls;
    HANDLE hIdle = CreateSignalEvent(0), hCancel = CreateSignalEvent(0);

    void SetUp() override
    {
        HANDLE hOwn = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &hOwn));
        ASSERT_TRUE(DuplicateTokenEx(hOwn, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &hToken));
        CloseHandle(hOwn);
        ASSERT_TRUE(hUserEnv);
        pfnRealCreateEnvironment = reinterpret_cast<BOOL(WINAPI*)(LPVOID*, HANDLE, BOOL)>(
            reinterpret_cast<void*>(GetProcAddress(hUserEnv, "CreateEnvironmentBlock")));
        sessionProcessCalls.pfnCreateProcessAsUser = RecordStart;
        sessionProcessCalls.pfnCreateEnvironmentBlock = RecordEnvironment;
        sessionProcessCalls.pfnDestroyEnvironmentBlock = reinterpret_cast<BOOL(WINAPI*)(LPVOID)>(
            reinterpret_cast<void*>(GetProcAddress(hUserEnv, "DestroyEnvironmentBlock")));
        seen = Seen();
        // Only the service has this one; the user's processes must not inherit it.
        SetEnvironmentVariableW(L"KV_SERVICE_ONLY", L"1");
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"KV_SERVICE_ONLY", nullptr);
        sessionProcessCalls = saved;
        CloseHandle(hToken);
        CloseHandle(hIdle);
        CloseHandle(hCancel);
    }
    KVMonitorSignals Signals()
    {
        KVMonitorSignals signals;
        signals.ah[KV_SIGNAL_IDLE] = hIdle;
        signals.ah[KV_SIGNAL_CANCEL] = hCancel;
        signals.ah[KV_SIGNAL_QUIT] = GetQuitEvent();
        signals.ah[KV_SIGNAL_SERVICE] = GetCurrentProcess();
        return signals;
    }
    bool HasVariable(const wchar_t* pszPrefix)
    {
        for (const std::wstring& s : seen.environment) {
            if (_wcsnicmp(s.c_str(), pszPrefix, wcslen(pszPrefix)) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(SessionProcess, MonitorStartsInTheUsersEnvironmentWithItsSignalsAlone)
{
    const KVMonitorSignals signals = Signals();
    ASSERT_TRUE(StartProcessAsUser(hToken, L"\"C:\\Program Files\\Kelvane\\KV64.EXE\" /monitor:3", &signals))
        << GetLastError();
    ASSERT_EQ(1, seen.nCalls);
    EXPECT_EQ(hToken, seen.hToken);
    EXPECT_EQ(hToken, seen.hEnvToken) << "the environment of the token's user";
    EXPECT_FALSE(seen.bEnvInherit) << "without the service's own variables";
    EXPECT_FALSE(HasVariable(L"KV_SERVICE_ONLY=")) << "a variable of the service only";
    EXPECT_TRUE(HasVariable(L"USERPROFILE=")) << "the user's profile folder";
    EXPECT_EQ(static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT),
              seen.dwFlags & static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT));
    EXPECT_EQ(static_cast<DWORD>(NORMAL_PRIORITY_CLASS), seen.dwFlags & static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(L"winsta0\\default", seen.desktop);

    // The signals: on the command line after the session id, inheritable, one right each,
    // and inheritance limited to them by the handle list.
    EXPECT_EQ(0u, seen.cmdLine.find(L"\"C:\\Program Files\\Kelvane\\KV64.EXE\" /monitor:3 /signals:"))
        << std::string(seen.cmdLine.begin(), seen.cmdLine.end());
    EXPECT_TRUE(seen.bInherit);
    EXPECT_TRUE(seen.bAttributes);
    EXPECT_EQ(static_cast<DWORD>(EXTENDED_STARTUPINFO_PRESENT),
              seen.dwFlags & static_cast<DWORD>(EXTENDED_STARTUPINFO_PRESENT));
    for (int i = 0; i < KV_SIGNAL_COUNT; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, seen.signals.ah[i]);
        EXPECT_NE(signals.ah[i], seen.signals.ah[i]) << "a duplicate, never the service's own handle";
        EXPECT_EQ(MonitorSignalAccess(i), seen.adwAccess[i]);
        EXPECT_EQ(static_cast<DWORD>(HANDLE_FLAG_INHERIT), seen.adwHandleFlags[i] & HANDLE_FLAG_INHERIT);
    }
    for (HANDLE h : {hIdle, hCancel}) {
        DWORD dwFlags = 1;
        ASSERT_TRUE(GetHandleInformation(h, &dwFlags));
        EXPECT_EQ(0u, dwFlags & HANDLE_FLAG_INHERIT) << "the service's own handles are never inheritable";
    }
}

TEST_F(SessionProcess, WarningProcessInheritsNothingAndFailuresKeepTheirError)
{
    DWORD dwProcessId = 0;
    ASSERT_TRUE(StartProcessAsUser(hToken, L"C:\\Kelvane\\KV64.EXE /msg:3", nullptr, &dwProcessId));
    EXPECT_EQ(L"C:\\Kelvane\\KV64.EXE /msg:3", seen.cmdLine);
    EXPECT_EQ(0x5150u, dwProcessId) << "the new process's id goes to the caller";
    EXPECT_FALSE(seen.bInherit);
    EXPECT_EQ(0u, seen.dwFlags & static_cast<DWORD>(EXTENDED_STARTUPINFO_PRESENT));
    EXPECT_EQ(static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT),
              seen.dwFlags & static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT));
    EXPECT_EQ(L"winsta0\\default", seen.desktop);
    EXPECT_FALSE(HasVariable(L"KV_SERVICE_ONLY="));

    seen.dwFail = ERROR_ACCESS_DENIED;
    const KVMonitorSignals signals = Signals();
    SetLastError(0);
    EXPECT_FALSE(StartProcessAsUser(hToken, L"C:\\Kelvane\\KV64.EXE /monitor:3", &signals));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    for (HANDLE h : seen.signals.ah) {
        DWORD dwFlags = 0;
        EXPECT_FALSE(GetHandleInformation(h, &dwFlags)) << "no duplicate is left behind";
    }

    // A signal that is no handle: nothing is started.
    KVMonitorSignals broken = signals;
    broken.ah[KV_SIGNAL_CANCEL] = ULongToHandle(0xFFFFFF00);
    seen.dwFail = 0;
    seen.nCalls = 0;
    EXPECT_FALSE(StartProcessAsUser(hToken, L"C:\\Kelvane\\KV64.EXE /monitor:3", &broken));
    EXPECT_EQ(0, seen.nCalls);
}

// The real process creation with the start-up information the start builds: while the
// service holds another inheritable handle, the new process holds the four duplicates, with
// their one right each, and nothing else of the service's; the caller that asks for it gets a
// handle to the new process, which tells when it has ended.
TEST_F(SessionProcess, MonitorProcessHoldsItsSignalsAndNoOtherHandleOfTheService)
{
    // Its value lies above the few handles a new process starts with.
    std::vector<HANDLE> filler;
    for (int i = 0; i < 64; ++i)
        filler.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hDecoy = CreateEventW(&sa, TRUE, FALSE, nullptr);
    for (HANDLE h : filler)
        CloseHandle(h);
    ASSERT_TRUE(hDecoy);
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    const std::wstring report = std::wstring(szTemp) + L"kv_handle_probe.txt";
    DeleteFileW(report.c_str());
    wchar_t szExtra[256];
    swprintf(szExtra, 256, L"/report:%ls /decoy:%lx /original-idle:%lx /original-cancel:%lx", report.c_str(),
             HandleToULong(hDecoy), HandleToULong(hIdle), HandleToULong(hCancel));
    launch = Launch();
    launch.extra = szExtra;
    sessionProcessCalls.pfnCreateProcessAsUser = LaunchProbe;

    const KVMonitorSignals signals = Signals();
    DWORD dwProcessId = 0;
    HANDLE hProcess = nullptr;
    ASSERT_TRUE(StartProcessAsUser(hToken, L"C:\\Kelvane\\KV64.EXE /monitor:3", &signals, &dwProcessId, &hProcess))
        << GetLastError();
    CloseHandle(hDecoy);
    ASSERT_TRUE(launch.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(launch.hProcess, 30000));
    DWORD dwExit = 1;
    GetExitCodeProcess(launch.hProcess, &dwExit);
    CloseHandle(launch.hProcess);
    ASSERT_TRUE(hProcess) << "the new process's handle goes to the caller";
    EXPECT_EQ(dwProcessId, GetProcessId(hProcess));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hProcess, 0)) << "set once the process has ended";
    CloseHandle(hProcess);
    ASSERT_EQ(0u, dwExit) << "the probe read its command line";

    // label -> "held inherit access"
    std::map<std::string, std::string> held;
    FILE* pIn = _wfopen(report.c_str(), L"r");
    ASSERT_TRUE(pIn) << "the probe's report";
    char szLabel[32], szRest[64];
    while (fscanf(pIn, "%31s %63[^\n]", szLabel, szRest) == 2)
        held[szLabel] = szRest;
    fclose(pIn);
    DeleteFileW(report.c_str());

    const char* const apszSlots[KV_SIGNAL_COUNT] = {"idle", "cancel", "quit", "service"};
    for (int i = 0; i < KV_SIGNAL_COUNT; ++i) {
        char szWanted[64];
        snprintf(szWanted, sizeof(szWanted), "1 1 %lx", static_cast<unsigned long>(MonitorSignalAccess(i)));
        EXPECT_EQ(szWanted, held[apszSlots[i]]) << apszSlots[i] << ": held, inheritable, its one right";
    }
    EXPECT_EQ("0 0 0", held["decoy"]) << "another inheritable handle of the service";
    EXPECT_EQ("0 0 0", held["original-idle"]) << "the service's own handle";
    EXPECT_EQ("0 0 0", held["original-cancel"]) << "the service's own handle";
}

}  // namespace
