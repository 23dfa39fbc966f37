// Tests of the terminal-services stand-in: scripted sessions, records, both ways of reaching
// it (by full path and by import), from a normal program and from a service.
#include "tests/standins/wtsapi32/WtsScript.h"
#include "foundation/WtsApi32.h"
#include <gtest/gtest.h>
#include <wtsapi32.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

std::wstring SystemCopy()
{
    wchar_t szDir[MAX_PATH];
    GetSystemDirectoryW(szDir, MAX_PATH);
    return std::wstring(szDir) + L"\\wtsapi32.dll";
}

std::wstring BesideThisProgram(const wchar_t* pszFile)
{
    wchar_t szExe[MAX_PATH];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    std::wstring s = szExe;
    return s.substr(0, s.rfind(L'\\') + 1) + pszFile;
}

int SamePath(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

class WtsStandIn : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, WtsScript::Reset()); }
    void TearDown() override { WtsScript::Reset(); }
};

TEST_F(WtsStandIn, PlaysTheScriptedSessionsThroughTheProductsView)
{
    ASSERT_EQ(1, WtsScript::SetSessions({ { 2, WTSActive, L"alice", L"PC1", L"" },
                                          { 3, WTSDisconnected, L"bob", L"CORP", L"" },
                                          { 7, WTSConnected, L"", L"", L"" } }));
    WTS_SESSION_INFOW* pInfo = nullptr;
    DWORD dwCount = 0;
    ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pInfo, &dwCount));
    ASSERT_EQ(3u, dwCount);
    EXPECT_EQ(2u, pInfo[0].SessionId);
    EXPECT_EQ(WTSActive, pInfo[0].State);
    EXPECT_STREQ(L"Console", pInfo[0].pWinStationName);
    EXPECT_EQ(3u, pInfo[1].SessionId);
    EXPECT_EQ(WTSDisconnected, pInfo[1].State);
    EXPECT_STREQ(L"RDP-Tcp#3", pInfo[1].pWinStationName);
    EXPECT_EQ(WTSConnected, pInfo[2].State);
    WTSFreeMemory(pInfo);

    // The session record, read with the system header's layout.
    LPWSTR pBuf = nullptr;
    DWORD cb = 0;
    ASSERT_TRUE(WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 3, WTSSessionInfo, &pBuf, &cb));
    ASSERT_EQ(sizeof(WTSINFOW), cb);
    const WTSINFOW* pSession = reinterpret_cast<const WTSINFOW*>(pBuf);
    EXPECT_EQ(WTSDisconnected, pSession->State);
    EXPECT_EQ(3u, pSession->SessionId);
    EXPECT_STREQ(L"bob", pSession->UserName);
    EXPECT_STREQ(L"CORP", pSession->Domain);
    EXPECT_STREQ(L"RDP-Tcp#3", pSession->WinStationName);
    EXPECT_NE(0, pSession->CurrentTime.QuadPart);
    WtsApi32::WTSFreeMemory(pBuf);

    struct Case { DWORD dwSession; WTS_INFO_CLASS cls; const wchar_t* pszText; int nState; };
    const Case cases[] = {
        { 2, WTSUserName, L"alice", -1 },
        { 2, WTSDomainName, L"PC1", -1 },
        { 7, WTSUserName, L"", -1 },
        { 3, WTSConnectState, nullptr, WTSDisconnected },
        { 7, WTSConnectState, nullptr, WTSConnected },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, c.dwSession, c.cls, &pBuf, &cb));
        if (c.pszText) {
            EXPECT_STREQ(c.pszText, pBuf);
            EXPECT_EQ((wcslen(c.pszText) + 1) * sizeof(wchar_t), cb);
        } else {
            ASSERT_EQ(sizeof(WTS_CONNECTSTATE_CLASS), cb);
            EXPECT_EQ(c.nState, *reinterpret_cast<const int*>(pBuf));
        }
        WTSFreeMemory(pBuf);
    }
    EXPECT_FALSE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 9, WTSUserName, &pBuf, &cb));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, pBuf);

    // Changed while the program runs.
    ASSERT_EQ(1, WtsScript::SetState(2, WTSDisconnected));
    ASSERT_EQ(1, WtsScript::RemoveSession(7));
    ASSERT_EQ(1, WtsScript::AddSession({ 12, WTSActive, L"carol", L"CORP", L"RDP-Tcp#0" }));
    ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pInfo, &dwCount));
    ASSERT_EQ(3u, dwCount);
    EXPECT_EQ(WTSDisconnected, pInfo[0].State);
    EXPECT_EQ(12u, pInfo[2].SessionId);
    EXPECT_STREQ(L"RDP-Tcp#0", pInfo[2].pWinStationName);
    WTSFreeMemory(pInfo);
}

