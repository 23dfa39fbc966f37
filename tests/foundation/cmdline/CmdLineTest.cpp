// Command-line helpers: prefix tests, value extraction, whole-option tests, number reading.
#include "foundation/CmdLine.h"
#include <gtest/gtest.h>
#include <string>

namespace {

struct PrefixCase {
    const wchar_t* pszArg;
    const wchar_t* pszSwitch;
    int bExpected;
};

const PrefixCase kPrefixCases[] = {
    {L"/monitor:7", L"/monitor", 1},
    {L"/MONITOR=7", L"/monitor", 1},
    {L"-monitor:7", L"/monitor", 1},
    {L"//monitor:7", L"/monitor", 1},
    {L"-/monitor:7", L"/monitor", 1},
    {L"/monitorX:7", L"/monitor", 1},
    {L"/monitor", L"/monitor", 1},
    {L"monitor:7", L"/monitor", 0},
    {L"/monito", L"/monitor", 0},
    {L"/msg:3", L"/monitor", 0},
    {L"", L"/monitor", 0},
    {nullptr, L"/monitor", 0},
};

TEST(CmdLine, SwitchPrefix)
{
    for (const PrefixCase& c : kPrefixCases)
        EXPECT_EQ(c.bExpected, IsCmdLineSwitchPrefix(c.pszArg, c.pszSwitch) ? 1 : 0)
            << (c.pszArg ? std::wstring(c.pszArg).c_str() : L"(null)");
}

struct DataCase {
    const wchar_t* pszSrc;
    int nResult;
    const wchar_t* pszValue;
    const wchar_t* pszRest;  // null: no rest
};

const DataCase kDataCases[] = {
    {L"/monitor:7", 1, L"7", nullptr},
    {L"/monitor=7", 1, L"7", nullptr},
    {L"/monitor 7", 0, L"", nullptr},
    {L"/monitor", 0, L"", nullptr},
    {L"/monitor:7 /next", 1, L"7", L"/next"},
    {L"/monitor:7   ", 1, L"7", nullptr},
    {L"/monitor:\"7\"", 1, L"\"7\"", nullptr},
    {L"/monitor:\"a b\" rest", 1, L"\"a b\"", L"rest"},
    {L"/monitor:\"open", 1, L"\"open", nullptr},
    {L"/x=1:2", 1, L"1:2", nullptr},
    {L"/x:", 1, L"", nullptr},
};

TEST(CmdLine, SwitchData)
{
    for (const DataCase& c : kDataCases) {
        wchar_t szValue[260];
        const wchar_t* pszRest = L"untouched";
        EXPECT_EQ(c.nResult, GetCmdLineSwitchData(c.pszSrc, szValue, 260, &pszRest)) << c.pszSrc;
        EXPECT_STREQ(c.pszValue, szValue) << c.pszSrc;
        if (c.pszRest)
            EXPECT_STREQ(c.pszRest, pszRest) << c.pszSrc;
        else
            EXPECT_EQ(nullptr, pszRest) << c.pszSrc;
    }
}

// A value longer than the buffer is cut to size-1 characters; nothing is written past it.
TEST(CmdLine, SwitchDataNeverOverrunsTheBuffer)
{
    std::wstring line = L"/monitor:" + std::wstring(1000, L'9');
    struct {
        wchar_t szValue[260];
        wchar_t szGuard[8];
    } buf;
    wmemset(buf.szGuard, L'#', 8);
    EXPECT_EQ(1, GetCmdLineSwitchData(line.c_str(), buf.szValue, 260));
    EXPECT_EQ(259u, wcslen(buf.szValue));
    EXPECT_EQ(std::wstring(8, L'#'), std::wstring(buf.szGuard, 8));

    wchar_t szOne[1] = {L'x'};
    EXPECT_EQ(1, GetCmdLineSwitchData(L"/m:123", szOne, 1));
    EXPECT_EQ(L'\0', szOne[0]);
}

TEST(CmdLine, PrefixAndOption)
{
    EXPECT_TRUE(IsCmdLinePrefix(L"monitor:3", L"monitor"));
    EXPECT_TRUE(IsCmdLinePrefix(L"MONITOR=3", L"monitor"));
    EXPECT_FALSE(IsCmdLinePrefix(L"monitor 3", L"monitor"));
    EXPECT_FALSE(IsCmdLinePrefix(L"monitorX:3", L"monitor"));
    EXPECT_FALSE(IsCmdLinePrefix(L"/monitor:3", L"monitor"));

    EXPECT_TRUE(IsCmdLineOption(L"/load", L"load"));
    EXPECT_TRUE(IsCmdLineOption(L"-LOAD", L"load"));
    EXPECT_TRUE(IsCmdLineOption(L"load", L"load"));
    EXPECT_TRUE(IsCmdLineOption(L"/load", L"/load"));
    EXPECT_FALSE(IsCmdLineOption(L"/load ", L"load"));
    EXPECT_FALSE(IsCmdLineOption(L"//load", L"load"));
    EXPECT_FALSE(IsCmdLineOption(L"", L"load"));
    EXPECT_FALSE(IsCmdLineOption(nullptr, L"load"));
}

struct NumberCase {
    const wchar_t* pszValue;
    long nExpected;
};

const NumberCase kNumberCases[] = {
    {L"7", 7},
    {L"  42", 42},
    {L"+5", 5},
    {L"-3", -3},
    {L"12abc", 12},
    {L"abc", 0},
    {L"", 0},
    {L"\"7\"", 0},
    {L"2147483647", 2147483647L},
    {L"2147483648", 2147483647L},
    {L"99999999999999999999", 2147483647L},
    {L"-2147483648", -2147483647L - 1},
    {L"-99999999999999999999", -2147483647L - 1},
    {L"\x0663\x0667", 37},   // Arabic-Indic digits
    {L"1\x0966" L"5", 105},  // Devanagari zero between ASCII digits
};

TEST(CmdLine, ValueToLong)
{
    for (const NumberCase& c : kNumberCases)
        EXPECT_EQ(c.nExpected, CmdLineValueToLong(c.pszValue)) << c.pszValue;
}

} // namespace
