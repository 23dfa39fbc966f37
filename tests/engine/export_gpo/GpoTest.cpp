// Group Policy Objects through the stand-in COM server: opening, the deletion markers,
// saving, the option set's round trip in its three configured states, the cache file and
// the folders it lives in.
#include "engine/settings/DataFolder.h"
#include "engine/settings/GPObj.h"
#include "foundation/StrList.h"
#include "tests/engine/export/ExportFixture.h"
#include "tests/standins/gpo/GpoStandIn.h"
#include <objbase.h>
#include <aclapi.h>
#include <sddl.h>

namespace {

const wchar_t kGuid[] = L"{31B2F340-016D-11D2-945F-00C04FB984F9}";
const wchar_t kPath[] = L"LDAP://CN={31B2F340-016D-11D2-945F-00C04FB984F9},CN=Policies,CN=System,DC=example,DC=com";
const wchar_t kDisplay[] = L"Default Domain Policy";
const wchar_t kSafeSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)";

void RemoveTree(const std::wstring& path)
{
    DWORD dwAttr = GetFileAttributesW(path.c_str());
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        return;
    if ((dwAttr & FILE_ATTRIBUTE_DIRECTORY) && !(dwAttr & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L".."))
                    RemoveTree(path + L"\\" + fd.cFileName);
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(path.c_str());
    } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD ReadDword(HKEY hKey, const wchar_t* pszName)
{
    DWORD dw = 0xDEADBEEF;
    DWORD cb = sizeof(dw);
    RegQueryValueExW(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(&dw), &cb);
    return dw;
}

class GpoTest : public ExportTest {
protected:
    std::wstring strData;   // the data folder
    std::wstring strCache;  // the cache file of the test GPO
    HKEY hGpo = nullptr;

    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        RegDeleteTreeW(HKEY_CURRENT_USER, KV_GPO_STANDIN_ROOT);
        hGpo = AddGpo(kGuid, kPath, kDisplay);
        wchar_t sz[MAX_PATH];
        ASSERT_EQ(1, GetDataFolder(sz));
        strData = sz;
        strCache = strData + L"\\GPOcache\\" + kGuid;
        RemoveTree(strData);
    }
    void TearDown() override
    {
        if (hGpo)
            RegCloseKey(hGpo);
        RegDeleteTreeW(HKEY_CURRENT_USER, KV_GPO_STANDIN_ROOT);
        RemoveTree(strData);
        CoUninitialize();
        ExportTest::TearDown();
    }

    static HKEY AddGpo(const wchar_t* pszName, const wchar_t* pszPath, const wchar_t* pszDisplay)
    {
        HKEY h = RegKey::OpenKey((std::wstring(L"HKCU\\") + KV_GPO_STANDIN_ROOT + L"\\" + pszName).c_str(), 1);
        EXPECT_NE(nullptr, h);
        RegKey k(h);
        k.PutStr(L"Path", pszPath, 0);
        k.PutStr(L"DisplayName", pszDisplay, 0);
        k.hKey = nullptr;
        return h;
    }

    // The option set's key inside the GPO's machine section, or null.
    HKEY OpenPolicyKey(const wchar_t* pszSection = L"Machine")
    {
        std::wstring path = std::wstring(L"HKCU\\") + KV_GPO_STANDIN_ROOT + L"\\" + kGuid + L"\\" + pszSection +
                            L"\\SOFTWARE\\Policies\\Tessaro\\Kelvane";
        return RegKey::OpenKey(path.c_str(), 0);
    }

    int Store(MyOpts& opts)
    {
        wcscpy(opts.szGPOPath, kPath);
        return opts.Store();
    }

    void Load(MyOpts& opts)
    {
        wcscpy(opts.szGPOPath, kPath);
        ASSERT_EQ(1, opts.Load());
    }
};