TEST_F(WtsStandIn, WithoutAScriptPlaysTheCallersOwnSession)
{
    DWORD dwOwn = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &dwOwn);
    wchar_t szUser[256];
    DWORD cch = 256;
    GetUserNameW(szUser, &cch);
    LPWSTR pBuf = nullptr;
    DWORD cb = 0;
    ASSERT_TRUE(WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName,
                                                      &pBuf, &cb));
    EXPECT_STREQ(szUser, pBuf);
    WtsApi32::WTSFreeMemory(pBuf);
    WTS_SESSION_INFOW* pInfo = nullptr;
    DWORD dwCount = 0;
    ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pInfo, &dwCount));
    ASSERT_EQ(1u, dwCount);
    EXPECT_EQ(dwOwn, pInfo[0].SessionId);
    EXPECT_EQ(WTSActive, pInfo[0].State);
    WTSFreeMemory(pInfo);
    // An empty script is no session at all.
    ASSERT_EQ(1, WtsScript::SetSessions({}));
    ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pInfo, &dwCount));
    EXPECT_EQ(0u, dwCount);
    WTSFreeMemory(pInfo);
    EXPECT_FALSE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 2, &pInfo, &dwCount));
}

TEST_F(WtsStandIn, RecordsLogoffsMessagesAndTokensFromBothWaysIn)
{
    ASSERT_EQ(1, WtsScript::SetSessions({ { 2, WTSActive, L"alice", L"PC1", L"" },
                                          { 3, WTSActive, L"bob", L"CORP", L"" },
                                          { 5, WTSConnected, L"", L"", L"" } }));
    // By full path from the system directory, and by this program's import.
    ASSERT_TRUE(WtsApi32::WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, 3, FALSE));
    ASSERT_TRUE(WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, 2, TRUE));
    EXPECT_FALSE(WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, 3, FALSE)) << "already logged off";

    wchar_t szTitle[] = L"Kelvane";
    wchar_t szText[] = L"Line one\nLine\ttwo \\ end";
    DWORD dwResponse = 0;
    ASSERT_TRUE(WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, 5, szTitle, sizeof(szTitle) - sizeof(wchar_t), szText,
                                sizeof(szText) - sizeof(wchar_t), 0x250030, 120, &dwResponse, FALSE));
    EXPECT_EQ(32001u, dwResponse);  // IDASYNC
    ASSERT_EQ(1, WtsScript::SetResponse(IDYES));
    ASSERT_TRUE(WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, 5, szTitle, 6, szText, 8, MB_YESNO, 0, &dwResponse, TRUE));
    EXPECT_EQ(static_cast<DWORD>(IDYES), dwResponse);

    HANDLE hToken = nullptr;
    ASSERT_TRUE(WtsApi32::WTSQueryUserToken(5, &hToken) == FALSE) << "a session without user has no token";
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_TOKEN), GetLastError());
    ASSERT_EQ(1, WtsScript::AddSession({ 6, WTSActive, L"dave", L"PC1", L"" }));
    ASSERT_TRUE(WtsApi32::WTSQueryUserToken(6, &hToken));
    TOKEN_TYPE type;
    DWORD cb = 0;
    ASSERT_TRUE(GetTokenInformation(hToken, TokenType, &type, sizeof(type), &cb));
    EXPECT_EQ(TokenPrimary, type);
    CloseHandle(hToken);

    std::vector<WtsRecord> logoffs = WtsScript::GetRecords(L"logoff");
    ASSERT_EQ(3u, logoffs.size());
    EXPECT_EQ(3u, logoffs[0].Session());
    EXPECT_EQ(L"0", logoffs[0].Get(L"wait"));
    EXPECT_EQ(L"1", logoffs[0].Get(L"ok"));
    EXPECT_EQ(GetCurrentProcessId(), logoffs[0].Pid());
    EXPECT_EQ(2u, logoffs[1].Session());
    EXPECT_EQ(L"1", logoffs[1].Get(L"wait"));
    EXPECT_EQ(L"0", logoffs[2].Get(L"ok"));
    printf("by full path: %s\nby import:    %s\n", Narrow(logoffs[0].Get(L"module")).c_str(),
           Narrow(logoffs[1].Get(L"module")).c_str());
    EXPECT_TRUE(SamePath(SystemCopy(), logoffs[0].Get(L"module")));
    EXPECT_TRUE(SamePath(BesideThisProgram(L"wtsapi32.dll"), logoffs[1].Get(L"module")));
    std::vector<WtsSession> left = WtsScript::GetSessions();
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(5u, left[0].dwId);

    std::vector<WtsRecord> messages = WtsScript::GetRecords(L"message");
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(L"Kelvane", messages[0].Get(L"title"));
    EXPECT_EQ(L"Line one\nLine\ttwo \\ end", messages[0].Get(L"text"));
    EXPECT_EQ(L"0x250030", messages[0].Get(L"style"));
    EXPECT_EQ(L"120", messages[0].Get(L"timeout"));
    EXPECT_EQ(L"0", messages[0].Get(L"wait"));
    // Only the given lengths count, not the terminators.
    EXPECT_EQ(L"Kel", messages[1].Get(L"title"));
    EXPECT_EQ(L"Line", messages[1].Get(L"text"));
    EXPECT_EQ(L"1", messages[1].Get(L"wait"));

    std::vector<WtsRecord> tokens = WtsScript::GetRecords(L"token");
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(L"0", tokens[0].Get(L"ok"));
    EXPECT_EQ(6u, tokens[1].Session());
    std::vector<WtsRecord> all = WtsScript::GetRecords(nullptr);
    ASSERT_EQ(7u, all.size());
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].dwSeq, all[i].dwSeq);
    ASSERT_EQ(1, WtsScript::ClearRecords());
    EXPECT_TRUE(WtsScript::GetRecords(nullptr).empty());
}

