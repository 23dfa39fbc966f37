// A store and a reload of the option set that run at the same time: the reload sees one set
// whole, the store reports its first failed write, and the lock between them can be neither
// squatted nor held against them.
#include "ScratchKeys.h"
#include "engine/settings/MyOpts.h"
#include "engine/settings/SettingsLock.h"
#include "engine/settings/SharedOpts.h"
#include <sddl.h>
#include <atomic>
#include <thread>

class SettingsLockTest : public ScratchKeys {
protected:
    DWORD dwLoadWait = SettingsLock::dwLoadWaitMs, dwStoreWait = SettingsLock::dwStoreWaitMs;
    void TearDown() override
    {
        SettingsLock::dwLoadWaitMs = dwLoadWait;
        SettingsLock::dwStoreWaitMs = dwStoreWait;
        ScratchKeys::TearDown();
    }
};

namespace {

// Two complete sets that differ in every part a store writes in turn.
void MakeSet(MyOpts& o, int bFirst)
{
    o.Reset();
    o.bEnable = 1;
    o.nIdleTimeout = bFirst ? 11 : 22;
    o.nMsgTimeout = bFirst ? 3 : 4;
    o.listInclude.RemoveAll();
    o.listExclude.RemoveAll();
    const wchar_t* pszInclude[] = {L"Users", L"Guests", L"Remote Desktop Users", L"Staff", L"Pool", L"Lab"};
    const wchar_t* pszExclude[] = {L"Administrators", L"Operators", L"Kiosk", L"Night shift", L"Service desk"};
    for (int i = 0; i < (bFirst ? 6 : 2); ++i)
        o.listInclude.Add(pszInclude[i]);
    for (int i = 0; i < (bFirst ? 1 : 5); ++i)
        o.listExclude.Add(pszExclude[i]);
}

// Stores the two sets in turn until told to stop; counts failed stores.
class Storer {
public:
    std::atomic<bool> bStop{false};
    std::atomic<int> nStores{0}, nFailed{0};
    std::thread thread;

    void Start()
    {
        thread = std::thread([this] {
            MyOpts a, b;
            MakeSet(a, 1);
            MakeSet(b, 0);
            for (int i = 0; !bStop; ++i) {
                if (!(i % 2 ? b : a).Store())
                    ++nFailed;
                ++nStores;
            }
        });
    }
    void Stop()
    {
        bStop = true;
        if (thread.joinable())
            thread.join();
    }
    ~Storer() { Stop(); }
};

// A mutex of the lock's name made first by another account (its owner), held by a thread of
// its own until the object goes away.
class Squatter {
public:
    explicit Squatter(const wchar_t* pszSddl)
    {
        HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = std::thread([this, pszSddl, hReady] {
            PSECURITY_DESCRIPTOR pSD = nullptr;
            if (ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, &pSD, nullptr)) {
                SECURITY_ATTRIBUTES sa = {sizeof(sa), pSD, FALSE};
                // Other test programs load settings too and hold the name for a moment:
                // wait until it is free to be made first.
                for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 10000; Sleep(20)) {
                    hMutex = CreateMutexW(&sa, TRUE, SettingsLock::pszName);
                    bCreated = hMutex && GetLastError() != ERROR_ALREADY_EXISTS;
                    if (bCreated || !hMutex)
                        break;
                    CloseHandle(hMutex);
                    hMutex = nullptr;
                }
                LocalFree(pSD);
            }
            SetEvent(hReady);
            WaitForSingleObject(hDone, INFINITE);
            if (hMutex)
                CloseHandle(hMutex);  // never released
        });
        WaitForSingleObject(hReady, INFINITE);
        CloseHandle(hReady);
    }
    ~Squatter()
    {
        SetEvent(hDone);
        thread.join();
        CloseHandle(hDone);
    }
    bool bCreated = false;

private:
    HANDLE hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hMutex = nullptr;
    std::thread thread;
};

// The set as loaded is one of the two whole sets.
bool IsWholeSet(const MyOpts& o)
{
    MyOpts a, b;
    MakeSet(a, 1);
    MakeSet(b, 0);
    return !o.IsDifferent(&a) || !o.IsDifferent(&b);
}

} // namespace