TEST_F(GpoTest, OpenFindsTheDirectoryServiceGpo)
{
    struct OpenCase {
        const char* pszWhat;
        const wchar_t* pszValue;  // stand-in setting, or null
        DWORD dwValue;
        const wchar_t* pszPath;
        int nResult;
        HRESULT hr;
    };
    const OpenCase cases[] = {
        {"unknown path", nullptr, 0, L"LDAP://CN=nothing", 0, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"open fails", L"FailOpen", 0x80070005u, kPath, 0, static_cast<HRESULT>(0x80070005u)},
        {"not a directory-service GPO", L"Type", 1, kPath, 0, 0},
        {"no section registry", L"FailKey", 0x8007000Eu, kPath, 0, static_cast<HRESULT>(0x8007000Eu)},
        {"opens", nullptr, 0, kPath, 1, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RegKey k(hGpo);
        k.DelValue(L"FailOpen");
        k.DelValue(L"Type");
        k.DelValue(L"FailKey");
        if (c.pszValue)
            k.PutDword(c.pszValue, c.dwValue, 0);
        k.hKey = nullptr;
        GPObj gpo;
        EXPECT_EQ(c.nResult, gpo.Open(c.pszPath, GPObj::ScopeMachine, 0));
        EXPECT_EQ(c.hr, gpo.hrLast);
        EXPECT_EQ(c.nResult != 0, gpo.pGPO != nullptr);
        EXPECT_EQ(0, gpo.HasPolicyKey());
    }

    GPObj gpo;
    ASSERT_EQ(1, gpo.Open(kPath, GPObj::ScopeMachine, 1));
    EXPECT_EQ(1, gpo.HasPolicyKey());
    HKEY hPolicy = OpenPolicyKey();
    EXPECT_NE(nullptr, hPolicy);
    RegCloseKey(hPolicy);
    wchar_t sz[MAX_PATH];
    EXPECT_EQ(1, gpo.GetName(sz, MAX_PATH));
    EXPECT_STREQ(kGuid, sz);
    EXPECT_EQ(1, gpo.GetDisplayName(sz, MAX_PATH));
    EXPECT_STREQ(kDisplay, sz);
    EXPECT_EQ(0, gpo.GetDisplayName(sz, 5));
    EXPECT_STREQ(L"", sz);

    GPObj user;
    ASSERT_EQ(1, user.Open(kPath, GPObj::ScopeUser, 1));
    hPolicy = OpenPolicyKey(L"User");
    EXPECT_NE(nullptr, hPolicy);
    RegCloseKey(hPolicy);
}

TEST_F(GpoTest, MarkersStandForValuesThatAreNotConfigured)
{
    GPObj gpo;
    ASSERT_EQ(1, gpo.Open(kPath, GPObj::ScopeMachine, 1));
    RegKey& key = gpo.policy.key;

    EXPECT_EQ(-1, gpo.GetInt(L"Timeout"));
    ASSERT_EQ(1, gpo.SetInt(15, L"Timeout", 0));
    EXPECT_EQ(0xDEADBEEF, ReadDword(key.hKey, L"Timeout"));
    EXPECT_EQ(15u, ReadDword(key.hKey, L"**del.Timeout"));
    EXPECT_EQ(15, gpo.GetInt(L"Timeout"));
    ASSERT_EQ(1, gpo.SetInt(20, L"Timeout", 1));
    EXPECT_EQ(0xDEADBEEF, ReadDword(key.hKey, L"**del.Timeout"));
    EXPECT_EQ(20, gpo.GetInt(L"Timeout"));
    // The storage rule is judged on the name written: an existing text stays text.
    key.PutStr(L"**del.Shutdown", L"1", 0);
    ASSERT_EQ(1, gpo.SetInt(0, L"Shutdown", 0));
    wchar_t sz[MyOpts::nTextChars];
    key.GetStr(L"**del.Shutdown", sz, MyOpts::nTextChars, nullptr);
    EXPECT_STREQ(L"0", sz);

    ASSERT_EQ(1, gpo.SetStr(L"not configured text", L"MessageText", 0));
    EXPECT_EQ(1, gpo.GetStr(sz, MyOpts::nTextChars, L"MessageText"));
    EXPECT_STREQ(L"not configured text", sz);
    ASSERT_EQ(1, gpo.SetStr(std::wstring(512, L'x').c_str(), L"MessageText", 1));
    EXPECT_EQ(0, gpo.GetStr(sz, MyOpts::nTextChars, L"MessageText"));
    EXPECT_STREQ(L"", sz);
    ASSERT_EQ(1, gpo.SetStr(std::wstring(511, L'y').c_str(), L"MessageText", 1));
    EXPECT_EQ(1, gpo.GetStr(sz, MyOpts::nTextChars, L"MessageText"));
    EXPECT_EQ(511u, wcslen(sz));

    StrList list;
    list.Add(L"One");
    list.Add(L"Two");
    ASSERT_EQ(1, gpo.SetStrList(list, L"ApplyTo", 0));
    RegKey sub(RegKey::OpenKey(key.hKey, L"ApplyTo", 0));
    sub.GetStr(L"**delvals.", sz, MyOpts::nTextChars, nullptr);
    EXPECT_STREQ(L"One|Two", sz);
    EXPECT_EQ(0, sub.GetStr(L"1", sz, MyOpts::nTextChars, nullptr));
    StrList read;
    EXPECT_EQ(1, gpo.GetStrList(read, L"ApplyTo"));
    EXPECT_EQ(0, read.IsDifferent(list));

    ASSERT_EQ(1, gpo.SetStrList(list, L"ApplyTo", 1));
    EXPECT_EQ(0, sub.GetStr(L"**delvals.", sz, MyOpts::nTextChars, L"absent"));
    sub.GetStr(L"2", sz, MyOpts::nTextChars, nullptr);
    EXPECT_STREQ(L"Two", sz);
    EXPECT_EQ(1, gpo.GetStrList(read, L"ApplyTo"));
    EXPECT_EQ(0, read.IsDifferent(list));

    // Pieces of a "**delvals." text, empty ones skipped.
    sub.Close();
    sub.hKey = RegKey::OpenKey(key.hKey, L"Exclude", 1);
    sub.PutStr(L"**delvals.", L"|a||b|", 0);
    EXPECT_EQ(1, gpo.GetStrList(read, L"Exclude"));
    ASSERT_EQ(2, read.GetCount());
    EXPECT_STREQ(L"a", read.GetAt(0));
    EXPECT_STREQ(L"b", read.GetAt(1));
    EXPECT_EQ(0, gpo.GetStrList(read, L"Missing"));
    EXPECT_EQ(0, read.GetCount());
}

TEST_F(GpoTest, SaveIsRecordedAndItsFailureReported)
{
    GPObj gpo;
    ASSERT_EQ(1, gpo.Open(kPath, GPObj::ScopeMachine, 1));
    EXPECT_EQ(1, gpo.Save(GPObj::ScopeMachine));
    wchar_t sz[256];
    RegKey k(hGpo);
    k.GetStr(L"LastSave", sz, 256, nullptr);
    EXPECT_STREQ(L"machine=1 add=1 ext={35378EAC-683F-11D2-A89A-00C04FBBCFA2} tool={0F6B957E-509E-11D1-A7CC-0000F87571E3}", sz);
    k.PutDword(L"FailSave", 0x80004005u, 0);
    k.hKey = nullptr;
    EXPECT_EQ(0, gpo.Save(GPObj::ScopeMachine));
    EXPECT_EQ(static_cast<HRESULT>(0x80004005u), gpo.hrLast);
    EXPECT_EQ(2u, ReadDword(hGpo, L"SaveCount"));
}

TEST_F(GpoTest, ConfiguredStatesRoundTrip)
{
    struct StateCase {
        int nStored;
        int nLoaded;
    };
    for (const StateCase& c : {StateCase{1, 1}, StateCase{2, 2}, StateCase{0, 0}}) {
        SCOPED_TRACE(c.nStored);
        MyOpts stored;
        ChangeEverything(stored);
        stored.nConfigured = c.nStored;
        stored.bEnable = c.nStored == 1;
        SetText(stored.szMsgTextLocked, std::wstring(510, L'z') + L"&");
        ASSERT_EQ(1, Store(stored));
        EXPECT_EQ(0, stored.hrGPO);
        EXPECT_STREQ(kDisplay, stored.szGPOName);
        EXPECT_TRUE(Exists(strCache));

        HKEY hPolicy = OpenPolicyKey();
        ASSERT_NE(nullptr, hPolicy);
        EXPECT_EQ(c.nStored ? static_cast<DWORD>(stored.bEnable) : 0xDEADBEEF, ReadDword(hPolicy, L"Enable"));
        EXPECT_EQ(c.nStored ? 0xDEADBEEF : 0u, ReadDword(hPolicy, L"**del.Enable"));
        RegCloseKey(hPolicy);

        MyOpts loaded;
        ChangeOtherwise(loaded);
        Load(loaded);
        EXPECT_EQ(0, loaded.hrGPO);
        EXPECT_EQ(c.nLoaded, loaded.nConfigured);
        EXPECT_STREQ(kDisplay, loaded.szGPOName);
        loaded.nConfigured = stored.nConfigured;
        EXPECT_EQ(0, loaded.IsDifferent(&stored));
        EXPECT_STREQ(stored.szMsgTextLocked, loaded.szMsgTextLocked);
    }
}

// A GPO whose "Enable" is gone altogether (the Group Policy editor's "Not Configured" deletes
// the value) is not configured either: it must not come back as Disabled.
TEST_F(GpoTest, GpoWithoutEnableLoadsAsNotConfigured)
{
    MyOpts stored;
    ChangeEverything(stored);
    stored.nConfigured = 1;
    stored.bEnable = 1;
    ASSERT_EQ(1, Store(stored));
    std::wstring path = std::wstring(KV_GPO_STANDIN_ROOT) + L"\\" + kGuid + L"\\Machine\\SOFTWARE\\Policies\\Tessaro\\Kelvane";
    HKEY hPolicy = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &hPolicy));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(hPolicy, L"Enable"));
    RegCloseKey(hPolicy);

    MyOpts loaded;
    ChangeOtherwise(loaded);
    Load(loaded);
    EXPECT_EQ(0, loaded.nConfigured);
    EXPECT_EQ(0, loaded.bEnable);
}