TEST_F(WtsStandIn, ScriptedFailures)
{
    ASSERT_EQ(1, WtsScript::SetSessions({ { 2, WTSActive, L"alice", L"PC1", L"" } }));
    ASSERT_EQ(1, WtsScript::SetFailures({ L"WTSSessionInfo", L"WTSLogoffSession=1234" }));
    LPWSTR pBuf = nullptr;
    DWORD cb = 0;
    EXPECT_FALSE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 2, WTSSessionInfo, &pBuf, &cb));
    ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 2, WTSUserName, &pBuf, &cb));
    WTSFreeMemory(pBuf);
    EXPECT_FALSE(WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, 2, FALSE));
    EXPECT_EQ(1234u, GetLastError());
    ASSERT_EQ(1u, WtsScript::GetSessions().size());
    ASSERT_EQ(1, WtsScript::SetFailures({ L"WTSEnumerateSessionsW" }));
    WTS_SESSION_INFOW* pInfo = nullptr;
    DWORD dwCount = 0;
    EXPECT_FALSE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pInfo, &dwCount));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    ASSERT_EQ(1, WtsScript::SetFailures({}));
    ASSERT_TRUE(WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, 2, FALSE));
}

const UINT WM_SEEN = WM_APP + 7;
WPARAM wLastCode = 0;
LPARAM lLastSession = 0;

LRESULT CALLBACK NotifyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_WTSSESSION_CHANGE) {
        wLastCode = wParam;
        lLastSession = lParam;
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST_F(WtsStandIn, RegistrationsAreRecordedAndNotificationsReachRegisteredWindows)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvWtsNotifyProbe";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hWnd);
    ASSERT_TRUE(WtsApi32::WTSRegisterSessionNotification(hWnd, NOTIFY_FOR_THIS_SESSION));
    EXPECT_FALSE(WtsApi32::WTSRegisterSessionNotification(reinterpret_cast<HWND>(0x1234), 0));

    EXPECT_EQ(1, WtsScript::PostSessionChange(WTS_SESSION_UNLOCK, 4));
    MSG msg;
    DWORD dwStart = GetTickCount();
    while (wLastCode == 0 && GetTickCount() - dwStart < 5000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
    EXPECT_EQ(static_cast<WPARAM>(WTS_SESSION_UNLOCK), wLastCode);
    EXPECT_EQ(4, lLastSession);

    ASSERT_TRUE(WtsApi32::WTSUnRegisterSessionNotification(hWnd));
    EXPECT_EQ(0, WtsScript::PostSessionChange(WTS_SESSION_LOCK, 4));
    std::vector<WtsRecord> regs = WtsScript::GetRecords(L"register");
    ASSERT_EQ(2u, regs.size());
    EXPECT_EQ(L"1", regs[0].Get(L"ok"));
    EXPECT_EQ(L"0", regs[0].Get(L"flags"));
    EXPECT_EQ(L"0", regs[1].Get(L"ok"));
    ASSERT_EQ(1u, WtsScript::GetRecords(L"unregister").size());
    DestroyWindow(hWnd);
}

// Every terminal-services function the deliverables import, and every one the run-time table
// looks up, is exported by the stand-in.
std::vector<std::string> WtsImportsOf(const std::wstring& sPath)
{
    std::vector<std::string> names;
    HMODULE h = LoadLibraryExW(sPath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!h)
        return names;
    const BYTE* pBase = reinterpret_cast<const BYTE*>(h);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* pDesc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + dir.VirtualAddress);
         dir.VirtualAddress && pDesc->Name; ++pDesc) {
        if (_stricmp(reinterpret_cast<const char*>(pBase + pDesc->Name), "wtsapi32.dll") != 0)
            continue;
        const IMAGE_THUNK_DATA* pThunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            pBase + (pDesc->OriginalFirstThunk ? pDesc->OriginalFirstThunk : pDesc->FirstThunk));
        for (; pThunk->u1.AddressOfData; ++pThunk) {
            if (IMAGE_SNAP_BY_ORDINAL(pThunk->u1.Ordinal))
                names.push_back("#ordinal");
            else
                names.push_back(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pBase + pThunk->u1.AddressOfData)->Name);
        }
    }
    FreeLibrary(h);
    return names;
}

