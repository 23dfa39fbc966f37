// Tests of the option set's rules that need no stored settings: defaults, copying,
// comparison, the power-action queries and the flag word.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/settings/MyOpts.h"
#include "engine/settings/Policy.h"
#include "engine/settings/ShutdownAction.h"
#include "foundation/WellKnownSid.h"

namespace {

std::vector<std::wstring> Strings(const StrList& list)
{
    std::vector<std::wstring> v;
    for (CSListNode* p = list.GetHead(); p; p = p->pNext)
        v.push_back(StrList::GetStr(p));
    return v;
}

void SetList(StrList& list, std::initializer_list<const wchar_t*> items)
{
    list.RemoveAll();
    for (const wchar_t* psz : items)
        list.Add(psz);
}

// A set whose every setting differs from the defaults.
void FillNonDefault(MyOpts& o)
{
    o.SetAll(0x21);
    o.nConfigured = 1;
    o.bEnable = 1;
    o.nIdleTimeout = 31;
    o.nMsgTimeout = 7;
    o.bFullScreen = 1;
    o.bMonitorKB = 0;
    o.bMonitorMouse = 0;
    o.bMonitorCPU = 1;
    o.nPercentCPU = 60;
    wcscpy(o.szMsgText, L"Idle for long: logoff in %d minutes");
    wcscpy(o.szMsgTextLocked, L"Locked");
    SetList(o.listInclude, {L"Users", L"Sales", L"Users"});
    SetList(o.listExclude, {L"Administrators", L"ops"});
    o.bShutdown = 1;
    o.nShutdownTimeout = 45;
    o.nShutdownAction = 2;
}

int FakeNameNoGuests(WELL_KNOWN_SID_TYPE type, wchar_t* psz, int n)
{
    const wchar_t* pszName = nullptr;
    switch (type) {
    case WinBuiltinUsersSid: pszName = L"Benutzer"; break;
    case WinBuiltinRemoteDesktopUsersSid: pszName = L"Remotedesktopbenutzer"; break;
    case WinBuiltinAdministratorsSid: pszName = L""; break;  // found, but empty
    default: psz[0] = 0; return 0;
    }
    wcsncpy(psz, pszName, n);
    return 1;
}

} // namespace

TEST(MyOpts, ResetGivesEveryDefaultAndTheSystemsGroupNames)
{
    MyOpts o;
    FillNonDefault(o);
    wcscpy(o.szGPOPath, L"LDAP://cn=x");
    o.bPolicy = 1;
    o.bReducedLoad = 1;
    o.Reset();

    EXPECT_EQ(0u, o.GetAll());
    EXPECT_EQ(0, o.nConfigured);
    EXPECT_EQ(0, o.bEnable);
    EXPECT_EQ(10, o.nIdleTimeout);
    EXPECT_EQ(5, o.nMsgTimeout);
    EXPECT_EQ(0, o.bFullScreen);
    EXPECT_EQ(1, o.bMonitorKB);
    EXPECT_EQ(1, o.bMonitorMouse);
    EXPECT_EQ(0, o.bMonitorCPU);
    EXPECT_EQ(25, o.nPercentCPU);
    EXPECT_STREQ(L"", o.szMsgText);
    EXPECT_STREQ(L"", o.szMsgTextLocked);
    EXPECT_EQ(0, o.bShutdown);
    EXPECT_EQ(10, o.nShutdownTimeout);
    EXPECT_EQ(1, o.nShutdownAction);

    std::vector<std::wstring> include, exclude;
    for (WELL_KNOWN_SID_TYPE t : {WinBuiltinUsersSid, WinBuiltinGuestsSid, WinBuiltinRemoteDesktopUsersSid}) {
        wchar_t sz[256];
        if (GetDisplayNameForWellKnownSid(t, sz, 256))
            include.push_back(sz);
    }
    wchar_t szAdmins[256];
    ASSERT_TRUE(GetDisplayNameForWellKnownSid(WinBuiltinAdministratorsSid, szAdmins, 256));
    exclude.push_back(szAdmins);
    EXPECT_FALSE(include.empty());
    EXPECT_EQ(include, Strings(o.listInclude));
    EXPECT_EQ(exclude, Strings(o.listExclude));

    // Working state is left alone.
    EXPECT_STREQ(L"LDAP://cn=x", o.szGPOPath);
    EXPECT_EQ(1, o.bPolicy);
    EXPECT_EQ(1, o.bReducedLoad);
}

