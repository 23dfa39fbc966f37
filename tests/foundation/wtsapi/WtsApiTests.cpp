// Tests of WtsApi32: the library comes from the system directory and every entry is found.
#include "foundation/WtsApi32.h"
#include "tests/standins/wtsapi32/WtsScript.h"
#include <gtest/gtest.h>

namespace {

TEST(WtsApi32Table, LoadsTheLibraryOfTheSystemDirectoryAndFindsEveryEntry)
{
    WtsApi32& wts = WtsApi32::Load();
    ASSERT_NE(nullptr, wts.hModule);
    wchar_t szLoaded[MAX_PATH], szDir[MAX_PATH], szExpected[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(wts.hModule, szLoaded, MAX_PATH));
    GetSystemDirectoryW(szDir, MAX_PATH);
    _snwprintf(szExpected, MAX_PATH, L"%s\\wtsapi32.dll", szDir);
    EXPECT_EQ(0, _wcsicmp(szExpected, szLoaded));
    EXPECT_EQ(&wts, &WtsApi32::Load());

    EXPECT_NE(nullptr, WtsApi32::pfnWTSQueryUserToken);
    EXPECT_NE(nullptr, WtsApi32::pfnWTSLogoffSession);
    EXPECT_NE(nullptr, WtsApi32::pfnWTSFreeMemory);
    EXPECT_NE(nullptr, WtsApi32::pfnWTSQuerySessionInformation);
    EXPECT_NE(nullptr, WtsApi32::pfnWTSUnRegisterSessionNotification);
    EXPECT_NE(nullptr, WtsApi32::pfnWTSRegisterSessionNotification);
    // This one comes from the kernel, not from the terminal-services library.
    ASSERT_NE(nullptr, WtsApi32::pfnWTSGetActiveConsoleSessionId);
    HMODULE hKernel = GetModuleHandleW(L"KERNEL32");
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(hKernel, "WTSGetActiveConsoleSessionId")),
              reinterpret_cast<void*>(WtsApi32::pfnWTSGetActiveConsoleSessionId));
}

// In the test prefix the system directory holds the terminal-services stand-in: each
// wrapper call lands there.
TEST(WtsApi32Table, WrappersReachTheLibraryOfTheSystemDirectory)
{
    ASSERT_EQ(1, WtsScript::Reset());
    DWORD dwSession = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &dwSession));
    LPWSTR pBuf = nullptr;
    DWORD cb = 0;
    ASSERT_TRUE(WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, dwSession, WTSUserName, &pBuf, &cb));
    ASSERT_NE(nullptr, pBuf);
    wchar_t szUser[256];
    DWORD cchUser = 256;
    ASSERT_TRUE(GetUserNameW(szUser, &cchUser));
    EXPECT_STREQ(szUser, pBuf);
    WtsApi32::WTSFreeMemory(pBuf);
    EXPECT_EQ(WTSGetActiveConsoleSessionId(), WtsApi32::WTSGetActiveConsoleSessionId());

    HANDLE hToken = nullptr;
    ASSERT_TRUE(WtsApi32::WTSQueryUserToken(dwSession, &hToken));
    CloseHandle(hToken);
    ASSERT_TRUE(WtsApi32::WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, dwSession, FALSE));
    std::vector<WtsRecord> records = WtsScript::GetRecords(nullptr);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(L"token", records[0].Kind());
    EXPECT_EQ(L"logoff", records[1].Kind());
    wchar_t szExpected[MAX_PATH], szDir[MAX_PATH];
    GetSystemDirectoryW(szDir, MAX_PATH);
    _snwprintf(szExpected, MAX_PATH, L"%s\\wtsapi32.dll", szDir);
    for (const WtsRecord& r : records)
        EXPECT_EQ(0, _wcsicmp(szExpected, r.Get(L"module").c_str()));
    WtsScript::Reset();
}

} // namespace