TEST(WtsStandInExports, CoverEverythingTheProductCalls)
{
    std::vector<std::string> names = { "WTSRegisterSessionNotification", "WTSUnRegisterSessionNotification",
                                       "WTSQuerySessionInformationW", "WTSFreeMemory", "WTSLogoffSession",
                                       "WTSQueryUserToken" };
    const wchar_t* apszDeliverables[] = { L"KV64.dll", L"KV32.dll", L"KV64.EXE", L"KV32.EXE",
                                          L"Kelvane64.EXE", L"Kelvane32.EXE", L"wts_probe_service.exe" };
    int nFound = 0;
    for (const wchar_t* pszFile : apszDeliverables) {
        std::wstring sPath = BesideThisProgram(pszFile);
        if (GetFileAttributesW(sPath.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        ++nFound;
        for (const std::string& s : WtsImportsOf(sPath))
            names.push_back(s);
    }
    EXPECT_GE(nFound, 2);
    HMODULE hStandIn = LoadLibraryW(BesideThisProgram(L"wtsapi32.dll").c_str());
    ASSERT_NE(nullptr, hStandIn);
    for (const std::string& s : names)
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(hStandIn, s.c_str()))) << s;
    FreeLibrary(hStandIn);
}

// A service started by the service manager reaches the stand-in both ways.
TEST_F(WtsStandIn, ServiceStartedByTheServiceManagerReachesIt)
{
    ASSERT_EQ(1, WtsScript::SetSessions({ { 4001, WTSActive, L"erin", L"PC1", L"" } }));
    wchar_t szName[64];
    _snwprintf(szName, 64, L"KelvaneWtsProbe%u", static_cast<unsigned>(sizeof(void*) * 8));
    std::wstring sCmd = L"\"" + BesideThisProgram(L"wts_probe_service.exe") + L"\"";
    SC_HANDLE hScm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(nullptr, hScm);
    SC_HANDLE hOld = OpenServiceW(hScm, szName, DELETE);
    if (hOld) {
        DeleteService(hOld);
        CloseServiceHandle(hOld);
    }
    SC_HANDLE hService = CreateServiceW(hScm, szName, szName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                        SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, sCmd.c_str(), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hService) << GetLastError();
    EXPECT_TRUE(StartServiceW(hService, 0, nullptr)) << GetLastError();

    WtsRecord logoff, message;
    EXPECT_TRUE(WtsScript::WaitForRecord(L"logoff", 4001, 30000, &logoff));
    EXPECT_TRUE(WtsScript::WaitForRecord(L"message", 4001, 30000, &message));
    SERVICE_STATUS st = {};
    DWORD dwStart = GetTickCount();
    while (QueryServiceStatus(hService, &st) && st.dwCurrentState != SERVICE_STOPPED && GetTickCount() - dwStart < 10000)
        Sleep(50);
    DeleteService(hService);
    CloseServiceHandle(hService);
    CloseServiceHandle(hScm);

    EXPECT_NE(GetCurrentProcessId(), logoff.Pid());
    EXPECT_EQ(logoff.Pid(), message.Pid());
    EXPECT_EQ(L"1", logoff.Get(L"ok"));
    EXPECT_TRUE(SamePath(SystemCopy(), logoff.Get(L"module"))) << Narrow(logoff.Get(L"module"));
    EXPECT_TRUE(SamePath(BesideThisProgram(L"wtsapi32.dll"), message.Get(L"module"))) << Narrow(message.Get(L"module"));
    EXPECT_EQ(L"from a service", message.Get(L"text"));
    EXPECT_TRUE(WtsScript::GetSessions().empty());
}

} // namespace
