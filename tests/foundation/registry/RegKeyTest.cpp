// RegKey against the real registry, in scratch keys.
#include "foundation/RegKey.h"
#include "tests/common/ScratchKey.h"
#include <gtest/gtest.h>
#include <sddl.h>
#include <string>

namespace {

class RegKeyTest : public testing::Test {
protected:
    ScratchKey scratch{L"RegKey"};

    // Raw read of a value: its type and bytes.
    bool Raw(const wchar_t* pszSub, const wchar_t* pszName, DWORD* pdwType, std::wstring* pData, FILETIME* pftWrite = nullptr)
    {
        std::wstring path = std::wstring(scratch.RelPath()) + (pszSub ? std::wstring(L"\\") + pszSub : L"");
        HKEY h;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        wchar_t buf[1024] = {};
        DWORD cb = sizeof(buf);
        LONG r = RegQueryValueExW(h, pszName, nullptr, pdwType, reinterpret_cast<BYTE*>(buf), &cb);
        if (pData)
            pData->assign(buf, cb / sizeof(wchar_t));
        if (pftWrite)
            RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, pftWrite);
        RegCloseKey(h);
        return r == ERROR_SUCCESS;
    }

    bool Exists(const std::wstring& rel)
    {
        HKEY h;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, rel.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
};

TEST_F(RegKeyTest, RootNamesLongShortAndUnknown)
{
    RegKey created;
    ASSERT_TRUE(created.Open(scratch.Path(), L"A", 1));
    ASSERT_TRUE(created.PutDword(L"v", 5, 0));
    created.Close();

    const std::wstring variants[] = {
        std::wstring(L"HKCU\\") + scratch.RelPath() + L"\\A",
        std::wstring(L"hkey_current_user\\") + scratch.RelPath() + L"\\A",
        std::wstring(L"\\\\HKEY_CURRENT_USER\\\\") + scratch.RelPath() + L"\\\\A\\",
        std::wstring(L"Computer\\HkCu\\") + scratch.RelPath() + L"\\A",
    };
    for (const std::wstring& path : variants) {
        RegKey key;
        key.hKey = RegKey::OpenKey(path.c_str(), 0);
        ASSERT_TRUE(key.IsOpen()) << path;
        DWORD dw = 0;
        EXPECT_TRUE(key.GetBin(L"v", &dw, sizeof(dw), nullptr));
        EXPECT_EQ(5u, dw);
    }
    EXPECT_EQ(HKEY_LOCAL_MACHINE, RegKey::OpenKey(L"HKLM", 0));
    EXPECT_EQ(HKEY_USERS, RegKey::OpenKey(L"hkey_users\\", 0));
    EXPECT_EQ(HKEY_CLASSES_ROOT, RegKey::OpenKey(L"HKCLS", 0));
    EXPECT_EQ(nullptr, RegKey::OpenKey(L"HKCC\\Software", 0));
    EXPECT_EQ(nullptr, RegKey::OpenKey(L"Software\\Tessaro", 0));
    EXPECT_EQ(nullptr, RegKey::OpenKey(L"", 0));
    // A missing level opens nothing when not creating.
    EXPECT_EQ(nullptr, RegKey::OpenKey((std::wstring(scratch.Path()) + L"\\Missing\\Deeper").c_str(), 0));
}

TEST_F(RegKeyTest, CreatesMissingLevels)
{
    std::wstring deep = std::wstring(scratch.Path()) + L"\\Tessaro\\Kelvane\\Temp";
    RegKey key;
    ASSERT_TRUE(key.Open(deep.c_str(), nullptr, 1));
    EXPECT_TRUE(Exists(std::wstring(scratch.RelPath()) + L"\\Tessaro\\Kelvane\\Temp"));
    // Open joins its two paths with one backslash.
    RegKey joined;
    EXPECT_TRUE(joined.Open((std::wstring(scratch.Path()) + L"\\Tessaro").c_str(), L"Kelvane\\Temp", 0));
    // A joined path beyond 255 characters is refused.
    RegKey tooLong;
    EXPECT_FALSE(tooLong.Open(scratch.Path(), std::wstring(300, L'x').c_str(), 1));
}

TEST_F(RegKeyTest, WritesOnlyWhenChanged)
{
    RegKey key;
    ASSERT_TRUE(key.Open(scratch.Path(), nullptr, 1));

    // Same bytes under another type: left as it is.
    DWORD dwFive = 5;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.hKey, L"n", 0, REG_BINARY, reinterpret_cast<BYTE*>(&dwFive), 4));
    EXPECT_EQ(1, key.PutDword(L"n", 5, 1));
    DWORD dwType = 0;
    ASSERT_TRUE(Raw(nullptr, L"n", &dwType, nullptr));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), dwType);
    // Without the flag it writes, and then the type is REG_DWORD.
    EXPECT_TRUE(key.PutDword(L"n", 5, 0));
    ASSERT_TRUE(Raw(nullptr, L"n", &dwType, nullptr));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), dwType);
    // A missing value is created.
    EXPECT_TRUE(key.PutDword(L"fresh", 9, 1));
    DWORD dw = 0;
    EXPECT_TRUE(key.GetBin(L"fresh", &dw, 4, &dwType));
    EXPECT_EQ(9u, dw);

    // Equal text stored as REG_EXPAND_SZ: untouched. An empty text on a missing value: written.
    const wchar_t szText[] = L"hello";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.hKey, L"s", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(szText), sizeof(szText)));
    EXPECT_EQ(1, key.PutStr(L"s", L"hello", 1));
    ASSERT_TRUE(Raw(nullptr, L"s", &dwType, nullptr));
    EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), dwType);
    EXPECT_TRUE(key.PutStr(L"s", L"Hello", 1));
    std::wstring data;
    ASSERT_TRUE(Raw(nullptr, L"s", &dwType, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType);
    EXPECT_EQ(std::wstring(L"Hello", 6), data);
    EXPECT_TRUE(key.PutStr(L"empty", L"", 1));
    ASSERT_TRUE(Raw(nullptr, L"empty", &dwType, &data));
    EXPECT_EQ(std::wstring(1, L'\0'), data);

    // PutBin: identical bytes leave the type; other bytes rewrite.
    const BYTE abData[] = {1, 2, 3};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.hKey, L"b", 0, REG_NONE, abData, 3));
    EXPECT_EQ(1, key.PutBin(L"b", abData, 3, REG_BINARY));
    ASSERT_TRUE(Raw(nullptr, L"b", &dwType, nullptr));
    EXPECT_EQ(static_cast<DWORD>(REG_NONE), dwType);
    const BYTE abOther[] = {1, 2, 4};
    EXPECT_TRUE(key.PutBin(L"b", abOther, 3, REG_BINARY));
    ASSERT_TRUE(Raw(nullptr, L"b", &dwType, nullptr));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), dwType);
}