TEST(MyOpts, DefaultGroupsSkipANameThatCannotBeHadOrIsEmpty)
{
    StrList include, exclude;
    include.Add(L"stale");
    exclude.Add(L"stale");
    FillDefaultGroups(include, exclude, FakeNameNoGuests);
    EXPECT_EQ((std::vector<std::wstring>{L"Benutzer", L"Remotedesktopbenutzer"}), Strings(include));
    EXPECT_TRUE(exclude.IsEmpty());
}

TEST(MyOpts, CopyFromTakesSettingsAndFlagWordButNoWorkingState)
{
    MyOpts src;
    FillNonDefault(src);
    src.bTemp = 1;
    src.bReducedLoad = 1;
    wcscpy(src.szGPOPath, L"LDAP://src");
    wcscpy(src.szGPOName, L"Src GPO");
    src.hrGPO = E_FAIL;
    src.bPolicy = 1;

    MyOpts dst;
    dst.Reset();
    dst.CopyFrom(&src);
    EXPECT_EQ(0, dst.IsDifferent(&src));
    EXPECT_EQ(0x21u, dst.GetAll());
    EXPECT_EQ((std::vector<std::wstring>{L"Users", L"Sales", L"Users"}), Strings(dst.listInclude));
    EXPECT_EQ(0, dst.bTemp);
    EXPECT_EQ(0, dst.bReducedLoad);
    EXPECT_STREQ(L"", dst.szGPOPath);
    EXPECT_STREQ(L"", dst.szGPOName);
    EXPECT_EQ(0, dst.hrGPO);
    EXPECT_EQ(0, dst.bPolicy);

    // The copy owns its lists.
    src.listInclude.RemoveAll();
    EXPECT_EQ(3, dst.listInclude.GetCount());

    // Through the loader interface the same copy happens.
    MyOpts viaBase;
    viaBase.Reset();
    static_cast<CSOptsLoader&>(viaBase).CopyFrom(&dst);
    EXPECT_EQ(0, viaBase.IsDifferent(&dst));

    MyOpts gpo;
    gpo.Reset();
    gpo.CopyGPOFrom(&src);
    EXPECT_STREQ(L"LDAP://src", gpo.szGPOPath);
    EXPECT_STREQ(L"Src GPO", gpo.szGPOName);
    EXPECT_EQ(1, gpo.bPolicy);
    EXPECT_EQ(0, gpo.hrGPO);
    EXPECT_EQ(0, gpo.bTemp);
    EXPECT_EQ(10, gpo.nIdleTimeout);
}

TEST(MyOpts, IsDifferentTable)
{
    struct Case {
        const char* pszWhat;
        void (*pfnChange)(MyOpts&);
        int nExpected;
    };
    const Case cases[] = {
        {"nothing", [](MyOpts&) {}, 0},
        {"lists in another order", [](MyOpts& o) {
             SetList(o.listInclude, {L"Users", L"Users", L"Sales"});
             SetList(o.listExclude, {L"ops", L"Administrators"});
         }, 0},
        {"a name in another letter case", [](MyOpts& o) { SetList(o.listExclude, {L"Administrators", L"OPS"}); }, 1},
        {"a duplicate dropped", [](MyOpts& o) { SetList(o.listInclude, {L"Users", L"Sales"}); }, 1},
        {"a duplicate added", [](MyOpts& o) { o.listExclude.Add(L"ops"); }, 1},
        {"same size, other duplicate", [](MyOpts& o) { SetList(o.listInclude, {L"Users", L"Sales", L"Sales"}); }, 1},
        {"an empty list", [](MyOpts& o) { o.listExclude.RemoveAll(); }, 1},
        {"text in another letter case", [](MyOpts& o) { o.szMsgTextLocked[0] = L'l'; }, 1},
        {"text longer", [](MyOpts& o) { wcscat(o.szMsgText, L" "); }, 1},
        {"flag word", [](MyOpts& o) { o.Set(0x100, 1); }, 1},
        {"nConfigured", [](MyOpts& o) { o.nConfigured = 2; }, 1},
        {"bEnable", [](MyOpts& o) { o.bEnable = 0; }, 1},
        {"nIdleTimeout", [](MyOpts& o) { o.nIdleTimeout++; }, 1},
        {"nMsgTimeout", [](MyOpts& o) { o.nMsgTimeout++; }, 1},
        {"bFullScreen", [](MyOpts& o) { o.bFullScreen = 0; }, 1},
        {"bMonitorKB", [](MyOpts& o) { o.bMonitorKB = 1; }, 1},
        {"bMonitorMouse", [](MyOpts& o) { o.bMonitorMouse = 1; }, 1},
        {"bMonitorCPU", [](MyOpts& o) { o.bMonitorCPU = 0; }, 1},
        {"nPercentCPU", [](MyOpts& o) { o.nPercentCPU++; }, 1},
        {"bShutdown", [](MyOpts& o) { o.bShutdown = 0; }, 1},
        {"nShutdownTimeout", [](MyOpts& o) { o.nShutdownTimeout++; }, 1},
        {"nShutdownAction", [](MyOpts& o) { o.nShutdownAction = 3; }, 1},
        {"working state only", [](MyOpts& o) {
             o.bTemp = 1;
             o.bReducedLoad = 1;
             wcscpy(o.szGPOPath, L"LDAP://other");
             wcscpy(o.szGPOName, L"Other");
             o.hrGPO = E_ACCESSDENIED;
             o.bPolicy = 1;
         }, 0},
    };
    MyOpts base;
    FillNonDefault(base);
    for (const Case& c : cases) {
        MyOpts other;
        FillNonDefault(other);
        c.pfnChange(other);
        EXPECT_EQ(c.nExpected, base.IsDifferent(&other)) << c.pszWhat;
        EXPECT_EQ(c.nExpected, other.IsDifferent(&base)) << c.pszWhat << " (reversed)";
    }
}

