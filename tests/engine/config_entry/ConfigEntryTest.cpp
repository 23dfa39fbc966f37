// The entry's rights check against a recording fake: one relaunch at most, the line handed
// on exactly, and the results.
#include "engine/config/ConfigEntry.h"
#include "engine/config/Elevation.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct LaunchSeen {
    std::wstring strVerb;  // "(none)" for the default action
    std::wstring strFile;
    std::wstring strParams;
};

class FakeEntryOps : public ConfigEntryOps {
public:
    int bCanWrite = 0;
    int nType = TokenElevationTypeFull;
    int bAdmin = 1;
    int bElevated = 1;
    int nAnswer = IDYES;
    int bPathKnown = 1;
    int bLaunchWorks = 1;

    int nAsked = 0;
    int nReported = 0;
    std::vector<LaunchSeen> launches;
    std::vector<std::wstring> runs;

    int CanWriteSettings() override { return bCanWrite; }
    int GetElevationType() override { return nType; }
    int IsUserAnAdmin() override { return bAdmin; }
    int IsElevated() override { return bElevated; }
    int AskRestartAsAdmin() override
    {
        ++nAsked;
        return nAnswer;
    }
    void ReportStillNoRights() override { ++nReported; }
    int GetUtilityPath(wchar_t* pszPath, int nPathChars) override
    {
        if (!bPathKnown)
            return 0;
        wcsncpy(pszPath, L"C:\\Program Files\\Tessaro\\Kelvane\\Kelvane64.EXE", nPathChars);
        return 1;
    }
    int Relaunch(const wchar_t* pszVerb, const wchar_t* pszFile, const wchar_t* pszParams) override
    {
        launches.push_back({pszVerb ? pszVerb : L"(none)", pszFile, pszParams});
        return bLaunchWorks;
    }
    int RunHere(const wchar_t* pszCmdLine) override
    {
        runs.push_back(pszCmdLine);
        return 0;
    }
};

const wchar_t kLine[] = L"/import \"C:\\Users\\Ann Lee\\My Settings.cfg\"  \"a \\\"b\\\"\" end ";

// The restarted copy gets what the first one handed to the shell as its command line.
// Each copy still lacks the rights: the chain must stop after one restart.
TEST(ConfigEntry, ElevatedCopyWithoutRightsRestartsOnceThenSaysSo)
{
    for (int nType : {TokenElevationTypeDefault, TokenElevationTypeFull, TokenElevationTypeLimited}) {
        FakeEntryOps ops;
        ops.nType = nType;
        ops.bAdmin = nType != TokenElevationTypeLimited;
        std::wstring line = kLine;
        int nResult = -1;
        int nCopies = 0;
        for (; nCopies < 5; ++nCopies) {
            size_t nBefore = ops.launches.size();
            nResult = RunConfigEntry(line.c_str(), ops);
            if (ops.launches.size() == nBefore)
                break;
            EXPECT_EQ(0, nResult);
            line = ops.launches.back().strParams;
        }
        EXPECT_EQ(1, nCopies) << nType;
        EXPECT_EQ(1u, ops.launches.size()) << nType;
        EXPECT_EQ(1, ops.nReported) << nType;
        EXPECT_EQ(2, nResult) << nType;
        EXPECT_TRUE(ops.runs.empty());
    }
}

TEST(ConfigEntry, RelaunchCarriesMarkerAndLineAndTheRestartedCopyRunsWithTheLine)
{
    FakeEntryOps ops;
    ops.nType = TokenElevationTypeLimited;
    ops.bAdmin = 0;
    ops.bElevated = 0;
    EXPECT_EQ(0, RunConfigEntry(kLine, ops));
    ASSERT_EQ(1u, ops.launches.size());
    EXPECT_EQ(0, ops.nAsked);
    EXPECT_EQ(L"runas", ops.launches[0].strVerb);
    EXPECT_EQ(L"C:\\Program Files\\Tessaro\\Kelvane\\Kelvane64.EXE", ops.launches[0].strFile);
    EXPECT_EQ(std::wstring(kRelaunchMarker) + L" " + kLine, ops.launches[0].strParams);

    // The elevated copy has the rights: the dialog sees the original line, unmarked.
    ops.bCanWrite = 1;
    EXPECT_EQ(0, RunConfigEntry(ops.launches[0].strParams.c_str(), ops));
    ASSERT_EQ(1u, ops.runs.size());
    EXPECT_EQ(std::wstring(kLine), ops.runs[0]);
    EXPECT_EQ(1u, ops.launches.size());
}

TEST(ConfigEntry, QuestionAndStartFailures)
{
    struct Case {
        const char* pszWhat;
        int nType, bAdmin, nAnswer, bPathKnown, bLaunchWorks;
        int nAsked, nLaunches, nResult;
    } cases[] = {
        {"declined", TokenElevationTypeDefault, 0, IDNO, 1, 1, 1, 0, 2},
        {"question closed", TokenElevationTypeDefault, 0, IDCANCEL, 1, 1, 1, 0, 2},
        {"accepted", TokenElevationTypeDefault, 0, IDYES, 1, 1, 1, 1, 0},
        {"accepted, prompt cancelled", TokenElevationTypeDefault, 0, IDYES, 1, 0, 1, 1, 2},
        {"no question, prompt cancelled", TokenElevationTypeLimited, 0, IDYES, 1, 0, 0, 1, 2},
        {"own path unknown", TokenElevationTypeLimited, 0, IDYES, 0, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        FakeEntryOps ops;
        ops.nType = c.nType;
        ops.bAdmin = c.bAdmin;
        ops.bElevated = 0;
        ops.nAnswer = c.nAnswer;
        ops.bPathKnown = c.bPathKnown;
        ops.bLaunchWorks = c.bLaunchWorks;
        EXPECT_EQ(c.nResult, RunConfigEntry(L"", ops)) << c.pszWhat;
        EXPECT_EQ(c.nAsked, ops.nAsked) << c.pszWhat;
        EXPECT_EQ(static_cast<size_t>(c.nLaunches), ops.launches.size()) << c.pszWhat;
        EXPECT_TRUE(ops.runs.empty()) << c.pszWhat;
        EXPECT_EQ(0, ops.nReported) << c.pszWhat;
        if (!ops.launches.empty()) {
            EXPECT_EQ(std::wstring(kRelaunchMarker), ops.launches[0].strParams) << c.pszWhat;
        }
    }
}

TEST(ConfigEntry, OversizedLineIsNotCutButRefused)
{
    FakeEntryOps ops;
    std::wstring huge(40000, L'x');
    EXPECT_EQ(2, RunConfigEntry(huge.c_str(), ops));
    EXPECT_TRUE(ops.launches.empty());
    ops.bCanWrite = 1;
    EXPECT_EQ(0, RunConfigEntry(huge.c_str(), ops));
    ASSERT_EQ(1u, ops.runs.size());
    EXPECT_EQ(huge, ops.runs[0]);
}

} // namespace
