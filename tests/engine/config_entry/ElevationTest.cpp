// The rights check as a table of decisions, and the relaunch line's marker.
#include "engine/config/Elevation.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const int kDefault = TokenElevationTypeDefault, kFull = TokenElevationTypeFull, kLimited = TokenElevationTypeLimited;

struct DecisionCase {
    const char* pszWhat;
    ElevationFacts facts;  // write, type, admin, elevated, relaunched
    ElevationStep step;
    const wchar_t* pszVerb;
};

ElevationFacts Facts(int bWrite, int nType, int bAdmin, int bElevated, int bRelaunched)
{
    ElevationFacts f;
    f.bCanWriteSettings = bWrite;
    f.nElevationType = nType;
    f.bUserIsAdmin = bAdmin;
    f.bElevated = bElevated;
    f.bRelaunched = bRelaunched;
    return f;
}

TEST(ElevationDecision, Table)
{
    const DecisionCase cases[] = {
        {"rights present", Facts(1, kLimited, 0, 0, 0), ElevationStep::RunHere, nullptr},
        {"rights present in the restarted copy", Facts(1, kFull, 1, 1, 1), ElevationStep::RunHere, nullptr},
        {"no split token, not an admin: ask first", Facts(0, kDefault, 0, 0, 0), ElevationStep::AskThenRelaunch, L"runas"},
        {"no split token, an admin: no question", Facts(0, kDefault, 1, 1, 0), ElevationStep::Relaunch, L"runas"},
        {"standard user or filtered admin with UAC: no question", Facts(0, kLimited, 0, 0, 0), ElevationStep::Relaunch, L"runas"},
        {"elevated yet no rights: plain restart", Facts(0, kFull, 1, 1, 0), ElevationStep::Relaunch, nullptr},
        {"full token not elevated", Facts(0, kFull, 1, 0, 0), ElevationStep::Relaunch, L"runas"},
        {"unreadable type counts as default", Facts(0, kDefault, 0, 1, 0), ElevationStep::AskThenRelaunch, L"runas"},
        {"restarted copy without rights, elevated", Facts(0, kFull, 1, 1, 1), ElevationStep::ReportNoRights, nullptr},
        {"restarted copy without rights, limited", Facts(0, kLimited, 0, 0, 1), ElevationStep::ReportNoRights, nullptr},
        {"restarted copy without rights, default", Facts(0, kDefault, 0, 0, 1), ElevationStep::ReportNoRights, nullptr},
    };
    for (const DecisionCase& c : cases) {
        ElevationPlan plan = DecideElevation(c.facts);
        EXPECT_EQ(c.step, plan.step) << c.pszWhat;
        if (c.pszVerb) {
            EXPECT_STREQ(c.pszVerb, plan.pszVerb) << c.pszWhat;
        } else {
            EXPECT_EQ(nullptr, plan.pszVerb) << c.pszWhat;
        }
    }
}

// Lines as an administrator types them: blanks inside, around and between quoted parts.
const wchar_t* const kLines[] = {
    L"",
    L"x",
    L"/import \"C:\\Program Files\\Tessaro\\My Settings.cfg\"",
    L"  two leading blanks",
    L"trailing blanks  ",
    L"say \"hi  there\"   \"\" \"a\\\"b\" end",
    L"\"unbalanced quote",
    L"\t tab first",
    L"/kv-relaunchedX not the marker",
    L"/kv-relaunched",
};

TEST(RelaunchLine, MarkerRoundTripKeepsTheLineExactly)
{
    for (const wchar_t* pszLine : kLines) {
        wchar_t sz[512];
        ASSERT_TRUE(BuildRelaunchParams(pszLine, sz, 512)) << pszLine;
        EXPECT_EQ(0, wcsncmp(sz, kRelaunchMarker, wcslen(kRelaunchMarker))) << pszLine;
        int bMarked = 0;
        EXPECT_EQ(std::wstring(pszLine), StripRelaunchMarker(sz, &bMarked));
        EXPECT_EQ(1, bMarked) << pszLine;
    }
}

TEST(RelaunchLine, UnmarkedLinesPassUntouched)
{
    for (const wchar_t* pszLine : kLines) {
        if (wcscmp(pszLine, kRelaunchMarker) == 0)
            continue;
        int bMarked = 1;
        EXPECT_EQ(pszLine, StripRelaunchMarker(pszLine, &bMarked)) << pszLine;
        EXPECT_EQ(0, bMarked) << pszLine;
    }
    int bMarked = 1;
    EXPECT_STREQ(L"", StripRelaunchMarker(nullptr, &bMarked));
    EXPECT_EQ(0, bMarked);
    // Only a leading marker counts, and only as a switch of its own.
    EXPECT_STREQ(L"a /kv-relaunched", StripRelaunchMarker(L"a /kv-relaunched", &bMarked));
    EXPECT_EQ(0, bMarked);
    EXPECT_STREQ(L" /kv-relaunched", StripRelaunchMarker(L" /kv-relaunched", &bMarked));
    EXPECT_EQ(0, bMarked);
}

TEST(RelaunchLine, TooLongForTheBufferIsRefused)
{
    const size_t nMarker = wcslen(kRelaunchMarker);
    wchar_t sz[32];
    EXPECT_FALSE(BuildRelaunchParams(L"", sz, nMarker));
    EXPECT_TRUE(BuildRelaunchParams(L"", sz, nMarker + 1));
    EXPECT_STREQ(kRelaunchMarker, sz);
    std::wstring line(32 - nMarker - 2, L'a');  // marker, blank, line, terminator: exactly 32
    EXPECT_TRUE(BuildRelaunchParams(line.c_str(), sz, 32));
    line += L"a";
    EXPECT_FALSE(BuildRelaunchParams(line.c_str(), sz, 32));
}

} // namespace
