// Tests of the registry storage rules of Policy: numbers, text numbers, lists.
#include "ScratchKeys.h"
#include <algorithm>
#include "engine/settings/Policy.h"
#include "foundation/StrList.h"

namespace {

class PolicyStorage : public ScratchKeys {
protected:
    void OpenScratch(Policy& pol) { ASSERT_TRUE(pol.key.Open(kScratchRoot, nullptr, 1)); }
};

std::vector<std::wstring> Strings(const StrList& list)
{
    std::vector<std::wstring> v;
    for (CSListNode* p = list.GetHead(); p; p = p->pNext)
        v.push_back(StrList::GetStr(p));
    return v;
}

} // namespace

TEST_F(PolicyStorage, GetIntReadsEveryStoredForm)
{
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    const BYTE bin4[] = {7, 0, 0, 0};
    const BYTE bin8[] = {9, 0, 0, 0, 1, 2, 3, 4};
    const BYTE bin2[] = {3, 1};
    const wchar_t multi[] = L"12\0x\0";
    std::wstring longDigits(64, L'7');  // 130 bytes with the terminator
    std::wstring fitDigits(63, L'0');   // 128 bytes with the terminator
    fitDigits.back() = L'5';

    PutText(h, L"Blank15Letters", L" 15abc");
    PutText(h, L"Letters", L"abc");
    PutText(h, L"Empty", L"");
    PutText(h, L"Negative", L"-3");
    PutText(h, L"Expand", L"42", REG_EXPAND_SZ);
    PutRaw(h, L"Multi", REG_MULTI_SZ, multi, sizeof(multi));
    PutText(h, L"TooLong", longDigits);
    PutText(h, L"JustFits", fitDigits);
    PutDwordRaw(h, L"AllOnes", 0xFFFFFFFF);
    PutDwordRaw(h, L"Dword", 1234);
    PutRaw(h, L"Bin4", REG_BINARY, bin4, sizeof(bin4));
    PutRaw(h, L"Bin8", REG_BINARY, bin8, sizeof(bin8));
    PutRaw(h, L"Bin2", REG_BINARY, bin2, sizeof(bin2));
    PutRaw(h, L"None", REG_NONE, bin4, sizeof(bin4));
    PutText(h, L"TextMinusOne", L"-1");
    RegCloseKey(h);

    struct Case {
        const wchar_t* pszName;
        int n;
    } cases[] = {
        {L"Blank15Letters", 15}, {L"Letters", 0}, {L"Empty", 0}, {L"Negative", -3}, {L"Expand", 42},
        {L"Multi", 12}, {L"TooLong", 0}, {L"JustFits", 5}, {L"AllOnes", -1}, {L"Dword", 1234},
        {L"Bin4", 7}, {L"Bin8", 9}, {L"Bin2", 0x103}, {L"None", -1}, {L"Missing", -1}, {L"TextMinusOne", -1},
        {L"dword", 1234},  // names match without regard to case
    };
    Policy pol;
    OpenScratch(pol);
    for (const Case& c : cases)
        EXPECT_EQ(c.n, pol.GetInt(c.pszName, Policy::ScopeMachine)) << c.pszName;
}