TEST(MyOpts, ShutdownActionQueries)
{
    SYSTEM_POWER_CAPABILITIES none = {};
    SYSTEM_POWER_CAPABILITIES s3 = {};
    s3.SystemS3 = TRUE;
    SYSTEM_POWER_CAPABILITIES s1Hiber = {};
    s1Hiber.SystemS1 = TRUE;
    s1Hiber.HiberFilePresent = TRUE;
    struct Case {
        int nAction;
        const SYSTEM_POWER_CAPABILITIES* pCaps;
        int nExpected;
    } cases[] = {
        {3, &none, 1}, {3, nullptr, 1}, {1, &none, 0}, {2, &none, 0}, {1, &s3, 1}, {2, &s3, 0},
        {1, &s1Hiber, 1}, {2, &s1Hiber, 1}, {0, &s1Hiber, 0}, {4, &s1Hiber, 0}, {1, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nExpected, CanTakeShutdownAction(c.nAction, c.pCaps)) << c.nAction;

    EXPECT_NE(0, MyOpts::CanDoShutdownAction(3));
    EXPECT_EQ(0, MyOpts::CanDoShutdownAction(0));
    EXPECT_EQ(0, MyOpts::CanDoShutdownAction(-1));

    EXPECT_STREQ(L"Sleep", MyOpts::GetShutdownActionText(1));
    EXPECT_STREQ(L"Hibernate", MyOpts::GetShutdownActionText(2));
    EXPECT_STREQ(L"Shutdown", MyOpts::GetShutdownActionText(3));
    EXPECT_STREQ(L"", MyOpts::GetShutdownActionText(0));
    EXPECT_STREQ(L"", MyOpts::GetShutdownActionText(4));
}

TEST(CSOpts, FlagWordOperationsAndNullLoader)
{
    CSOpts o;
    o.Set(0x5, 1);
    EXPECT_EQ(1, o.IsOn(0x4));
    EXPECT_EQ(0, o.IsOn(0x2));
    o.SetBits(0xF0, 0x3C);  // only the bits under the mask
    EXPECT_EQ(0x35u, o.GetAll());
    EXPECT_EQ(0x30u, o.GetBits(0xF0));
    o.Set(0x11, 0);
    EXPECT_EQ(0x24u, static_cast<unsigned>(o));
    int bOn = -1;
    o.Get(0x20, &bOn);
    EXPECT_EQ(1, bOn);

    CSOpts copy;
    EXPECT_EQ(1, copy.IsDifferent(&o));
    copy.CopyFrom(&o);
    EXPECT_EQ(0, copy.IsDifferent(&o));
    EXPECT_EQ(1, copy.IsDifferent(nullptr));
    copy.Reset();
    EXPECT_EQ(0u, copy.GetAll());

    struct NullLoader : CSOptsLoader {
        NullLoader() : CSOptsLoader(nullptr) {}
        int Load() override { return 0; }
        int Store() override { return 0; }
    } nul;
    nul.Set(1, 1);
    EXPECT_EQ(0u, static_cast<unsigned>(nul));
    EXPECT_EQ(nullptr, nul.GetPtrAll());
}

TEST(Policy, ParseLeadingIntTable)
{
    struct Case {
        const wchar_t* psz;
        int n;
    } cases[] = {
        {L" 15abc", 15}, {L"15", 15}, {L"abc", 0}, {L"", 0}, {L"   ", 0}, {L"\t-7x", -7}, {L"+8", 8},
        {L"- 8", 0}, {L"0012", 12}, {L"2147483647", 2147483647}, {L"99999999999999999999", 2147483647},
        {L"-2147483648", -2147483647 - 1}, {L"-99999999999999999999", -2147483647 - 1}, {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.n, ParseLeadingInt(c.psz)) << (c.psz ? c.psz : L"(null)");
}

// The range rule of the table: below the minimum, inside, above the maximum, for every
// number; a choice outside its codes; flags, texts and lists have no range.
TEST(MyOptsRanges, CheckRangeFollowsTheTable)
{
    struct Case {
        const wchar_t* pszName;
        int n;
        RangeVerdict verdict;
    } cases[] = {
        {L"Timeout", 0, RangeBelow},         {L"Timeout", 1, RangeInside},         {L"Timeout", 9999, RangeInside},
        {L"Timeout", 10000, RangeAbove},     {L"MessageTimeout", -1, RangeBelow},  {L"MessageTimeout", 9999, RangeInside},
        {L"ShutdownTimeout", 0, RangeBelow}, {L"ShutdownTimeout", 10000, RangeAbove},
        {L"PercentCPU", -5, RangeBelow},     {L"PercentCPU", 0, RangeBelow},       {L"PercentCPU", 100, RangeInside},
        {L"PercentCPU", 101, RangeAbove},    {L"ShutdownAction", 0, RangeBelow},   {L"ShutdownAction", 3, RangeInside},
        {L"ShutdownAction", 4, RangeAbove},  {L"Enable", 7, RangeInside},          {L"MessageText", -1, RangeInside},
        {L"percentcpu", 0, RangeBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.pszName, c.pszName + wcslen(c.pszName)) << " " << c.n);
        EXPECT_EQ(c.verdict, MyOpts::CheckRange(MyOpts::FindSetting(c.pszName), c.n));
    }
    EXPECT_EQ(RangeInside, MyOpts::CheckRange(nullptr, -100));
}

// Clamping moves each number to the nearer end of its range and a choice to its default,
// records what was held and what is used in table order, and leaves the rest alone.
TEST(MyOptsRanges, ClampMovesEveryNumberIntoItsRangeAndSaysWhat)
{
    MyOpts o;
    FillNonDefault(o);
    o.nIdleTimeout = 0;
    o.nMsgTimeout = 0;
    o.nPercentCPU = -5;
    o.nShutdownTimeout = 12345;
    o.nShutdownAction = 9;
    MyOpts expected;
    FillNonDefault(expected);
    expected.nIdleTimeout = 1;
    expected.nMsgTimeout = 1;
    expected.nPercentCPU = 1;
    expected.nShutdownTimeout = 9999;
    expected.nShutdownAction = MyOpts::ActionSleep;

    ClampedSetting moved[8];
    ASSERT_EQ(5, o.ClampToRanges(moved, 8));
    EXPECT_EQ(0, o.IsDifferent(&expected));
    const struct {
        const wchar_t* pszName;
        int nHeld, nUsed;
    } want[] = {{L"Timeout", 0, 1}, {L"MessageTimeout", 0, 1}, {L"PercentCPU", -5, 1},
                {L"ShutdownTimeout", 12345, 9999}, {L"ShutdownAction", 9, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(want[i].pszName, moved[i].pszName) << i;
        EXPECT_EQ(want[i].nHeld, moved[i].nHeld) << i;
        EXPECT_EQ(want[i].nUsed, moved[i].nUsed) << i;
    }
    // Inside its ranges a set is left as it is; a short record still counts every move.
    EXPECT_EQ(0, o.ClampToRanges(moved, 8));
    o.nPercentCPU = 101;
    o.nIdleTimeout = 10000;
    ClampedSetting one[1];
    EXPECT_EQ(2, o.ClampToRanges(one, 1));
    EXPECT_STREQ(L"Timeout", one[0].pszName);
    EXPECT_EQ(100, o.nPercentCPU);
    EXPECT_EQ(9999, o.nIdleTimeout);
}
