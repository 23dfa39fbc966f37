// The option set's table of stored settings against what the option set really reads and
// writes: the Group Policy templates and the help are checked against this table, so a
// setting that the table lacks would have no policy.
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/common/ScratchKey.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Stored {
    DWORD dwType = REG_NONE;
    DWORD dw = 0;
    std::wstring text;
    std::vector<std::wstring> entries;  // list subkeys
    bool bList = false;
};

std::map<std::wstring, Stored> ReadAll(const ScratchKey& key)
{
    std::map<std::wstring, Stored> all;
    HKEY h = nullptr;
    if (RegOpenKeyExW(key.Root(), key.RelPath(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return all;
    for (DWORD i = 0;; ++i) {
        wchar_t szName[256];
        BYTE data[2048];
        DWORD cch = 256, cb = sizeof(data), dwType = 0;
        if (RegEnumValueW(h, i, szName, &cch, nullptr, &dwType, data, &cb) != ERROR_SUCCESS)
            break;
        Stored& s = all[szName];
        s.dwType = dwType;
        if (dwType == REG_DWORD)
            s.dw = *reinterpret_cast<DWORD*>(data);
        else if (dwType == REG_SZ)
            s.text.assign(reinterpret_cast<wchar_t*>(data));
    }
    for (DWORD i = 0;; ++i) {
        wchar_t szName[256];
        DWORD cch = 256;
        if (RegEnumKeyExW(h, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        Stored& s = all[szName];
        s.bList = true;
        HKEY hList = nullptr;
        if (RegOpenKeyExW(h, szName, 0, KEY_READ, &hList) != ERROR_SUCCESS)
            continue;
        for (int n = 1;; ++n) {
            wchar_t szEntry[512];
            DWORD cb = sizeof(szEntry);
            if (RegGetValueW(hList, nullptr, std::to_wstring(n).c_str(), RRF_RT_REG_SZ, nullptr, szEntry, &cb) != ERROR_SUCCESS)
                break;
            s.entries.push_back(szEntry);
        }
        RegCloseKey(hList);
    }
    RegCloseKey(h);
    return all;
}

// Runs f with the option set's root key pointing at key.
template <class F> void WithRoot(const ScratchKey& key, F f)
{
    AppInstance app(nullptr, nullptr);
    app.SetAppRootKey(key.Path());
    ProductInfo::EnterApp(&app);
    f();
    ProductInfo::LeaveApp(&app);
}

bool IsNumber(SettingKind kind)
{
    return kind == SettingFlag || kind == SettingNumber || kind == SettingChoice;
}

class SettingsTable : public ::testing::Test {
protected:
    ScratchKey keyA{L"SettingsTableA"};
    ScratchKey keyB{L"SettingsTableB"};
    void SetUp() override
    {
        // The machine policy key must not hold "Enable", or loads would read it instead.
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Tessaro\\Kelvane", 0, KEY_READ, &h) == ERROR_SUCCESS) {
            bool bEnable = RegQueryValueExW(h, L"Enable", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
            RegCloseKey(h);
            ASSERT_FALSE(bEnable) << "the machine policy key holds Enable";
        }
    }
};

} // namespace

// What a store of the defaults writes is exactly the table: every value and list the option
// set writes has an entry of the same kind, every entry is written, numbers with the
// table's default.
TEST_F(SettingsTable, TableIsWhatTheOptionSetStores)
{
    std::map<std::wstring, Stored> written;
    WithRoot(keyA, [&] {
        MyOpts opts;
        opts.Reset();
        ASSERT_EQ(1, opts.WritePolicy());
        written = ReadAll(keyA);
    });
    ASSERT_FALSE(written.empty());

    std::set<std::wstring> names;
    for (const auto& item : written) {
        const SettingInfo* p = MyOpts::FindSetting(item.first.c_str());
        ASSERT_NE(nullptr, p) << "the option set stores \"" << std::string(item.first.begin(), item.first.end())
                              << "\", which its table lacks";
        names.insert(p->pszName);
        if (item.second.bList) {
            EXPECT_EQ(SettingList, p->kind);
        } else if (item.second.dwType == REG_DWORD) {
            EXPECT_TRUE(IsNumber(p->kind));
            EXPECT_EQ(static_cast<DWORD>(p->nDefault), item.second.dw) << "default of the table entry";
            EXPECT_GE(p->nDefault, p->nMin);
            EXPECT_LE(p->nDefault, p->nMax);
        } else {
            EXPECT_EQ(static_cast<DWORD>(REG_SZ), item.second.dwType);
            EXPECT_EQ(SettingText, p->kind);
        }
    }
    int nEntries = 0;
    for (const SettingInfo* p = MyOpts::aSettings; p->pszName; ++p, ++nEntries)
        EXPECT_EQ(1u, names.count(p->pszName)) << "the table names a setting that is not stored";
    EXPECT_EQ(static_cast<size_t>(nEntries), names.size());
    EXPECT_EQ(nullptr, MyOpts::FindSetting(L"Options"));
    EXPECT_EQ(MyOpts::FindSetting(L"Timeout"), MyOpts::FindSetting(L"tIMEOUT"));
}

// Every entry is read back by a load under its name, with the values at the ends of its
// range (the longest text, the highest code): what a policy writes reaches the option set.
TEST_F(SettingsTable, EveryEntryIsReadAtTheEdgesOfItsRange)
{
    std::map<std::wstring, Stored> put;
    HKEY h = RegKey::OpenKey(keyA.Path(), 1);
    ASSERT_NE(nullptr, h);
    for (const SettingInfo* p = MyOpts::aSettings; p->pszName; ++p) {
        Stored& s = put[p->pszName];
        if (IsNumber(p->kind)) {
            // The end of the range that is not the default.
            s.dwType = REG_DWORD;
            s.dw = static_cast<DWORD>(p->nDefault == p->nMax ? p->nMin : p->nMax);
            RegSetValueExW(h, p->pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&s.dw), sizeof(DWORD));
        } else if (p->kind == SettingText) {
            s.dwType = REG_SZ;
            s.text.assign(static_cast<size_t>(p->nMax), L'm');
            s.text.replace(0, wcslen(p->pszName), p->pszName);
            RegSetValueExW(h, p->pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.text.c_str()),
                           static_cast<DWORD>((s.text.size() + 1) * sizeof(wchar_t)));
        } else {
            s.bList = true;
            s.entries = {std::wstring(p->pszName) + L" one", std::wstring(static_cast<size_t>(p->nMax), L'z')};
            HKEY hList = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(h, p->pszName, 0, nullptr, 0, KEY_WRITE, nullptr, &hList, nullptr));
            for (size_t i = 0; i < s.entries.size(); ++i)
                RegSetValueExW(hList, std::to_wstring(i + 1).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(s.entries[i].c_str()),
                               static_cast<DWORD>((s.entries[i].size() + 1) * sizeof(wchar_t)));
            RegCloseKey(hList);
        }
    }
    RegCloseKey(h);

    MyOpts opts;
    WithRoot(keyA, [&] { ASSERT_EQ(1, opts.Load()); });
    EXPECT_EQ(0, opts.bPolicy);
    WithRoot(keyB, [&] { ASSERT_EQ(1, opts.WritePolicy()); });
    std::map<std::wstring, Stored> back = ReadAll(keyB);

    for (const auto& item : put) {
        const std::string name(item.first.begin(), item.first.end());
        ASSERT_EQ(1u, back.count(item.first)) << name << " was not written back";
        const Stored& b = back[item.first];
        if (item.second.bList)
            EXPECT_EQ(item.second.entries, b.entries) << name << " was not read";
        else if (item.second.dwType == REG_DWORD)
            EXPECT_EQ(item.second.dw, b.dw) << name << " was not read";
        else
            EXPECT_TRUE(item.second.text == b.text) << name << " was not read";
    }
}