TEST_F(SettingsLockTest, AReloadDuringStoresSeesOnlyWholeSets)
{
    MyOpts first;
    MakeSet(first, 1);
    ASSERT_TRUE(first.Store());
    SharedOpts shared;
    Storer storer;
    storer.Start();
    int nHalf = 0, nLoads = 0;
    for (; nLoads < 400 || storer.nStores < 100; ++nLoads) {
        shared.Reload();
        std::shared_ptr<const MyOpts> p = shared.Get();
        if (!IsWholeSet(*p))
            ++nHalf;
        if (nLoads > 20000)
            break;
    }
    storer.Stop();
    EXPECT_EQ(0, nHalf) << "of " << nLoads << " reloads during " << storer.nStores << " stores";
    EXPECT_EQ(0, storer.nFailed.load());
    EXPECT_GE(storer.nStores.load(), 100);
}

// A lock name that someone else made first or holds: stores and reloads go on, each waits at
// most its time-out, and the loaded set is the stored one.
TEST_F(SettingsLockTest, ANameTakenOrHeldByOthersNeverStopsStoresOrReloads)
{
    const wchar_t* pszUser = L"S-1-5-21-1-2-3-1001";
    const std::wstring openToAll = std::wstring(L"O:") + pszUser + L"D:(A;;GA;;;WD)";
    const std::wstring closedToAll = std::wstring(L"O:") + pszUser + L"D:P";
    const struct {
        const char* pszWho;
        std::wstring sddl;
        DWORD dwWait;  // the time-outs of the case; a squatter is not waited for at all
    } cases[] = {
        {"a user made it first and holds it, open to all", openToAll, 60000},
        {"a user made it first and holds it, closed to all", closedToAll, 60000},
        {"a trusted holder that never lets go", SettingsLock::pszSddl, 300},
    };
    MyOpts stored;
    MakeSet(stored, 0);
    for (const auto& c : cases) {
        SettingsLock::dwLoadWaitMs = c.dwWait;
        SettingsLock::dwStoreWaitMs = c.dwWait;
        {
            Squatter squatter(c.sddl.c_str());
            ASSERT_TRUE(squatter.bCreated) << c.pszWho;
            SettingsLock probe;
            EXPECT_FALSE(probe.Acquire(0)) << c.pszWho << ": not to be had";

            DWORD dwStart = GetTickCount();
            EXPECT_TRUE(stored.Store()) << c.pszWho;
            MyOpts loaded;
            EXPECT_TRUE(loaded.Load()) << c.pszWho;
            SharedOpts shared;
            EXPECT_TRUE(shared.Reload()) << c.pszWho;
            DWORD dwTaken = GetTickCount() - dwStart;
            EXPECT_EQ(0, loaded.IsDifferent(&stored)) << c.pszWho;
            EXPECT_EQ(0, shared.Get()->IsDifferent(&stored)) << c.pszWho;
            EXPECT_LT(dwTaken, 30000u) << c.pszWho << ": bounded by the time-outs, never held up for good";
        }
        // The squatter is gone with its name: the lock is to be had again.
        SettingsLock lock;
        EXPECT_TRUE(lock.Acquire(5000)) << c.pszWho;
    }
}

TEST_F(SettingsLockTest, AFailedWriteFailsTheStoreWithItsError)
{
    // Under a volatile root key a list subkey, which is not volatile, cannot be created.
    const wchar_t* pszVolatile = L"Software\\KelvaneTest\\Volatile";
    RegDeleteTreeW(HKEY_CURRENT_USER, pszVolatile);
    HKEY hRoot = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, pszVolatile, 0, nullptr, REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &hRoot, nullptr));
    RegCloseKey(hRoot);
    app.SetAppRootKey(L"HKCU\\Software\\KelvaneTest\\Volatile");

    MyOpts opts;
    MakeSet(opts, 1);
    SetLastError(0);
    EXPECT_EQ(0, opts.Store());
    EXPECT_EQ(static_cast<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE), GetLastError());
    SetLastError(0);
    EXPECT_EQ(0, opts.WritePolicy());
    EXPECT_EQ(static_cast<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE), GetLastError());

    // The values before and after the failed list were still written.
    MyOpts loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(11, loaded.nIdleTimeout);
    EXPECT_EQ(3, loaded.nMsgTimeout);
    RegDeleteTreeW(HKEY_CURRENT_USER, pszVolatile);
}
