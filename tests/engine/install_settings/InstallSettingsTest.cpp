// The settings that the installer takes as public properties: each checked by its entry of
// the option set's table, only the given ones collected, and written whole or not at all.
#include "engine/service/host/InstallSettings.h"
#include "engine/settings/MyOpts.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>

namespace {

const InstallProperty& Property(const wchar_t* pszName)
{
    for (const InstallProperty* p = kInstallProperties; p->pszProperty; ++p) {
        if (wcscmp(p->pszProperty, pszName) == 0)
            return *p;
    }
    static const InstallProperty none = {L"NONE", L"None"};
    ADD_FAILURE() << "no property " << pszName;
    return none;
}

TEST(InstallSettings, EveryPropertyWritesASettingOfTheTable)
{
    const wchar_t* ppExpected[] = {L"ENABLE",     L"TIMEOUT",    L"MESSAGETIMEOUT", L"FULLSCREEN",
                                   L"MONITORKB",  L"MONITORMOUSE", L"MONITORCPU",   L"PERCENTCPU",
                                   L"MESSAGETEXT", L"APPLYTO",   L"EXCLUDE"};
    size_t n = 0;
    for (const InstallProperty* p = kInstallProperties; p->pszProperty; ++p, ++n) {
        ASSERT_LT(n, sizeof(ppExpected) / sizeof(ppExpected[0]));
        EXPECT_STREQ(ppExpected[n], p->pszProperty);
        EXPECT_NE(nullptr, MyOpts::FindSetting(p->pszSetting)) << p->pszSetting;
    }
    EXPECT_EQ(sizeof(ppExpected) / sizeof(ppExpected[0]), n);
}

TEST(InstallSettings, ValuesAreCheckedByTheTablesRanges)
{
    const SettingInfo* pTimeout = MyOpts::FindSetting(L"Timeout");
    const SettingInfo* pPercent = MyOpts::FindSetting(L"PercentCPU");
    const SettingInfo* pText = MyOpts::FindSetting(L"MessageText");
    const SettingInfo* pList = MyOpts::FindSetting(L"ApplyTo");
    ASSERT_TRUE(pTimeout && pPercent && pText && pList);
    const std::wstring maxText(static_cast<size_t>(pText->nMax), L'x');
    const std::wstring maxName(static_cast<size_t>(pList->nMax), L'n');
    const struct {
        const wchar_t* pszProperty;
        std::wstring value;
        int bValid;
    } cases[] = {
        {L"ENABLE", L"0", 1},
        {L"ENABLE", L"1", 1},
        {L"ENABLE", L"2", 0},
        {L"ENABLE", L"yes", 0},
        {L"TIMEOUT", std::to_wstring(pTimeout->nMin), 1},
        {L"TIMEOUT", std::to_wstring(pTimeout->nMax), 1},
        {L"TIMEOUT", std::to_wstring(pTimeout->nMin - 1), 0},
        {L"TIMEOUT", std::to_wstring(pTimeout->nMax + 1), 0},
        {L"TIMEOUT", L"-5", 0},
        {L"TIMEOUT", L"+5", 0},
        {L"TIMEOUT", L" 5", 0},
        {L"TIMEOUT", L"12a", 0},
        {L"TIMEOUT", L"99999999999", 0},
        {L"MESSAGETIMEOUT", L"5", 1},
        {L"PERCENTCPU", std::to_wstring(pPercent->nMax), 1},
        {L"PERCENTCPU", std::to_wstring(pPercent->nMax + 1), 0},
        {L"MESSAGETEXT", maxText, 1},
        {L"MESSAGETEXT", maxText + L"x", 0},
        {L"MESSAGETEXT", L"Logged off in %d minutes; save your work.", 1},
        {L"APPLYTO", L"alice;Group A", 1},
        {L"APPLYTO", L"alice", 1},
        {L"EXCLUDE", maxName + L";bob", 1},
        {L"EXCLUDE", maxName + L"n;bob", 0},
        {L"APPLYTO", L"alice;;bob", 0},
        {L"APPLYTO", L"alice;", 0},
        {L"APPLYTO", L";", 0},
    };
    for (const auto& c : cases) {
        wchar_t szWhy[256] = L"?";
        int bValid = CheckInstallSetting(Property(c.pszProperty), c.value.c_str(), szWhy, 256);
        EXPECT_EQ(c.bValid, bValid) << c.pszProperty << "=" << c.value;
        if (!bValid)
            EXPECT_EQ(0, wcsncmp(szWhy, c.pszProperty, wcslen(c.pszProperty))) << szWhy;
    }
    wchar_t szWhy[256];
    CheckInstallSetting(Property(L"TIMEOUT"), L"0", szWhy, 256);
    EXPECT_STREQ((L"TIMEOUT must be a whole number from " + std::to_wstring(pTimeout->nMin) + L" to " +
                  std::to_wstring(pTimeout->nMax) + L".")
                     .c_str(),
                 szWhy)
        << "the range of the option set's table";
}

typedef std::map<std::wstring, std::wstring> Given;

int GetGiven(void* pContext, const wchar_t* pszProperty, wchar_t* pszValue, int nValue)
{
    const Given* pGiven = static_cast<const Given*>(pContext);
    auto it = pGiven->find(pszProperty);
    pszValue[0] = 0;
    if (it != pGiven->end()) {
        wcsncpy(pszValue, it->second.c_str(), static_cast<size_t>(nValue) - 1);
        pszValue[nValue - 1] = 0;
    }
    return 1;
}

TEST(InstallSettings, OnlyTheGivenPropertiesAreCollectedAndOneBadValueCollectsNothing)
{
    wchar_t szData[1024], szWhy[256];
    Given given = {{L"TIMEOUT", L"23"}, {L"APPLYTO", L"alice;Group A"}, {L"EXCLUDE", L""}};
    ASSERT_TRUE(CollectInstallSettings(GetGiven, &given, szData, 1024, szWhy, 256)) << szWhy;
    EXPECT_EQ(std::wstring(L"Timeout\x1F"
                           L"23\x1E"
                           L"ApplyTo\x1F"
                           L"alice;Group A\x1E"),
              szData)
        << "in the table's order; an empty property is not given";

    given[L"PERCENTCPU"] = L"0";
    EXPECT_FALSE(CollectInstallSettings(GetGiven, &given, szData, 1024, szWhy, 256));
    EXPECT_STREQ(L"", szData);
    EXPECT_EQ(0, wcsncmp(szWhy, L"PERCENTCPU", 10)) << szWhy;

    Given none;
    EXPECT_TRUE(CollectInstallSettings(GetGiven, &none, szData, 1024, szWhy, 256));
    EXPECT_STREQ(L"", szData);
    Given big = {{L"MESSAGETEXT", std::wstring(400, L'x')}, {L"APPLYTO", std::wstring(200, L'a')}};
    EXPECT_FALSE(CollectInstallSettings(GetGiven, &big, szData, 512, szWhy, 256)) << "does not fit";
    EXPECT_STREQ(L"", szData);
}

const wchar_t kProductSubKey[] = L"SOFTWARE\\Tessaro\\Kelvane";

// The product key's values and its subkeys' values, as "name=data" (numbers in decimal).
std::map<std::wstring, std::wstring> ProductKey()
{
    std::map<std::wstring, std::wstring> values;
    std::function<void(HKEY, const std::wstring&)> read = [&](HKEY hKey, const std::wstring& prefix) {
        wchar_t szName[256];
        BYTE data[4096];
        for (DWORD i = 0;; ++i) {
            DWORD nName = 256, cb = sizeof(data) - sizeof(wchar_t), dwType = 0;
            if (RegEnumValueW(hKey, i, szName, &nName, nullptr, &dwType, data, &cb) != ERROR_SUCCESS)
                break;
            data[cb] = data[cb + 1] = 0;
            values[prefix + szName] = dwType == REG_DWORD ? std::to_wstring(*reinterpret_cast<DWORD*>(data))
                                                          : std::wstring(reinterpret_cast<wchar_t*>(data));
        }
        for (DWORD i = 0;; ++i) {
            DWORD nName = 256;
            if (RegEnumKeyExW(hKey, i, szName, &nName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            HKEY hSub = nullptr;
            if (RegOpenKeyExW(hKey, szName, 0, KEY_READ, &hSub) == ERROR_SUCCESS) {
                read(hSub, prefix + szName + L"\\");
                RegCloseKey(hSub);
            }
        }
    };
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductSubKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        read(hKey, L"");
        RegCloseKey(hKey);
    }
    return values;
}

TEST(InstallSettings, WrittenWholeOrNotAtAllAndOthersKept)
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductSubKey);
    wchar_t szWhy[256];
    ASSERT_TRUE(WriteInstallSettings(L"Timeout\x1F"
                                     L"23\x1E"
                                     L"ApplyTo\x1F"
                                     L"alice;Group A\x1E",
                                     szWhy, 256))
        << szWhy;
    const std::map<std::wstring, std::wstring> written = {
        {L"Timeout", L"23"}, {L"ApplyTo\\1", L"alice"}, {L"ApplyTo\\2", L"Group A"}};
    EXPECT_EQ(written, ProductKey()) << "exactly the given settings";

