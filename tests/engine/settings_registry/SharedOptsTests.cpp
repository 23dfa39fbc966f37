// Tests of the shared option set: reloads replace the set whole while readers run.
#include "ScratchKeys.h"
#include "engine/settings/SharedOpts.h"
#include <atomic>
#include <thread>

class SharedOptsTest : public ScratchKeys {};

namespace {

void WriteSettings(int nTimeout, std::initializer_list<const wchar_t*> include)
{
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    PutDwordRaw(h, L"Timeout", static_cast<DWORD>(nTimeout));
    PutDwordRaw(h, L"MessageTimeout", static_cast<DWORD>(nTimeout + 1));
    RegCloseKey(h);
    DeleteKeyPath(kScratchRoot, L"ApplyTo");
    h = CreatePath(L"ApplyTo");
    int i = 1;
    for (const wchar_t* psz : include)
        PutText(h, std::to_wstring(i++).c_str(), psz);
    RegCloseKey(h);
}

} // namespace

TEST_F(SharedOptsTest, ReloadReportsChangesAndKeepsOldSnapshotsIntact)
{
    SharedOpts shared;
    std::shared_ptr<const MyOpts> pDefaults = shared.Get();
    ASSERT_NE(nullptr, pDefaults);
    EXPECT_EQ(10, pDefaults->nIdleTimeout);

    WriteSettings(30, {L"A", L"B"});
    int bChanged = -1;
    EXPECT_EQ(1, shared.Reload(&bChanged));
    EXPECT_EQ(1, bChanged);
    std::shared_ptr<const MyOpts> pFirst = shared.Get();
    EXPECT_EQ(30, pFirst->nIdleTimeout);
    EXPECT_EQ(10, pDefaults->nIdleTimeout);  // an old snapshot never changes

    EXPECT_EQ(1, shared.Reload(&bChanged));
    EXPECT_EQ(0, bChanged);
    WriteSettings(30, {L"B", L"A"});  // same multiset
    EXPECT_EQ(1, shared.Reload(&bChanged));
    EXPECT_EQ(0, bChanged);
    WriteSettings(30, {L"B", L"a"});
    EXPECT_EQ(1, shared.Reload(&bChanged));
    EXPECT_EQ(1, bChanged);

    // A failed load makes the defaults current, as for a single set.
    Clean();
    ProductInfo::EnterApp(&app);
    EXPECT_EQ(0, shared.Reload(&bChanged));
    EXPECT_EQ(1, bChanged);
    EXPECT_EQ(10, shared.Get()->nIdleTimeout);

    SharedOpts reduced(1);
    WriteSettings(40, {L"C"});
    EXPECT_EQ(1, reduced.Reload());
    EXPECT_EQ(1, reduced.Get()->bReducedLoad);
    EXPECT_EQ(40, reduced.Get()->nIdleTimeout);
    EXPECT_EQ(nullptr, reduced.Get()->listInclude.FindStr(L"C", 0));

    MyOpts injected;
    injected.Reset();
    injected.nIdleTimeout = 77;
    wcscpy(injected.szGPOPath, L"LDAP://x");
    EXPECT_EQ(1, shared.Set(injected));
    EXPECT_EQ(77, shared.Get()->nIdleTimeout);
    EXPECT_STREQ(L"LDAP://x", shared.Get()->szGPOPath);
}

TEST_F(SharedOptsTest, ReadersNeverSeeAHalfLoadedSet)
{
    // Two stored states; every snapshot must be one of them whole.
    SharedOpts shared;
    WriteSettings(30, {L"A", L"B", L"C"});
    ASSERT_EQ(1, shared.Reload());

    std::atomic<bool> bStop{false};
    std::atomic<int> nBad{0};
    std::atomic<long> nReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!bStop) {
                std::shared_ptr<const MyOpts> p = shared.Get();
                int n = p->nIdleTimeout;
                bool bOk = (n == 30 && p->nMsgTimeout == 31 && p->listInclude.GetCount() == 3) ||
                           (n == 50 && p->nMsgTimeout == 51 && p->listInclude.GetCount() == 1);
                if (!bOk)
                    ++nBad;
                ++nReads;
            }
        });
    for (int i = 0; i < 40; ++i) {
        if (i % 2)
            WriteSettings(30, {L"A", L"B", L"C"});
        else
            WriteSettings(50, {L"Z"});
        shared.Reload();
    }
    bStop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(0, nBad.load());
    EXPECT_GT(nReads.load(), 0);
}
