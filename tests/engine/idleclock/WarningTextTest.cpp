// The warning text: "%d" and "%%" replaced, nothing else interpreted; route and template.
#include <gtest/gtest.h>
#include <string>
#include "engine/service/session/WarningText.h"

namespace {

TEST(WarningText, ReplacesOnlyPercentDAndPercentPercent)
{
    struct Case {
        const wchar_t* pszTemplate;
        long nMinutes;
        const wchar_t* pszShown;
    } cases[] = {
        {L"logged off in less than %d minute(s)", 5, L"logged off in less than 5 minute(s)"},
        {L"%d and %d again", 12, L"12 and 12 again"},
        {L"100%% sure, %s %n %x %ls %*d %1 %", 3, L"100% sure, %s %n %x %ls %*d %1 %"},
        {L"%%d is literal", 7, L"%d is literal"},
        {L"no number here", 9, L"no number here"},
        {L"%D %i %5d", 1, L"%D %i %5d"},
        {L"ends with %", 1, L"ends with %"},
        {L"", 4, L""},
        {L"%d", -2, L"-2"},
        {L"%d", 2147483647L, L"2147483647"},
    };
    for (const Case& c : cases) {
        wchar_t sz[kWarningTextChars];
        const int n = FormatWarningText(c.pszTemplate, c.nMinutes, sz, kWarningTextChars);
        EXPECT_STREQ(c.pszShown, sz) << c.pszTemplate;
        EXPECT_EQ(static_cast<int>(wcslen(c.pszShown)), n);
    }
}

TEST(WarningText, KeepsAtMost511CharactersAndNeverCutsANumber)
{
    std::wstring longText(600, L'x');
    wchar_t sz[kWarningTextChars];
    EXPECT_EQ(511, FormatWarningText(longText.c_str(), 5, sz, kWarningTextChars));
    EXPECT_EQ(std::wstring(511, L'x'), sz);

    std::wstring nearEnd = std::wstring(509, L'y') + L"%d!";
    FormatWarningText(nearEnd.c_str(), 123, sz, kWarningTextChars);
    EXPECT_EQ(std::wstring(509, L'y'), sz) << "123 does not fit in the two characters left";

    wchar_t small[4];
    FormatWarningText(L"%%%%%%%%", 0, small, 4);
    EXPECT_STREQ(L"%%%", small);
    EXPECT_EQ(0, FormatWarningText(L"abc", 1, small, 0));
    FormatWarningText(nullptr, 1, small, 4);
    EXPECT_STREQ(L"", small);
}

TEST(WarningText, LockedSessionsGetTheirOwnTextAndTheServiceMessage)
{
    int nId = 0;
    EXPECT_STREQ(L"locked text", PickWarningTemplate(1, L"plain", L"locked text", &nId));
    EXPECT_EQ(IDS_WARNING_TEXT_LOCKED, nId);
    EXPECT_EQ(nullptr, PickWarningTemplate(1, L"plain", L"", &nId));
    EXPECT_EQ(IDS_WARNING_TEXT_LOCKED, nId);
    EXPECT_STREQ(L"plain", PickWarningTemplate(0, L"plain", L"locked text", &nId));
    EXPECT_EQ(IDS_WARNING_TEXT, nId);
    EXPECT_EQ(nullptr, PickWarningTemplate(0, nullptr, L"locked text", &nId));
    EXPECT_EQ(IDS_WARNING_TEXT, nId);

    EXPECT_TRUE(WarnThroughWarningProcess(0, 1));
    EXPECT_FALSE(WarnThroughWarningProcess(1, 1)) << "a locked session gets the service's message";
    EXPECT_FALSE(WarnThroughWarningProcess(0, 0));
    EXPECT_FALSE(WarnThroughWarningProcess(1, 0));
}

}  // namespace

namespace {

TEST(WarningText, BuiltInTextsAreTemplatesOfTheEngineLibrary)
{
    HMODULE hEngine = LoadLibraryExW(sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, hEngine);
    wchar_t szTemplate[kWarningTextChars], szShown[kWarningTextChars];
    ASSERT_GT(LoadStringW(hEngine, IDS_WARNING_TEXT, szTemplate, kWarningTextChars), 0);
    FormatWarningText(szTemplate, 5, szShown, kWarningTextChars);
    EXPECT_STREQ(L"Press OK to keep your session active. Otherwise, you will be logged off in less than 5 minute(s) "
                 L"and any unsaved work will be discarded!\r\n\r\nPress OK to stop the automatic log off.",
                 szShown);
    ASSERT_GT(LoadStringW(hEngine, IDS_WARNING_TEXT_LOCKED, szTemplate, kWarningTextChars), 0);
    FormatWarningText(szTemplate, 1, szShown, kWarningTextChars);
    EXPECT_STREQ(L"Unlock the screen to keep your session active. Otherwise, you will be logged off in less than 1 "
                 L"minute(s) and any unsaved work will be discarded!\r\n\r\nNote: Pressing OK is NOT ENOUGH, you must "
                 L"UNLOCK the screen to keep your session active.\r\nLog on now to stop the automatic log off.",
                 szShown);
    FreeLibrary(hEngine);
}

}  // namespace