TEST_F(RegKeyTest, GetStrBoundariesAndDefaults)
{
    RegKey key;
    ASSERT_TRUE(key.Open(scratch.Path(), nullptr, 1));
    std::wstring s511(511, L'a'), s512(512, L'b');
    ASSERT_TRUE(key.PutStr(L"t511", s511.c_str(), 0));
    ASSERT_TRUE(key.PutStr(L"t512", s512.c_str(), 0));

    wchar_t sz[512];
    EXPECT_EQ(511, key.GetStr(L"t511", sz, 512, L"dflt"));
    EXPECT_EQ(s511, sz);
    EXPECT_EQ(4, key.GetStr(L"t512", sz, 512, L"dflt"));
    EXPECT_STREQ(L"dflt", sz);
    EXPECT_EQ(0, key.GetStr(L"missing", sz, 512, nullptr));
    EXPECT_STREQ(L"", sz);
    // A default equal to the buffer keeps what the buffer holds.
    wcscpy(sz, L"kept");
    EXPECT_EQ(4, key.GetStr(L"missing", sz, 512, sz));
    EXPECT_STREQ(L"kept", sz);
    // A default longer than the buffer is cut, and the buffer is terminated.
    wchar_t szSmall[4];
    EXPECT_EQ(3, key.GetStr(L"missing", szSmall, 4, L"abcdef"));
    EXPECT_STREQ(L"abc", szSmall);

    // Data without a terminator still ends inside the buffer.
    const wchar_t szRaw[3] = {L'x', L'y', L'z'};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.hKey, L"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(szRaw), sizeof(szRaw)));
    EXPECT_EQ(3, key.GetStr(L"raw", sz, 512, nullptr));
    EXPECT_STREQ(L"xyz", sz);
}

TEST_F(RegKeyTest, DelValue)
{
    RegKey key;
    ASSERT_TRUE(key.Open(scratch.Path(), nullptr, 1));
    EXPECT_TRUE(key.DelValue(L"missing"));
    ASSERT_TRUE(key.PutDword(L"v", 1, 0));
    EXPECT_TRUE(key.DelValue(L"v"));
    EXPECT_FALSE(Raw(nullptr, L"v", nullptr, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.hKey, L"none", 0, REG_NONE, nullptr, 0));
    EXPECT_TRUE(key.DelValue(L"none"));
    EXPECT_TRUE(Raw(nullptr, L"none", nullptr, nullptr));
}