    // Checked again before anything is written: one bad record writes none of them.
    const wchar_t* ppBad[] = {
        L"MessageTimeout\x1F"
        L"7\x1E"
        L"Timeout\x1F"
        L"0\x1E",
        L"MessageTimeout\x1F"
        L"7\x1E"
        L"Shutdown\x1F"
        L"1\x1E",
        L"MessageTimeout\x1F"
        L"7",
        L"MessageTimeout7\x1E",
    };
    for (const wchar_t* pszBad : ppBad) {
        EXPECT_FALSE(WriteInstallSettings(pszBad, szWhy, 256));
        EXPECT_NE(0, szWhy[0]);
        EXPECT_EQ(written, ProductKey()) << "nothing written";
    }

    // A later run with other settings keeps the ones it is not given; a list is rewritten whole.
    ASSERT_TRUE(WriteInstallSettings(L"Enable\x1F"
                                     L"1\x1E"
                                     L"ApplyTo\x1F"
                                     L"bob\x1E",
                                     szWhy, 256))
        << szWhy;
    const std::map<std::wstring, std::wstring> after = {{L"Timeout", L"23"}, {L"Enable", L"1"}, {L"ApplyTo\\1", L"bob"}};
    EXPECT_EQ(after, ProductKey());
    EXPECT_TRUE(WriteInstallSettings(L"", szWhy, 256)) << "nothing given";
    EXPECT_EQ(after, ProductKey());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductSubKey);
}

} // namespace
