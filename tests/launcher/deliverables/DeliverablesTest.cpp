// The launcher and engine library as shipped: entry export, resources, manifest, exit codes.
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const bool b64 = sizeof(void*) == 8;
const wchar_t* HostName() { return b64 ? L"KV64.EXE" : L"KV32.EXE"; }

std::wstring BinPath(const wchar_t* pszFile)
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring path(sz);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + pszFile;
}

class HostResources : public testing::Test {
protected:
    HMODULE hHost = nullptr;
    void SetUp() override
    {
        hHost = LoadLibraryExW(BinPath(HostName()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(hHost != nullptr);
    }
    void TearDown() override { FreeLibrary(hHost); }

    std::string Manifest()
    {
        HRSRC hRes = FindResourceW(hHost, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        if (!hRes)
            return std::string();
        const char* p = static_cast<const char*>(LockResource(LoadResource(hHost, hRes)));
        return std::string(p, SizeofResource(hHost, hRes));
    }
};

TEST_F(HostResources, ManifestAsSpecified)
{
    std::string m = Manifest();
    ASSERT_FALSE(m.empty());
    const std::string arch = b64 ? "amd64" : "x86";
    const char* required[] = {
        "level=\"asInvoker\"",
        "name=\"Tessaro.Kelvane\"",
        "<description>Kelvane</description>",
        "<dpiAware>True</dpiAware>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
    };
    for (const char* psz : required)
        EXPECT_NE(std::string::npos, m.find(psz)) << psz;
    // Both assembly identities (own and common controls) name this build's architecture.
    size_t nArch = 0;
    for (size_t pos = 0; (pos = m.find("processorArchitecture=\"" + arch + "\"", pos)) != std::string::npos; ++pos)
        ++nArch;
    EXPECT_EQ(2u, nArch);
}

#pragma pack(push, 2)
struct IconDirHeader {
    WORD wReserved;
    WORD wType;
    WORD wCount;
};
#pragma pack(pop)

TEST_F(HostResources, IconGroupWithSevenImagesAndVersionBlock)
{
    HRSRC hRes = FindResourceW(hHost, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_TRUE(hRes != nullptr);
    const IconDirHeader* pDir = static_cast<const IconDirHeader*>(LockResource(LoadResource(hHost, hRes)));
    ASSERT_TRUE(pDir != nullptr);
    EXPECT_EQ(1, pDir->wType);
    EXPECT_EQ(7, pDir->wCount);

    std::wstring host = BinPath(HostName());
    DWORD dwHandle = 0;
    DWORD cb = GetFileVersionInfoSizeW(host.c_str(), &dwHandle);
    ASSERT_GT(cb, 0u);
    std::string data(cb, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(host.c_str(), 0, cb, &data[0]));
    wchar_t* pszProduct = nullptr;
    UINT cch = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName", reinterpret_cast<void**>(&pszProduct), &cch));
    EXPECT_STREQ(L"Kelvane", pszProduct);
}

typedef int(__cdecl* DoWinMainFn)(HINSTANCE, LPWSTR, int);

TEST(EngineLibrary, ExportsDoWinMainByPlainName)
{
    HINSTANCE hEngine = UseEngineLibrary();
    ASSERT_TRUE(hEngine != nullptr);
    DoWinMainFn pfn = reinterpret_cast<DoWinMainFn>(reinterpret_cast<void*>(GetProcAddress(hEngine, "DoWinMain")));
    ASSERT_TRUE(pfn != nullptr);
    wchar_t szLine[] = L"/CHECK4UPDATES";
    EXPECT_EQ(0, pfn(GetModuleHandleW(nullptr), szLine, SW_SHOWNORMAL));
}

DWORD RunHost(const std::wstring& args)
{
    std::wstring line = L"\"" + BinPath(HostName()) + L"\" " + args;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "CreateProcess failed with " << GetLastError();
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD dwExit = 0xFFFFFFFE;
    GetExitCodeProcess(pi.hProcess, &dwExit);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return dwExit;
}

// Lines that select no role do nothing and exit with 0, through the real launcher.
TEST(Launcher, LinesWithoutRoleExitZero)
{
    for (const wchar_t* psz : {L"", L"/CHECK4UPDATES", L"/user-load", L"/user-unload", L"/monitor 7", L"-load", L"/load now", L"anything"})
        EXPECT_EQ(0u, RunHost(psz)) << psz;
}

} // namespace