TEST_F(GpoTest, FailedSaveIsReportedAndKeepsTheCache)
{
    MyOpts first;
    ChangeEverything(first);
    first.nConfigured = 2;
    first.bEnable = 0;
    ASSERT_EQ(1, Store(first));
    ASSERT_EQ(0, first.hrGPO);
    std::vector<unsigned char> cached = ReadBytes(strCache);
    ASSERT_FALSE(cached.empty());

    RegKey k(hGpo);
    k.PutDword(L"FailSave", 0x80070005u, 0);
    k.hKey = nullptr;
    MyOpts second;
    ChangeOtherwise(second);
    second.nConfigured = 2;
    second.bEnable = 0;
    EXPECT_EQ(0, Store(second)) << "a failed save is a failed store";
    EXPECT_EQ(static_cast<HRESULT>(0x80070005u), second.hrGPO);
    EXPECT_EQ(cached, ReadBytes(strCache));

    // Reading the GPO back does not show the settings that were never saved.
    MyOpts loaded;
    Load(loaded);
    EXPECT_EQ(1, loaded.IsDifferent(&second));
    EXPECT_EQ(0, loaded.IsDifferent(&first));
}

TEST(SafeFolder, TheAccessListGivenToNewFolders)
{
    PSECURITY_DESCRIPTOR pSd = CreateSafeFolderSecurity();
    ASSERT_NE(nullptr, pSd);
    wchar_t* psz = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(pSd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &psz, nullptr));
    EXPECT_STREQ(kSafeSddl, psz);
    LocalFree(psz);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(pSd, &control, &dwRevision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    LocalFree(pSd);
}

