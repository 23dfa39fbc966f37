// Tests of the group queries: list rules, failures, and the source tests can install.
#include "foundation/Groups.h"
#include "foundation/StrList.h"
#include "tests/standins/groups/ScriptedGroups.h"
#include <gtest/gtest.h>
#include <lmerr.h>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Items(const StrList& list)
{
    std::vector<std::wstring> v;
    for (const CSListNode* p = list.GetHead(); p; p = p->pNext)
        v.push_back(StrList::GetStr(p));
    return v;
}

TEST(GroupQueries, LocalGroupsOfTheCurrentUserFromTheNetworkLayer)
{
    wchar_t szUser[256];
    DWORD cch = 256;
    ASSERT_TRUE(GetUserNameW(szUser, &cch));
    StrList list;
    list.Add(L"stale");
    ASSERT_EQ(1, GetUserLocalGroups(list, szUser, nullptr)) << GetLastError();
    std::vector<std::wstring> v = Items(list);
    for (const std::wstring& s : v)
        printf("local group: %ls\n", s.c_str());
    EXPECT_EQ(v.end(), std::find(v.begin(), v.end(), L"stale"));
    EXPECT_FALSE(v.empty());
}

TEST(GroupQueries, UnreachableServerOrDomainFailsWithAnEmptyResult)
{
    StrList list;
    list.Add(L"stale");
    EXPECT_EQ(0, GetUserGroups(list, L"KelvaneNoSuchUser", L"\\\\KelvaneNoSuchServer"));
    EXPECT_EQ(0, list.GetCount());
    wchar_t szDC[260] = L"#";
    EXPECT_EQ(0, GetAnyDCName(L"KELVANENOSUCHDOMAIN", szDC, 260));
    EXPECT_STREQ(L"", szDC);
}

TEST(ScriptedGroupSource, GivesUsersLocalAndDomainGroupsAndRecordsTheQueries)
{
    StrList list;
    GroupSource* pBefore = &GroupSource::Current();
    {
        ScriptedGroups groups;
        EXPECT_EQ(&groups, &GroupSource::Current());
        groups.SetDomainController(L"CORP", L"\\\\DC1");
        groups.SetDomainController(L"FAR", nullptr);
        groups.SetGlobalGroups(L"\\\\DC1", L"bob", { L"Domain Users", L"Sales" });
        groups.SetLocalGroups(L"CORP\\bob", { L"Users", L"Remote Desktop Users" });
        groups.SetLocalGroups(L"alice", {});

        wchar_t szDC[260];
        ASSERT_EQ(1, GetAnyDCName(L"corp", szDC, 260));
        EXPECT_STREQ(L"\\\\DC1", szDC);
        EXPECT_EQ(0, GetAnyDCName(L"FAR", szDC, 260));
        EXPECT_STREQ(L"", szDC);
        EXPECT_EQ(static_cast<DWORD>(NERR_DCNotFound), GetLastError());
        EXPECT_EQ(0, GetAnyDCName(L"CORP", szDC, 5)) << "a name that does not fit is no name";

        list.Add(L"stale");
        ASSERT_EQ(1, GetUserGroups(list, L"BOB", L"\\\\dc1"));
        EXPECT_EQ((std::vector<std::wstring>{ L"Domain Users", L"Sales" }), Items(list));
        ASSERT_EQ(1, GetUserLocalGroups(list, L"corp\\bob", nullptr));
        EXPECT_EQ((std::vector<std::wstring>{ L"Users", L"Remote Desktop Users" }), Items(list));
        ASSERT_EQ(1, GetUserLocalGroups(list, L"alice", nullptr));
        EXPECT_EQ(0, list.GetCount());
        EXPECT_EQ(0, GetUserLocalGroups(list, L"carol", nullptr));
        EXPECT_EQ(static_cast<DWORD>(NERR_UserNotFound), GetLastError());

        EXPECT_EQ((std::vector<std::wstring>{ L"dc corp", L"dc FAR", L"dc CORP", L"global \\\\dc1 BOB",
                                              L"local corp\\bob", L"local alice", L"local carol" }),
                  groups.Calls());
    }
    EXPECT_EQ(pBefore, &GroupSource::Current());
}

} // namespace