TEST_F(PolicyStorage, SetIntKeepsTextWhereTextIsStored)
{
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    const BYTE bin4[] = {7, 0, 0, 0};
    PutText(h, L"Sz", L"10");
    PutText(h, L"Expand", L"10", REG_EXPAND_SZ);
    PutRaw(h, L"Multi", REG_MULTI_SZ, L"10\0", 8);
    PutRaw(h, L"Bin", REG_BINARY, bin4, sizeof(bin4));
    PutText(h, L"SameNumber", L" 25 minutes");
    PutDwordRaw(h, L"SameDword", 25);
    PutDwordRaw(h, L"AllOnes", 0xFFFFFFFF);

    struct Case {
        const wchar_t* pszName;
        int n;
        DWORD dwType;
        std::wstring text;  // for text types
        DWORD dw;           // for REG_DWORD
    } cases[] = {
        {L"Sz", 25, REG_SZ, L"25", 0},
        {L"Expand", -4, REG_SZ, L"-4", 0},
        {L"Multi", 25, REG_SZ, L"25", 0},
        {L"Bin", 25, REG_DWORD, L"", 25},
        {L"Missing", 25, REG_DWORD, L"", 25},
        {L"SameNumber", 25, REG_SZ, L" 25 minutes", 0},  // reads as 25 already: untouched
        {L"SameDword", 25, REG_DWORD, L"", 25},
        {L"AllOnes", 3, REG_DWORD, L"", 3},
    };
    {
        Policy pol;
        OpenScratch(pol);
        for (const Case& c : cases)
            EXPECT_TRUE(pol.SetInt(c.n, c.pszName, Policy::ScopeMachine)) << c.pszName;
    }
    for (const Case& c : cases) {
        StoredValue v;
        ASSERT_TRUE(GetRaw(h, c.pszName, &v)) << c.pszName;
        EXPECT_EQ(c.dwType, v.dwType) << c.pszName;
        if (c.dwType == REG_DWORD) {
            ASSERT_EQ(4u, v.data.size()) << c.pszName;
            EXPECT_EQ(c.dw, *reinterpret_cast<const DWORD*>(v.data.data())) << c.pszName;
        } else {
            EXPECT_EQ(c.text, std::wstring(reinterpret_cast<const wchar_t*>(v.data.data()))) << c.pszName;
        }
    }
    RegCloseKey(h);
}

TEST_F(PolicyStorage, ListReadStopsAtGapEmptyOrOversizedEntry)
{
    std::wstring e255(255, L'a'), e256(256, L'b');
    struct Case {
        const char* pszWhat;
        std::vector<std::pair<const wchar_t*, std::wstring>> entries;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"gap", {{L"1", L"one"}, {L"2", L"two"}, {L"4", L"four"}}, {L"one", L"two"}},
        {"empty first", {{L"1", L""}, {L"2", L"two"}}, {}},
        {"255 then 256 characters", {{L"1", e255}, {L"2", e256}, {L"3", L"three"}}, {e255}},
        {"no entries", {}, {}},
    };
    for (const Case& c : cases) {
        Clean();
        HKEY h = CreatePath(L"List");
        ASSERT_NE(nullptr, h);
        for (const auto& e : c.entries)
            PutText(h, e.first, e.second);
        RegCloseKey(h);
        Policy pol;
        OpenScratch(pol);
        StrList list;
        list.Add(L"stale");
        EXPECT_EQ(1, pol.GetStrList(list, L"List", Policy::ScopeMachine));
        EXPECT_EQ(c.expected, Strings(list)) << c.pszWhat;
    }
    Policy pol;
    OpenScratch(pol);
    StrList list;
    list.Add(L"stale");
    EXPECT_EQ(1, pol.GetStrList(list, L"Absent", Policy::ScopeMachine));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(PolicyStorage, SetStrListRewritesTheSubkeyWhole)
{
    HKEY h = CreatePath(L"List");
    ASSERT_NE(nullptr, h);
    for (const wchar_t* psz : {L"1", L"2", L"3", L"4", L"Other"})
        PutText(h, psz, L"old");
    RegCloseKey(h);
    HKEY hChild = CreatePath(L"List\\Child");
    RegCloseKey(hChild);

    StrList list;
    list.Add(L"Users");
    list.Add(L"");
    list.Add(L"Users");
    Policy pol;
    OpenScratch(pol);
    EXPECT_EQ(1, pol.SetStrList(list, L"List", Policy::ScopeMachine));

    h = CreatePath(L"List");
    auto values = AllValues(h);
    DWORD nSubKeys = 99;
    RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(h);
    EXPECT_EQ(0u, nSubKeys);
    ASSERT_EQ(3u, values.size());
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    for (auto& v : values) {
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), v.second.dwType);
        entries.emplace_back(v.first, reinterpret_cast<const wchar_t*>(v.second.data.data()));
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{L"1", L"Users"}, {L"2", L""}, {L"3", L"Users"}}),
              entries);

    // An empty list leaves an empty subkey.
    StrList empty;
    EXPECT_EQ(1, pol.SetStrList(empty, L"List", Policy::ScopeMachine));
    h = CreatePath(L"List");
    EXPECT_TRUE(AllValues(h).empty());
    RegCloseKey(h);
}