TEST_F(RegKeyTest, DelSubKeyAndDelAll)
{
    RegKey key;
    ASSERT_TRUE(key.Open(scratch.Path(), nullptr, 1));
    for (const wchar_t* psz : {L"T\\a\\x", L"T\\a\\y", L"T\\b", L"Other"}) {
        RegKey sub;
        ASSERT_TRUE(sub.Open(scratch.Path(), psz, 1));
        ASSERT_TRUE(sub.PutDword(L"v", 1, 0));
        ASSERT_TRUE(sub.PutStr(nullptr, L"default", 0));
    }
    EXPECT_TRUE(key.DelSubKey(L"T"));
    EXPECT_FALSE(Exists(std::wstring(scratch.RelPath()) + L"\\T"));
    EXPECT_TRUE(Exists(std::wstring(scratch.RelPath()) + L"\\Other"));
    EXPECT_TRUE(key.DelSubKey(L"NeverExisted"));

    ASSERT_TRUE(key.PutDword(L"top", 1, 0));
    ASSERT_TRUE(key.PutStr(nullptr, L"d", 0));
    EXPECT_EQ(1, key.DelAll());
    DWORD nSubKeys = 9, nValues = 9;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(key.hKey, nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, &nValues,
                                              nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, nSubKeys);
    EXPECT_EQ(0u, nValues);
    EXPECT_TRUE(Exists(scratch.RelPath()));
}

// A key whose access list allows reading only: it cannot be opened for writing or deleted.
class LockedKey {
public:
    LockedKey(const std::wstring& rel, const wchar_t* pszChild) : strRel(rel)
    {
        HKEY h = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, rel.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
        if (pszChild) {
            HKEY hc = nullptr;
            RegCreateKeyExW(h, pszChild, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hc, nullptr);
            RegCloseKey(hc);
        }
        SetDacl(h, L"D:P(A;;KRWD;;;WD)");
        RegCloseKey(h);
    }
    ~LockedKey()
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, strRel.c_str(), 0, WRITE_DAC, &h) == ERROR_SUCCESS) {
            SetDacl(h, L"D:P(A;;KA;;;WD)");
            RegCloseKey(h);
        }
    }
    bool Enforced()
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, strRel.c_str(), 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
            RegCloseKey(h);
            return false;
        }
        return true;
    }

private:
    static void SetDacl(HKEY h, const wchar_t* pszSddl)
    {
        PSECURITY_DESCRIPTOR pSd = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, &pSd, nullptr)) {
            RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, pSd);
            LocalFree(pSd);
        }
    }
    std::wstring strRel;
};

TEST_F(RegKeyTest, DelSubKeyReportsWhatCouldNotBeDeleted)
{
    RegKey key;
    ASSERT_TRUE(key.Open(scratch.Path(), nullptr, 1));
    {
        RegKey other;
        ASSERT_TRUE(other.Open(scratch.Path(), L"Outer\\Plain", 1));
        ASSERT_TRUE(other.PutDword(L"v", 1, 0));
    }
    std::wstring rel = scratch.RelPath();
    LockedKey locked(rel + L"\\Outer\\Locked", L"Child");
    if (!locked.Enforced())
        GTEST_SKIP() << "registry access lists are not enforced here";

    // The subtree cannot be removed whole: what can go goes, the result says it failed.
    EXPECT_EQ(0, key.DelSubKey(L"Outer"));
    EXPECT_TRUE(Exists(rel + L"\\Outer\\Locked\\Child"));
    EXPECT_FALSE(Exists(rel + L"\\Outer\\Plain"));

    // A subkey that exists but cannot be opened for writing is not reported as deleted.
    RegKey outer;
    ASSERT_TRUE(outer.Open(scratch.Path(), L"Outer", 1));
    EXPECT_EQ(0, outer.DelSubKey(L"Locked"));
    EXPECT_TRUE(Exists(rel + L"\\Outer\\Locked"));
}

// The write probe touches nothing: no "Temp" value appears, and one that is there stays.
TEST(IsPowerUserTest, ProbesWithoutWriting)
{
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS, &h));
    RegDeleteValueW(h, L"Temp");
    EXPECT_TRUE(IsPowerUser());
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(h, L"Temp", nullptr, nullptr, nullptr, nullptr));

    const wchar_t szOther[] = L"belongs to another program";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, L"Temp", 0, REG_SZ, reinterpret_cast<const BYTE*>(szOther), sizeof(szOther)));
    EXPECT_TRUE(IsPowerUser());
    wchar_t sz[64] = {};
    DWORD cb = sizeof(sz), dwType = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(h, L"Temp", nullptr, &dwType, reinterpret_cast<BYTE*>(sz), &cb));
    EXPECT_STREQ(szOther, sz);
    RegDeleteValueW(h, L"Temp");
    RegCloseKey(h);
}

} // namespace
