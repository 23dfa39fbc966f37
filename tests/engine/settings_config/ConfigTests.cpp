// Tests of the configuration utility's preferences in a scratch application root key.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "engine/settings/MyConfig.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"

namespace {

const wchar_t* const kRoot = L"HKCU\\Software\\KelvaneTest\\Config";

class ConfigTest : public ::testing::Test {
protected:
    AppInstance app{GetModuleHandleW(nullptr), L"config-test"};
    HKEY hRoot = nullptr;

    static void Clean()
    {
        RegKey parent;
        if (parent.Open(L"HKCU\\Software\\KelvaneTest", nullptr, 1)) {
            ASSERT_TRUE(parent.DelSubKey(L"Config"));
        }
    }
    void SetUp() override
    {
        Clean();
        app.SetAppRootKey(kRoot);
        ProductInfo::EnterApp(&app);
    }
    void TearDown() override
    {
        if (hRoot)
            RegCloseKey(hRoot);
        ProductInfo::LeaveApp(&app);
        Clean();
    }
    HKEY Root()
    {
        if (!hRoot)
            hRoot = RegKey::OpenKey(kRoot, 1);
        return hRoot;
    }
    void PutText(const wchar_t* pszName, const std::wstring& text)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(Root(), pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
    }
    void PutBytes(const wchar_t* pszName, const std::vector<BYTE>& data, DWORD dwType = REG_BINARY)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(Root(), pszName, 0, dwType, data.data(), static_cast<DWORD>(data.size())));
    }
    bool Exists(const wchar_t* pszName, DWORD* pdwType = nullptr, std::vector<BYTE>* pData = nullptr)
    {
        DWORD dwType = 0, cb = 0;
        if (RegQueryValueExW(Root(), pszName, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS)
            return false;
        if (pdwType)
            *pdwType = dwType;
        if (pData) {
            pData->resize(cb);
            RegQueryValueExW(Root(), pszName, nullptr, nullptr, pData->data(), &cb);
        }
        return true;
    }
};

std::vector<BYTE> Pattern(size_t cb, BYTE first)
{
    std::vector<BYTE> v(cb);
    for (size_t i = 0; i < cb; ++i)
        v[i] = static_cast<BYTE>(first + i);
    return v;
}

} // namespace

TEST_F(ConfigTest, PathsLoadWholeUpTo259Characters)
{
    struct Case {
        size_t nChars;
        bool bLoads;
    } cases[] = {{0, true}, {1, true}, {259, true}, {260, false}, {300, false}};
    for (const Case& c : cases) {
        std::wstring path(c.nChars, L'p');
        PutText(L"GPOPath", path);
        PutText(L"ImpExpPath", path);
        MyConfig cfg;
        wcscpy(cfg.szGPOPath, L"stale");
        EXPECT_EQ(1, cfg.Load());
        EXPECT_EQ(c.bLoads ? path : L"", std::wstring(cfg.szGPOPath)) << c.nChars;
        EXPECT_EQ(c.bLoads ? path : L"", std::wstring(cfg.szImpExpPath)) << c.nChars;
        EXPECT_EQ(c.bLoads && c.nChars > 0, cfg.IsGPO() != 0) << c.nChars;
    }
}

TEST_F(ConfigTest, DlgMainOf40_44_48Bytes)
{
    struct Case {
        size_t cb;
        size_t cbTaken;  // bytes of the stored value that reach wpDlgMain
    } cases[] = {{40, 40}, {44, 44}, {48, 0}};
    const std::vector<BYTE> before = Pattern(44, 0x80);
    for (const Case& c : cases) {
        PutBytes(L"DlgMain", Pattern(c.cb, 1));
        MyConfig cfg;
        memcpy(&cfg.wpDlgMain, before.data(), 44);
        EXPECT_EQ(1, cfg.Load());
        std::vector<BYTE> expected = before;
        std::vector<BYTE> stored = Pattern(c.cb, 1);
        std::copy(stored.begin(), stored.begin() + static_cast<long>(c.cbTaken), expected.begin());
        std::vector<BYTE> got(reinterpret_cast<BYTE*>(&cfg.wpDlgMain), reinterpret_cast<BYTE*>(&cfg.wpDlgMain) + 44);
        EXPECT_EQ(expected, got) << c.cb;
    }
}

