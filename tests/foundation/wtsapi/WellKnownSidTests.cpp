// Tests of GetDisplayNameForWellKnownSid: names of the built-in groups, failures, bounds.
#include "foundation/WellKnownSid.h"
#include <gtest/gtest.h>

namespace {

TEST(WellKnownSidName, BuiltInGroupsHaveTheirNamesWithoutDomain)
{
    struct Case { WELL_KNOWN_SID_TYPE type; const wchar_t* pszName; };
    const Case cases[] = {
        { WinBuiltinAdministratorsSid, L"Administrators" },
        { WinBuiltinUsersSid, L"Users" },
        { WinBuiltinGuestsSid, L"Guests" },
        { WinBuiltinRemoteDesktopUsersSid, L"Remote Desktop Users" },
        { WinLocalSystemSid, L"SYSTEM" },
    };
    for (const Case& c : cases) {
        wchar_t sz[256] = L"#";
        EXPECT_EQ(1, GetDisplayNameForWellKnownSid(c.type, sz, 256)) << c.type;
        EXPECT_STREQ(c.pszName, sz);
    }
}

TEST(WellKnownSidName, FailuresLeaveTheOutputEmptyAndShortOutputsAreBounded)
{
    wchar_t sz[256] = L"#";
    // A domain SID without a domain cannot be built.
    EXPECT_EQ(0, GetDisplayNameForWellKnownSid(WinAccountAdministratorSid, sz, 256));
    EXPECT_STREQ(L"", sz);
    wcscpy(sz, L"#");
    EXPECT_EQ(0, GetDisplayNameForWellKnownSid(static_cast<WELL_KNOWN_SID_TYPE>(9999), sz, 256));
    EXPECT_STREQ(L"", sz);

    wchar_t szShort[7];
    EXPECT_EQ(1, GetDisplayNameForWellKnownSid(WinBuiltinAdministratorsSid, szShort, 7));
    EXPECT_STREQ(L"Admini", szShort);
    EXPECT_EQ(0, GetDisplayNameForWellKnownSid(WinBuiltinAdministratorsSid, nullptr, 0));
}

} // namespace
