// Tests of loading and storing the option set: where settings come from, the text and
// list limits, the reduced load, the "Temp" subkey and stores that change nothing.
#include "ScratchKeys.h"
#include "engine/settings/MyOpts.h"
#include "engine/settings/Policy.h"

namespace {

const wchar_t* const kPolicyKey = L"HKLM\\SOFTWARE\\Policies\\Tessaro\\Kelvane";

std::vector<std::wstring> Strings(const StrList& list)
{
    std::vector<std::wstring> v;
    for (CSListNode* p = list.GetHead(); p; p = p->pNext)
        v.push_back(StrList::GetStr(p));
    return v;
}

void PutList(const std::wstring& path, std::initializer_list<const wchar_t*> entries)
{
    HKEY h = CreatePath(path);
    ASSERT_NE(nullptr, h);
    int i = 1;
    for (const wchar_t* psz : entries)
        PutText(h, std::to_wstring(i++).c_str(), psz);
    RegCloseKey(h);
}

// A product key with values that all differ from the defaults.
void FillProductKey()
{
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    PutDwordRaw(h, L"Options", 5);
    PutDwordRaw(h, L"Enable", 1);
    PutDwordRaw(h, L"Timeout", 20);
    PutDwordRaw(h, L"MessageTimeout", 3);
    PutDwordRaw(h, L"PercentCPU", 70);
    PutDwordRaw(h, L"ShutdownAction", 3);
    PutText(h, L"MessageText", L"product text");
    PutText(h, L"MessageTextIfLocked", L"product locked");
    RegCloseKey(h);
    PutList(L"ApplyTo", {L"ProductUsers"});
    PutList(L"Exclude", {L"ProductAdmins"});
}

void ExpectDefaults(const MyOpts& o)
{
    MyOpts defaults;
    defaults.Reset();
    EXPECT_EQ(0, o.IsDifferent(&defaults));
}

} // namespace

class OptsLoad : public ScratchKeys {};

// Without the product key the machine policy key still applies; without both the load
// fails and leaves the defaults.
TEST_F(OptsLoad, NoProductKeyStillReadsThePolicyKey)
{
    MyOpts none;
    none.bPolicy = 1;
    EXPECT_EQ(0, none.Load());
    ExpectDefaults(none);
    EXPECT_EQ(0, none.bPolicy);

    HKEY h = CreatePath(kPolicyKey);
    ASSERT_NE(nullptr, h);
    PutDwordRaw(h, L"Enable", 1);
    PutDwordRaw(h, L"Timeout", 30);
    RegCloseKey(h);

    MyOpts o;
    EXPECT_EQ(1, o.Load());
    EXPECT_EQ(1, o.bPolicy);
    EXPECT_EQ(1, o.bEnable);
    EXPECT_EQ(30, o.nIdleTimeout);
    EXPECT_EQ(5, o.nMsgTimeout);  // absent from the policy: the default
}

TEST_F(OptsLoad, PolicyKeyWithoutEnableLeavesTheProductKey)
{
    FillProductKey();
    HKEY h = CreatePath(kPolicyKey);
    ASSERT_NE(nullptr, h);
    PutDwordRaw(h, L"Timeout", 30);
    PutRaw(h, L"Enable", REG_NONE, nullptr, 0);  // REG_NONE counts as absent
    RegCloseKey(h);

    MyOpts o;
    o.bPolicy = 1;
    EXPECT_EQ(1, o.Load());
    EXPECT_EQ(0, o.bPolicy);
    EXPECT_EQ(20, o.nIdleTimeout);
    EXPECT_EQ(1, o.bEnable);
    EXPECT_EQ(5u, o.GetAll());
    EXPECT_STREQ(L"product text", o.szMsgText);
    EXPECT_EQ((std::vector<std::wstring>{L"ProductUsers"}), Strings(o.listInclude));
}