TEST_F(ConfigTest, StoreDeletesEmptyPathsAndWritesThePlacement)
{
    PutText(L"ImpExpPath", L"C:\\old.cfg");
    PutText(L"GPOPath", L"LDAP://old");
    MyConfig cfg;
    ASSERT_EQ(1, cfg.Load());
    cfg.szImpExpPath[0] = 0;
    wcscpy(cfg.szGPOPath, L"LDAP://cn={31B2F340},cn=policies");
    cfg.wpDlgMain.length = sizeof(cfg.wpDlgMain);
    cfg.wpDlgMain.rcNormalPosition.right = 640;
    ASSERT_EQ(1, cfg.Store());

    EXPECT_FALSE(Exists(L"ImpExpPath"));
    DWORD dwType = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Exists(L"GPOPath", &dwType, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType);
    EXPECT_STREQ(L"LDAP://cn={31B2F340},cn=policies", reinterpret_cast<const wchar_t*>(data.data()));
    ASSERT_TRUE(Exists(L"DlgMain", &dwType, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), dwType);
    ASSERT_EQ(44u, data.size());
    EXPECT_EQ(0, memcmp(data.data(), &cfg.wpDlgMain, 44));

    // Emptying the last path removes it too; storing twice is harmless.
    cfg.szGPOPath[0] = 0;
    ASSERT_EQ(1, cfg.Store());
    ASSERT_EQ(1, cfg.Store());
    EXPECT_FALSE(Exists(L"GPOPath"));
    MyConfig again;
    ASSERT_EQ(1, again.Load());
    EXPECT_EQ(0, again.IsGPO());
    EXPECT_EQ(640, again.wpDlgMain.rcNormalPosition.right);
}

TEST_F(ConfigTest, RestoreHiddenMsgClearsOnlyItsTwoBits)
{
    DWORD dwConfig = MyConfig::OPTF_WARNING_ACCEPTED | MyConfig::OPTF_HIDE_SAVED_MSG | 0x2 | 0x100;
    PutBytes(L"Config", std::vector<BYTE>(reinterpret_cast<BYTE*>(&dwConfig), reinterpret_cast<BYTE*>(&dwConfig) + 4),
             REG_DWORD);
    MyConfig cfg;
    ASSERT_EQ(1, cfg.Load());
    EXPECT_EQ(1, cfg.IsOn(MyConfig::OPTF_WARNING_ACCEPTED));
    EXPECT_EQ(1, cfg.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG));
    cfg.RestoreHiddenMsg();
    ASSERT_EQ(1, cfg.Store());
    std::vector<BYTE> data;
    ASSERT_TRUE(Exists(L"Config", nullptr, &data));
    ASSERT_EQ(4u, data.size());
    EXPECT_EQ(0x102u, *reinterpret_cast<DWORD*>(data.data()));

    cfg.Set(MyConfig::OPTF_HIDE_SAVED_MSG, 1);
    ASSERT_EQ(1, cfg.Store());
    MyConfig again;
    ASSERT_EQ(1, again.Load());
    EXPECT_EQ(0, again.IsOn(MyConfig::OPTF_WARNING_ACCEPTED));
    EXPECT_EQ(1, again.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG));
}

TEST_F(ConfigTest, MissingProductKeyLeavesTheResetState)
{
    MyConfig cfg;
    wcscpy(cfg.szImpExpPath, L"C:\\x.cfg");
    wcscpy(cfg.szGPOPath, L"LDAP://x");
    cfg.SetAll(0x5);
    cfg.wpDlgMain.showCmd = SW_SHOWMAXIMIZED;
    EXPECT_EQ(0, cfg.Load());
    EXPECT_STREQ(L"", cfg.szImpExpPath);
    EXPECT_STREQ(L"", cfg.szGPOPath);
    EXPECT_EQ(0u, cfg.GetAll());
    EXPECT_EQ(static_cast<UINT>(SW_SHOWMAXIMIZED), cfg.wpDlgMain.showCmd);  // Reset leaves the placement

    MyConfig fresh;
    MyWindowPlacement zero = {};
    EXPECT_EQ(0, memcmp(&zero, &fresh.wpDlgMain, sizeof(zero)));
    RegKey k;
    EXPECT_FALSE(k.Open(kRoot, nullptr, 0));  // a load creates nothing
}