TEST(SafeFolder, WhoMayOwnAndChangeTheFolder)
{
    struct SafetyCase {
        const wchar_t* pszSddl;
        DWORD dwAttributes;
        int nSafe;
    };
    const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
    const SafetyCase cases[] = {
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)", kDir, 1},
        {L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FR;;;WD)", kDir, 1},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)", kDir | FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)", FILE_ATTRIBUTE_NORMAL, 0},
        {L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)", kDir, 0},
        {L"O:BGD:P(A;OICI;FA;;;SY)", kDir, 0},
        {L"D:P(A;OICI;FA;;;SY)", kDir, 0},
        {L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x100116;;;BU)", kDir, 0},
        {L"O:BAD:(A;;FA;;;WD)", kDir, 0},
        {L"O:BAD:(A;;GW;;;AU)", kDir, 0},
        {L"O:BAD:(A;;0x40000;;;IU)", kDir, 0},
        {L"O:BAD:(A;OICIIO;FA;;;CO)(A;OICIIO;FA;;;BU)(A;;FA;;;SY)", kDir, 1},
        {L"O:BAD:(D;;FA;;;BU)(A;;FA;;;BA)", kDir, 1},
    };
    for (const SafetyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.pszSddl, c.pszSddl + wcslen(c.pszSddl)));
        PSECURITY_DESCRIPTOR pSd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.pszSddl, SDDL_REVISION_1, &pSd, nullptr));
        EXPECT_EQ(c.nSafe, IsSafeFolderSecurity(c.dwAttributes, pSd));
        LocalFree(pSd);
    }

    // No access list at all: everyone may do anything.
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD cb = sizeof(sid);
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &cb));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, sid, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
    EXPECT_EQ(0, IsSafeFolderSecurity(kDir, &sd));
}