TEST_F(OptsLoad, PolicyKeyWithEnableGivesEverySettingAlone)
{
    FillProductKey();
    HKEY h = CreatePath(kPolicyKey);
    ASSERT_NE(nullptr, h);
    PutDwordRaw(h, L"Enable", 0);
    PutDwordRaw(h, L"PercentCPU", 50);
    PutDwordRaw(h, L"Options", 9);  // the flag word never comes from the policy key
    PutText(h, L"MessageTextIfLocked", L"policy locked");
    RegCloseKey(h);
    PutList(std::wstring(kPolicyKey) + L"\\Exclude", {L"PolicyAdmins", L"Auditors"});

    MyOpts o;
    EXPECT_EQ(1, o.Load());
    EXPECT_EQ(1, o.bPolicy);
    EXPECT_EQ(0, o.bEnable);
    EXPECT_EQ(50, o.nPercentCPU);
    EXPECT_EQ(5u, o.GetAll());
    // Missing from the policy key: the defaults, not the product key's values.
    EXPECT_EQ(10, o.nIdleTimeout);
    EXPECT_EQ(5, o.nMsgTimeout);
    EXPECT_EQ(1, o.nShutdownAction);
    EXPECT_STREQ(L"", o.szMsgText);
    EXPECT_STREQ(L"policy locked", o.szMsgTextLocked);
    MyOpts defaults;
    defaults.Reset();
    EXPECT_EQ(0, o.listInclude.IsDifferent(defaults.listInclude));
    EXPECT_EQ((std::vector<std::wstring>{L"PolicyAdmins", L"Auditors"}), Strings(o.listExclude));

    // A later load without the policy key takes the product key again.
    Clean();
    ProductInfo::EnterApp(&app);
    FillProductKey();
    EXPECT_EQ(1, o.Load());
    EXPECT_EQ(0, o.bPolicy);
    EXPECT_EQ(20, o.nIdleTimeout);
}

