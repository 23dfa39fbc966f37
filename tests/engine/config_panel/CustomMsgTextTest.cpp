// The warning-text editor's rules: default shown when empty, trimming, default stored empty.
#include "engine/config/CustomMsgText.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const wchar_t kDefault[] = L"Press OK to keep your session active.\r\n\r\nYou will be logged off in %d minute(s).";

TEST(CustomMsgText, StartsWithTheOptionOrTheDefault)
{
    wchar_t sz[kCustomMsgChars];
    GetCustomMsgStart(L"", kDefault, sz);
    EXPECT_STREQ(kDefault, sz);
    GetCustomMsgStart(nullptr, kDefault, sz);
    EXPECT_STREQ(kDefault, sz);
    GetCustomMsgStart(L"Own text", kDefault, sz);
    EXPECT_STREQ(L"Own text", sz);
    GetCustomMsgStart(L"", nullptr, sz);  // default could not be loaded
    EXPECT_STREQ(L"", sz);
    std::wstring longText(700, L'x');
    GetCustomMsgStart(longText.c_str(), kDefault, sz);
    EXPECT_EQ(std::wstring(511, L'x'), sz);
}

TEST(CustomMsgText, WhatOkStores)
{
    const std::wstring def = kDefault;
    struct Case {
        const char* pszWhat;
        std::wstring strEdited;
        std::wstring strStored;
    } cases[] = {
        {"default unchanged", def, L""},
        {"default with blanks and line breaks around", L" \r\n\t " + def + L"\r\n  \n", L""},
        {"one letter's case changed", L"press" + def.substr(5), L"press" + def.substr(5)},
        {"own text trimmed", L"\t  Save your work now. \r\n", L"Save your work now."},
        {"inner line breaks kept", L"Line one\r\n\r\nLine two", L"Line one\r\n\r\nLine two"},
        {"only blanks", L" \t\r\n ", L""},
        {"empty", L"", L""},
        {"default plus a word", def + L" Thanks.", def + L" Thanks."},
        {"other white space is not trimmed", L"\x00A0text\x00A0", L"\x00A0text\x00A0"},
    };
    for (const Case& c : cases) {
        wchar_t sz[kCustomMsgChars];
        GetCustomMsgToStore(c.strEdited.c_str(), kDefault, sz);
        EXPECT_EQ(c.strStored, sz) << c.pszWhat;
    }
    wchar_t sz[kCustomMsgChars];
    std::wstring longText = L"  " + std::wstring(600, L'y') + L"  ";
    GetCustomMsgToStore(longText.c_str(), kDefault, sz);
    EXPECT_EQ(std::wstring(511, L'y'), sz);
    // Without a default (not loadable) an empty text stays empty and any other text is kept.
    GetCustomMsgToStore(L" kept ", nullptr, sz);
    EXPECT_STREQ(L"kept", sz);
}

} // namespace