TEST_F(GpoTest, CacheFoldersAreCreatedSafe)
{
    EXPECT_EQ(0, IsSafeFolder(strData.c_str()));
    MyOpts opts;
    ChangeEverything(opts);
    ASSERT_EQ(1, Store(opts));
    ASSERT_TRUE(Exists(strCache));
    EXPECT_EQ(1, IsSafeFolder(strData.c_str()));
    EXPECT_EQ(1, IsSafeFolder((strData + L"\\GPOcache").c_str()));
    // A load without creating uses the folders that are there.
    GPObj gpo;
    ASSERT_EQ(1, gpo.Open(kPath, GPObj::ScopeMachine, 0));
    EXPECT_EQ(strCache, MyOpts::GetGPOStoragePath(&gpo, 0));
}

TEST_F(GpoTest, PlantedCacheFoldersAreNotUsed)
{
    for (const wchar_t* pszPlanted : {L"", L"\\GPOcache"}) {
        SCOPED_TRACE(pszPlanted[0] ? "cache folder planted" : "data folder planted");
        RemoveTree(strData);
        if (pszPlanted[0]) {
            ASSERT_TRUE(CreateDirectoryW(strData.c_str(), nullptr));
        }
        // A file (or, where the system allows it, a link) where a folder belongs.
        ASSERT_TRUE(WriteBytes(strData + pszPlanted, {'x'}));

        MyOpts opts;
        ChangeEverything(opts);
        opts.nConfigured = 2;
        opts.bEnable = 0;
        ASSERT_EQ(1, Store(opts));
        EXPECT_EQ(0, opts.hrGPO);
        EXPECT_FALSE(Exists(strCache));
        EXPECT_EQ(std::vector<unsigned char>{'x'}, ReadBytes(strData + pszPlanted));
        GPObj gpo;
        ASSERT_EQ(1, gpo.Open(kPath, GPObj::ScopeMachine, 0));
        EXPECT_STREQ(L"", MyOpts::GetGPOStoragePath(&gpo, 1));

        // The disabled GPO then loads without a cache: what the GPO holds, which is every
        // value, and the flag word of the product key.
        MyOpts loaded;
        Load(loaded);
        EXPECT_EQ(0, loaded.IsDifferent(&opts));
    }
}

TEST_F(GpoTest, GpoNameMustBeAPlainFileName)
{
    RegCloseKey(AddGpo(L"..", L"LDAP://CN=dots", L"Dots"));
    GPObj gpo;
    ASSERT_EQ(1, gpo.Open(L"LDAP://CN=dots", GPObj::ScopeMachine, 1));
    EXPECT_STREQ(L"", MyOpts::GetGPOStoragePath(&gpo, 1));
    GPObj real;
    ASSERT_EQ(1, real.Open(kPath, GPObj::ScopeMachine, 1));
    EXPECT_EQ(strCache, MyOpts::GetGPOStoragePath(&real, 1));
}

} // namespace