TEST_F(OptsLoad, StoredFormsLimitsAndCorrections)
{
    std::wstring t511(511, L'x'), t512(512, L'y');
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    PutText(h, L"Timeout", L" 15 minutes");
    PutText(h, L"MessageTimeout", L"soon");
    PutDwordRaw(h, L"PercentCPU", 0xFFFFFFFF);
    PutText(h, L"MessageText", t511);
    PutText(h, L"MessageTextIfLocked", t512);
    BYTE options[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    PutRaw(h, L"Options", REG_BINARY, options, sizeof(options));  // too long for the flag word
    RegCloseKey(h);

    MyOpts o;
    EXPECT_EQ(1, o.Load());
    EXPECT_EQ(15, o.nIdleTimeout);
    EXPECT_EQ(0, o.nMsgTimeout);
    EXPECT_EQ(25, o.nPercentCPU);
    EXPECT_EQ(t511, o.szMsgText);
    EXPECT_STREQ(L"", o.szMsgTextLocked);
    EXPECT_EQ(0u, o.GetAll());

    for (DWORD dwStored : {0u, 4u, 2u, 0xFFFFFFFFu, 0x80000000u}) {
        h = CreatePath(L"");
        PutDwordRaw(h, L"ShutdownAction", dwStored);
        RegCloseKey(h);
        EXPECT_EQ(1, o.Load());
        EXPECT_EQ(dwStored == 2 ? 2 : 1, o.nShutdownAction) << dwStored;
    }
}

TEST_F(OptsLoad, ListSubkeysOfTheProductKey)
{
    CreatePath(L"");
    PutList(L"ApplyTo", {L"One", L"Two"});
    HKEY h = CreatePath(L"ApplyTo");
    PutText(h, L"4", L"Four");  // after a gap: not read
    RegCloseKey(h);
    PutList(L"Exclude", {L"", L"Two"});

    MyOpts o;
    EXPECT_EQ(1, o.Load());
    EXPECT_EQ((std::vector<std::wstring>{L"One", L"Two"}), Strings(o.listInclude));
    EXPECT_TRUE(o.listExclude.IsEmpty());

    // Without the subkeys the lists keep the defaults.
    DeleteKeyPath(kScratchRoot, L"ApplyTo");
    DeleteKeyPath(kScratchRoot, L"Exclude");
    EXPECT_EQ(1, o.Load());
    MyOpts defaults;
    defaults.Reset();
    EXPECT_EQ(0, o.IsDifferent(&defaults));
}

TEST_F(OptsLoad, ReducedLoadKeepsLockedTextAndListsAtDefaults)
{
    FillProductKey();
    MyOpts o;
    o.bReducedLoad = 1;
    EXPECT_EQ(1, o.Load());
    EXPECT_STREQ(L"product text", o.szMsgText);
    EXPECT_STREQ(L"", o.szMsgTextLocked);
    EXPECT_EQ(20, o.nIdleTimeout);
    MyOpts defaults;
    defaults.Reset();
    EXPECT_EQ(0, o.listInclude.IsDifferent(defaults.listInclude));
    EXPECT_EQ(0, o.listExclude.IsDifferent(defaults.listExclude));
}

TEST_F(OptsLoad, StoreAndLoadRoundTripThroughProductKeyAndTemp)
{
    MyOpts src;
    src.Reset();
    src.SetAll(0x11);
    src.bEnable = 1;
    src.nIdleTimeout = 42;
    src.nMsgTimeout = 9;
    src.bFullScreen = 1;
    src.bMonitorKB = 0;
    src.bMonitorCPU = 1;
    src.nPercentCPU = 80;
    src.bShutdown = 1;
    src.nShutdownTimeout = 120;
    src.nShutdownAction = 2;
    wcscpy(src.szMsgText, L"Logoff in %d minutes");
    wcscpy(src.szMsgTextLocked, L"Locked: %d");
    src.listInclude.RemoveAll();
    src.listInclude.Add(L"Sales");
    src.listInclude.Add(L"Sales");
    src.listExclude.RemoveAll();
    ASSERT_EQ(1, src.Store());

    MyOpts dst;
    EXPECT_EQ(1, dst.Load());
    EXPECT_EQ(0, dst.IsDifferent(&src));
    EXPECT_TRUE(dst.listExclude.IsEmpty());  // an empty stored list loads empty

    // Through "Temp" the configured state travels as "NotConfigured".
    for (int nConfigured : {0, 1, 2}) {
        src.bTemp = 1;
        src.nConfigured = nConfigured;
        src.bEnable = nConfigured == 1;
        ASSERT_EQ(1, src.StoreTemp());
        MyOpts tmp;
        tmp.bTemp = 1;
        EXPECT_EQ(1, tmp.LoadTemp());
        EXPECT_EQ(nConfigured, tmp.nConfigured);
        EXPECT_EQ(0, tmp.IsDifferent(&src)) << nConfigured;
    }
    // The product key itself was not touched by the temp stores, and a plain load
    // leaves nConfigured 0.
    EXPECT_EQ(1, dst.Load());
    EXPECT_EQ(0, dst.nConfigured);
    EXPECT_EQ(1, dst.bEnable);

    EXPECT_EQ(1, src.DelTemp());
    MyOpts tmp;
    tmp.bTemp = 1;
    EXPECT_EQ(0, tmp.LoadTemp());
    EXPECT_EQ(1, tmp.DelTemp());  // none there: still 1
}

TEST_F(OptsLoad, UnchangedStoreTouchesNoSingleValueAndRewritesLists)
{
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    PutText(h, L"Timeout", L" 15 minutes");        // a number kept as text
    PutRaw(h, L"MessageTimeout", REG_MULTI_SZ, L"7\0", 6);
    RegCloseKey(h);
    MyOpts o;
    ASSERT_EQ(1, o.Load());
    ASSERT_EQ(1, o.Store());
    ASSERT_EQ(1, o.Load());

    h = CreatePath(L"");
    auto before = AllValues(h);
    HKEY hList = CreatePath(L"ApplyTo");
    PutText(hList, L"99", L"stray");
    RegCloseKey(hList);

    HANDLE hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(ERROR_SUCCESS, RegNotifyChangeKeyValue(h, FALSE, REG_NOTIFY_CHANGE_LAST_SET, hEvent, TRUE));
    ASSERT_EQ(1, o.Store());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hEvent, 200)) << "a single value was written";
    EXPECT_EQ(before, AllValues(h));
    StoredValue v;
    ASSERT_TRUE(GetRaw(h, L"Timeout", &v));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), v.dwType);
    hList = CreatePath(L"ApplyTo");
    EXPECT_FALSE(GetRaw(hList, L"99", &v)) << "the list was not rewritten";
    RegCloseKey(hList);

    // The watch does see a real change.
    o.nIdleTimeout = 16;
    ASSERT_EQ(1, o.Store());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hEvent, 2000));
    ASSERT_TRUE(GetRaw(h, L"Timeout", &v));
    EXPECT_EQ(L"16", std::wstring(reinterpret_cast<const wchar_t*>(v.data.data())));
    CloseHandle(hEvent);
    RegCloseKey(h);
}

TEST_F(OptsLoad, StoreWithoutRootKeyFailsAndWritesNothing)
{
    ProductInfo::LeaveApp(&app);
    MyOpts o;
    o.Reset();
    EXPECT_EQ(0, o.Store());
    EXPECT_EQ(0, o.Load());
    EXPECT_EQ(0, o.DelTemp());
    ProductInfo::EnterApp(&app);
    RegKey k;
    EXPECT_FALSE(k.Open(kScratchRoot, nullptr, 0));
}
