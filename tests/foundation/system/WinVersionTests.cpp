// Tests of the Windows version decisions and the system language.
#include "foundation/WinVersion.h"
#include <gtest/gtest.h>

namespace {

WinVersion NT(DWORD dwMajor, DWORD dwMinor, BYTE bType = VER_NT_WORKSTATION)
{
    WinVersion v;
    v.bKnown = 1;
    v.dwPlatform = VER_PLATFORM_WIN32_NT;
    v.dwMajor = dwMajor;
    v.dwMinor = dwMinor;
    v.bProductType = bType;
    return v;
}

TEST(WinVersionTests, TableOverSystems)
{
    // Columns: 2K 2K_only XP XP_only 2003 Vista Vista_only 7 7_only 8 8.1 10
    struct Case { const char* pszName; WinVersion v; int an[12]; };
    WinVersion v9x = NT(4, 90);
    v9x.dwPlatform = VER_PLATFORM_WIN32_WINDOWS;
    WinVersion vUnknown = NT(10, 0);
    vUnknown.bKnown = 0;
    const Case cases[] = {
        { "NT 4.0", NT(4, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "2000", NT(5, 0), { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "XP", NT(5, 1), { 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "2003", NT(5, 2), { 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { "Vista", NT(6, 0), { 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0 } },
        { "7", NT(6, 1), { 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0 } },
        { "8", NT(6, 2), { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0 } },
        { "8.1", NT(6, 3), { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0 } },
        { "10", NT(10, 0), { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1 } },
        { "9x", v9x, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "unknown", vUnknown, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        const WinVersion& v = c.v;
        int an[12] = { IsAtLeast(v, 5, 0), IsExactly(v, 5, 0), IsAtLeast(v, 5, 1), IsExactly(v, 5, 1),
                       IsAtLeast(v, 5, 2), IsAtLeast(v, 6, 0), IsExactly(v, 6, 0), IsAtLeast(v, 6, 1),
                       IsExactly(v, 6, 1), IsAtLeast(v, 6, 2), IsAtLeast(v, 6, 3), IsAtLeast(v, 10, 0) };
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(c.an[i], an[i]) << c.pszName << " column " << i;
    }
    EXPECT_EQ(0, IsServer(NT(6, 1)));
    EXPECT_EQ(1, IsServer(NT(6, 1, VER_NT_SERVER)));
    EXPECT_EQ(1, IsServer(NT(5, 2, VER_NT_DOMAIN_CONTROLLER)));
    EXPECT_EQ(0, IsServer(v9x));
}

TEST(WinVersionTests, RunningSystemAgreesWithItsVersion)
{
    WinVersion v = GetWinVersion();
    ASSERT_EQ(1, v.bKnown);
    OSVERSIONINFOW info = { sizeof(info) };
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, v.dwMajor);
    EXPECT_EQ(1, WinNT());
    EXPECT_EQ(1, WinXP());
    EXPECT_EQ(IsAtLeast(v, 6, 0), WinVista());
    EXPECT_EQ(IsAtLeast(v, 10, 0), Win10());
    EXPECT_EQ(IsServer(v), WinServer());
}

TEST(WinVersionTests, LanguageIsTheLocaleName)
{
    wchar_t sz[85] = L"";
    int n = GetWinLanguage(sz, 85);
    ASSERT_GT(n, 1);
    wchar_t szExpected[85];
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SNAME, szExpected, 85);
    EXPECT_STREQ(szExpected, sz);
    EXPECT_EQ(0, GetWinLanguage(sz, 2));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

} // namespace
