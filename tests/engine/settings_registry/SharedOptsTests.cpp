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

namespace {

std::vector<std::wstring> reportsHeard;

void HearClamps(const ClampedSetting* pClamped, int nClamped)
{
    for (int i = 0; i < nClamped; ++i)
        reportsHeard.push_back(std::wstring(pClamped[i].pszName) + L" " + std::to_wstring(pClamped[i].nHeld) + L"->" +
                               std::to_wstring(pClamped[i].nUsed));
    reportsHeard.push_back(L"|");  // the end of one report
}

} // namespace

// Whatever the registry holds, the set a reload makes current is inside its ranges, and
// each reload reports its clamps once; a set inside its ranges reports nothing.
TEST_F(SharedOptsTest, ReloadClampsIntoTheRangesAndReportsEachReload)
{
    reportsHeard.clear();
    SharedOpts shared(0, HearClamps);
    WriteSettings(0, {L"A"});  // "Timeout" 0, "MessageTimeout" 1
    HKEY h = CreatePath(L"");
    ASSERT_NE(nullptr, h);
    PutDwordRaw(h, L"PercentCPU", static_cast<DWORD>(-5));
    PutText(h, L"ShutdownTimeout", L"10000");
    RegCloseKey(h);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(1, shared.Reload());
    std::shared_ptr<const MyOpts> p = shared.Get();
    EXPECT_EQ(1, p->nIdleTimeout);
    EXPECT_EQ(1, p->nMsgTimeout);
    EXPECT_EQ(1, p->nPercentCPU);
    EXPECT_EQ(9999, p->nShutdownTimeout);
    const std::vector<std::wstring> once = {L"Timeout 0->1", L"PercentCPU -5->1", L"ShutdownTimeout 10000->9999", L"|"};
    std::vector<std::wstring> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(twice, reportsHeard);

    reportsHeard.clear();
    WriteSettings(20, {L"A"});
    h = CreatePath(L"");
    PutDwordRaw(h, L"PercentCPU", 50);
    PutDwordRaw(h, L"ShutdownTimeout", 30);
    RegCloseKey(h);
    EXPECT_EQ(1, shared.Reload());
    EXPECT_TRUE(reportsHeard.empty());
    EXPECT_EQ(50, shared.Get()->nPercentCPU);
}
