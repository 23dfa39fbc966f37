// The two target switches as decisions, against a recording fake: what is asked, loaded
// and shown, and which target and values the dialog is left with.
#include "engine/config/Targets.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const wchar_t kPathA[] = L"LDAP://CN={A},CN=Policies,CN=System,DC=example,DC=com";
const wchar_t kPathB[] = L"LDAP://CN={B},CN=Policies,CN=System,DC=example,DC=com";
const wchar_t kBroken[] = L"LDAP://CN={broken},CN=Policies,CN=System,DC=example,DC=com";

class FakeTargetOps : public TargetOps {
public:
    std::vector<std::wstring> calls;
    int nAnswer = 1;
    void UpdateData() override { calls.push_back(L"data"); }
    int AskApplyChanges() override
    {
        calls.push_back(L"ask");
        return nAnswer;
    }
    // This computer has 10 minutes, GPO A 77 and GPO B 88; the broken one cannot be opened.
    void LoadOpts(MyOpts& opts) override
    {
        calls.push_back(std::wstring(L"load:") + opts.szGPOPath);
        if (!opts.szGPOPath[0]) {
            opts.nIdleTimeout = 10;
        } else if (wcscmp(opts.szGPOPath, kBroken) == 0) {
            opts.szGPOName[0] = 0;
            opts.hrGPO = E_ACCESSDENIED;
        } else {
            const bool bA = wcscmp(opts.szGPOPath, kPathA) == 0;
            opts.nIdleTimeout = bA ? 77 : 88;
            wcscpy(opts.szGPOName, bA ? L"Policy A" : L"Policy B");
            opts.hrGPO = 0;
        }
    }
    void ShowGPOLoadFailed(HRESULT hr) override { calls.push_back(L"failed:" + std::to_wstring(static_cast<long>(hr))); }
    void UpdateControls() override { calls.push_back(L"controls"); }
    void RefreshStatus() override { calls.push_back(L"status"); }
};

class TargetsTest : public testing::Test {
protected:
    MyConfig config;
    MyOpts optsSaved;
    MyOpts opts;
    SettingsModel m{config, optsSaved, opts};
    FakeTargetOps ops;

    void SetUp() override
    {
        config.Reset();
        optsSaved.Reset();
        opts.Reset();
    }
    // The dialog on GPO A with unsaved changes.
    void OnGpoA()
    {
        wcscpy(config.szGPOPath, kPathA);
        wcscpy(opts.szGPOPath, kPathA);
        wcscpy(opts.szGPOName, L"Policy A");
        opts.nIdleTimeout = 77;
        optsSaved.CopyFrom(&opts);
        optsSaved.CopyGPOFrom(&opts);
        opts.nIdleTimeout = 5;
    }
};

TEST_F(TargetsTest, ThisComputerFromAGpoAsksAndLoadsThisComputer)
{
    // Already this computer: nothing at all.
    EXPECT_EQ(0, SwitchToComputer(m, ops));
    EXPECT_TRUE(ops.calls.empty());

    OnGpoA();
    ops.nAnswer = 0;
    EXPECT_EQ(0, SwitchToComputer(m, ops));
    EXPECT_EQ((std::vector<std::wstring>{L"data", L"ask"}), ops.calls);
    EXPECT_STREQ(kPathA, config.szGPOPath);
    EXPECT_EQ(5, opts.nIdleTimeout);

    ops.calls.clear();
    ops.nAnswer = 1;
    EXPECT_EQ(1, SwitchToComputer(m, ops));
    EXPECT_EQ((std::vector<std::wstring>{L"data", L"ask", L"load:", L"controls", L"status"}), ops.calls);
    EXPECT_STREQ(L"", config.szGPOPath);
    EXPECT_STREQ(L"", opts.szGPOPath);
    EXPECT_STREQ(L"", optsSaved.szGPOPath);
    EXPECT_EQ(10, opts.nIdleTimeout);
    EXPECT_EQ(0, optsSaved.IsDifferent(&opts));
}

TEST_F(TargetsTest, ABrowseThatChangesNothingAsksNothing)
{
    OnGpoA();
    std::wstring upper(kPathA);
    for (wchar_t& ch : upper)
        ch = towupper(ch);
    const std::wstring tooLong = L"LDAP://" + std::wstring(MyConfig::nPathChars, L'x');
    struct Case {
        const char* pszWhat;
        HRESULT hr;
        const wchar_t* pszPath;
    } cases[] = {
        {"failed", E_FAIL, kPathB},
        {"cancelled", HRESULT_FROM_WIN32(ERROR_CANCELLED), kPathB},
        {"empty path", S_OK, L""},
        {"no path", S_OK, nullptr},
        {"the current GPO in other letters", S_OK, upper.c_str()},
        {"a path too long for the preferences", S_OK, tooLong.c_str()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0, SwitchToGPO(m, ops, c.hr, c.pszPath)) << c.pszWhat;
        EXPECT_TRUE(ops.calls.empty()) << c.pszWhat;
        EXPECT_STREQ(kPathA, config.szGPOPath) << c.pszWhat;
        EXPECT_EQ(5, opts.nIdleTimeout) << c.pszWhat;
    }
}

TEST_F(TargetsTest, AnotherGpoIsLoadedOnceTheChangesMayBeLeft)
{
    OnGpoA();
    ops.nAnswer = 0;
    EXPECT_EQ(0, SwitchToGPO(m, ops, S_OK, kPathB));
    EXPECT_EQ((std::vector<std::wstring>{L"data", L"ask"}), ops.calls);
    EXPECT_STREQ(kPathA, config.szGPOPath);
    EXPECT_STREQ(kPathA, opts.szGPOPath);

    ops.calls.clear();
    ops.nAnswer = 1;
    EXPECT_EQ(1, SwitchToGPO(m, ops, S_OK, kPathB));
    EXPECT_EQ((std::vector<std::wstring>{L"data", L"ask", std::wstring(L"load:") + kPathB, L"controls", L"status"}),
              ops.calls);
    EXPECT_STREQ(kPathB, config.szGPOPath);
    EXPECT_STREQ(kPathB, optsSaved.szGPOPath);
    EXPECT_STREQ(L"Policy B", optsSaved.szGPOName);
    EXPECT_EQ(88, optsSaved.nIdleTimeout);
    EXPECT_EQ(0, optsSaved.IsDifferent(&opts));
}

TEST_F(TargetsTest, AGpoThatCannotBeOpenedLeavesThisComputerWithItsOwnValues)
{
    // From GPO A, whose values must not stand beside this computer's label.
    OnGpoA();
    EXPECT_EQ(1, SwitchToGPO(m, ops, S_OK, kBroken));
    EXPECT_EQ((std::vector<std::wstring>{L"data", L"ask", std::wstring(L"load:") + kBroken,
                                         L"failed:" + std::to_wstring(static_cast<long>(E_ACCESSDENIED)), L"load:",
                                         L"controls", L"status"}),
              ops.calls);
    EXPECT_STREQ(L"", config.szGPOPath);
    EXPECT_STREQ(L"", opts.szGPOPath);
    EXPECT_STREQ(L"", optsSaved.szGPOPath);
    EXPECT_EQ(10, opts.nIdleTimeout);
    EXPECT_EQ(10, optsSaved.nIdleTimeout);
}

} // namespace
