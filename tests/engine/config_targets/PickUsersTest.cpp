// The picker's rules without COM: what it is asked for by kinds and join status, the entry
// made of each picked object, the add and remove rules, and the walk of selection blocks,
// well formed and malformed, bounded by the block's size.
#include "engine/config/PickUsers.h"
#include "tests/standins/picker/PickerStandIn.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const wchar_t kComputer[] = L"WKS01";
const wchar_t kOutside[] = L"WinNT://OUTSIDE/intruder";

TEST(PickerPlan, FiltersScopesAndOptionsFollowKindsAndJoinStatus)
{
    struct Case {
        int nKinds;
        int nJoin;
        int bPicker;
        ULONG nScopes;
        ULONG flOptions;
        ULONG flScope;
        ULONG flUp;
        ULONG flDown;
    } cases[] = {
        {7, PickJoinUnknown, 0, 0, 0, 0, 0, 0},
        {7, PickJoinWorkgroup, 1, 1, 0x3, 0xE2, 0x2AE, 0x80020007},
        {7, PickJoinUnjoined, 1, 1, 0x3, 0xE2, 0x2AE, 0x80020007},
        {7, PickJoinDomain, 1, 2, 0x1, 0xE2, 0x2AE, 0x80020007},
        {1, PickJoinDomain, 1, 2, 0x1, 0x62, 0x002, 0x80000001},
        {2, PickJoinWorkgroup, 1, 1, 0x3, 0xA2, 0x2A0, 0x80000006},
        {5, PickJoinWorkgroup, 1, 1, 0x3, 0x62, 0x00A, 0x80020001},
        {6, PickJoinWorkgroup, 1, 1, 0x3, 0xA2, 0x2A4, 0x80020006},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << c.nKinds << " join " << c.nJoin);
        PickerPlan plan;
        ASSERT_EQ(c.bPicker, MakePickerPlan(c.nKinds, c.nJoin, &plan));
        EXPECT_EQ(c.nScopes, plan.nScopes);
        EXPECT_EQ(c.flOptions, plan.flOptions);
        if (!c.bPicker)
            continue;
        const DSOP_SCOPE_INIT_INFO& s = plan.aScopes[0];
        EXPECT_EQ(sizeof(DSOP_SCOPE_INIT_INFO), s.cbSize);
        EXPECT_EQ(0x37Fu, s.flType);
        EXPECT_EQ(c.flScope, s.flScope);
        EXPECT_EQ(c.flUp, s.FilterFlags.Uplevel.flBothModes);
        EXPECT_EQ(c.flUp, s.FilterFlags.Uplevel.flMixedModeOnly);
        EXPECT_EQ(c.flUp, s.FilterFlags.Uplevel.flNativeModeOnly);
        EXPECT_EQ(c.flDown, s.FilterFlags.flDownlevel);
        EXPECT_EQ(nullptr, s.pwzDcName);
        EXPECT_EQ(nullptr, s.pwzADsPath);
        if (c.nScopes == 2) {
            const DSOP_SCOPE_INIT_INFO& d = plan.aScopes[1];
            EXPECT_EQ(sizeof(DSOP_SCOPE_INIT_INFO), d.cbSize);
            EXPECT_EQ(static_cast<ULONG>(DSOP_SCOPE_TYPE_UPLEVEL_JOINED_DOMAIN), d.flType);
            EXPECT_EQ(static_cast<ULONG>(DSOP_SCOPE_FLAG_STARTING_SCOPE), d.flScope);
            EXPECT_EQ(c.flUp, d.FilterFlags.Uplevel.flBothModes);
            EXPECT_EQ(c.flDown, d.FilterFlags.flDownlevel);
        }
    }
}

TEST(PickedEntry, UsersCarryTheirDomainUnlessLocalAndGroupsNever)
{
    const std::wstring longName(250, L'n');
    struct Case {
        const wchar_t* pszClass;
        std::wstring strPath;
        PickedEntryKind kind;
        std::wstring strEntry;
    } cases[] = {
        {L"user", L"WinNT://WORKGROUP/WKS01/alice", PickedEntry, L"alice"},
        {L"User", L"WinNT://WORKGROUP/wks01/alice", PickedEntry, L"alice"},
        {L"user", L"WinNT://EXAMPLE/bob", PickedEntry, L"EXAMPLE\\bob"},
        {L"user", L"WinNT://WORKGROUP/OTHERPC/carol", PickedEntry, L"OTHERPC\\carol"},
        {L"user", L"WinNT://WKS01X/dave", PickedEntry, L"WKS01X\\dave"},
        {L"user", L"eve", PickedEntry, L"eve"},
        {L"GROUP", L"WinNT://EXAMPLE/Domain Admins", PickedEntry, L"Domain Admins"},
        {L"group", L"WinNT://WORKGROUP/WKS01/Power Users", PickedEntry, L"Power Users"},
        {L"computer", L"WinNT://EXAMPLE/WKS02", PickedNone, L""},
        {L"user", L"WinNT://EXAMPLE/", PickedNone, L""},
        {L"user", L"", PickedNone, L""},
        // 255 characters fit; the domain makes 256 and more.
        {L"user", L"WinNT://EXAMPLE/" + std::wstring(247, L'u'), PickedEntry, L"EXAMPLE\\" + std::wstring(247, L'u')},
        {L"user", L"WinNT://EXAMPLE/" + std::wstring(248, L'u'), PickedTooLong, L""},
        {L"group", L"WinNT://EXAMPLE/" + std::wstring(256, L'g'), PickedTooLong, L""},
        {L"user", L"WinNT://" + std::wstring(600, L'D') + L"/" + longName, PickedTooLong, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.strPath.begin(), c.strPath.begin() + (c.strPath.size() < 60 ? c.strPath.size() : 60)));
        wchar_t sz[kPickedEntryMaxChars + 1];
        EXPECT_EQ(c.kind, MakePickedEntry(c.pszClass, c.strPath.c_str(), kComputer, sz, kPickedEntryMaxChars + 1));
        if (c.kind == PickedEntry) {
            EXPECT_EQ(c.strEntry, sz);
        }
        EXPECT_LE(wcslen(sz), static_cast<size_t>(kPickedEntryMaxChars));
    }
    wchar_t sz[8];
    EXPECT_EQ(PickedNone, MakePickedEntry(nullptr, L"WinNT://EXAMPLE/bob", kComputer, sz, 8));
    EXPECT_EQ(PickedNone, MakePickedEntry(L"user", nullptr, kComputer, sz, 8));
    EXPECT_EQ(PickedTooLong, MakePickedEntry(L"user", L"WinNT://EXAMPLE/bob", kComputer, sz, 8));
    EXPECT_EQ(L"EXAMPLE", std::wstring(sz));
}

// A list as the list box keeps it: exact text ignoring case.
class FakeList : public PickedList {
public:
    std::vector<std::wstring> entries;
    std::vector<std::wstring> refused;
    int Contains(const wchar_t* psz) override
    {
        for (const std::wstring& s : entries)
            if (_wcsicmp(s.c_str(), psz) == 0)
                return 1;
        return 0;
    }
    void Add(const wchar_t* psz) override { entries.push_back(psz); }
    void RefuseTooLong(const wchar_t* psz) override { refused.push_back(psz); }
};

DS_SELECTION Item(const wchar_t* pszClass, const wchar_t* pszPath)
{
    DS_SELECTION s = {};
    s.pwzClass = const_cast<wchar_t*>(pszClass);
    s.pwzADsPath = const_cast<wchar_t*>(pszPath);
    return s;
}

TEST(PickedEntry, AddsOnceIgnoringCaseAndRefusesWhatCannotBeStored)
{
    FakeList list;
    list.entries = {L"Users"};
    const std::wstring tooLong = L"WinNT://EXAMPLE/" + std::wstring(300, L'z');
    struct Case {
        DS_SELECTION item;
        int bAdded;
    } cases[] = {
        {Item(L"user", L"WinNT://EXAMPLE/bob"), 1},
        {Item(L"user", L"WinNT://example/BOB"), 0},
        {Item(L"group", L"WinNT://BUILTIN/users"), 0},
        {Item(L"user", L"WinNT://WORKGROUP/WKS01/alice"), 1},
        {Item(L"user", L"WinNT://WORKGROUP/wks01/ALICE"), 0},
        {Item(L"user", tooLong.c_str()), 0},
        {Item(L"contact", L"WinNT://EXAMPLE/x"), 0},
        {Item(nullptr, nullptr), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bAdded, AddPickedEntry(list, &c.item, kComputer)) << c.item.pwzADsPath;
    EXPECT_EQ(0, AddPickedEntry(list, nullptr, kComputer));
    EXPECT_EQ((std::vector<std::wstring>{L"Users", L"EXAMPLE\\bob", L"alice"}), list.entries);
    ASSERT_EQ(1u, list.refused.size());
    EXPECT_EQ(L"EXAMPLE\\" + std::wstring(247, L'z'), list.refused[0]);
}

TEST(PickedEntry, RemovalSelectsTheItemNowInPlaceOrTheNewLast)
{
    struct Case {
        int nCount, nRemoved, nNext;
    } cases[] = {{3, 2, 1}, {3, 0, 0}, {3, 1, 1}, {1, 0, -1}, {2, 1, 0}, {0, 0, -1}, {3, -1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.nNext, IndexAfterRemoval(c.nCount, c.nRemoved)) << c.nCount << " " << c.nRemoved;
}

// What the walk hands out, as text: "count:N" for the first call, then "i:class:path".
struct Walked {
    std::vector<std::wstring> calls;
    int nStopAfter = -1;
};

int Record(void* p, DS_SELECTION* pItem, int nIndex)
{
    Walked* w = static_cast<Walked*>(p);
    if (!pItem) {
        w->calls.push_back(L"count:" + std::to_wstring(nIndex));
    } else {
        w->calls.push_back(std::to_wstring(nIndex) + L":" + (pItem->pwzClass ? pItem->pwzClass : L"-") + L":" +
                           (pItem->pwzADsPath ? pItem->pwzADsPath : L"-"));
        EXPECT_EQ(nullptr, pItem->pvarFetchedAttributes);
    }
    return w->nStopAfter < 0 || static_cast<int>(w->calls.size()) < w->nStopAfter;
}

const std::vector<PickedItem> kTwo = {{L"bob", L"user", L"WinNT://EXAMPLE/bob"},
                                      {L"Domain Admins", L"group", L"WinNT://EXAMPLE/Domain Admins"}};

struct Block {
    HGLOBAL h;
    explicit Block(HGLOBAL hGlobal) : h(hGlobal) {}
    ~Block() { GlobalFree(h); }
    Walked Walk(int nStopAfter = -1, SIZE_T cbLess = 0)
    {
        Walked w;
        w.nStopAfter = nStopAfter;
        const void* p = GlobalLock(h);
        nResult = WalkSelectionBlock(p, GlobalSize(h) - cbLess, Record, &w);
        GlobalUnlock(h);
        return w;
    }
    int nResult = -1;
};

TEST(SelectionWalk, AWellFormedBlockIsWalkedInOrderAndCanBeStopped)
{
    Block b(BuildSelectionBlock(kTwo, FaultNone, kOutside));
    EXPECT_EQ((std::vector<std::wstring>{L"count:2", L"0:user:WinNT://EXAMPLE/bob",
                                         L"1:group:WinNT://EXAMPLE/Domain Admins"}),
              b.Walk().calls);
    EXPECT_EQ(1, b.nResult);
    EXPECT_EQ((std::vector<std::wstring>{L"count:2", L"0:user:WinNT://EXAMPLE/bob"}), b.Walk(2).calls);
    EXPECT_EQ((std::vector<std::wstring>{L"count:2"}), b.Walk(1).calls);
    Block empty(BuildSelectionBlock({}, FaultNone, kOutside));
    EXPECT_EQ((std::vector<std::wstring>{L"count:0"}), empty.Walk().calls);
}

TEST(SelectionWalk, MalformedBlocksAreRefusedWholeBeforeAnyCall)
{
    struct Case {
        const char* pszWhat;
        int nFault;
    } cases[] = {
        {"count too large", FaultCountTooLarge},
        {"path outside the block", FaultPathOutside},
        {"path without terminator", FaultUnterminated},
        {"shorter than the header", FaultShortHeader},
        {"ends inside the array", FaultTruncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Block b(BuildSelectionBlock(kTwo, c.nFault, kOutside));
        ASSERT_TRUE(b.h != nullptr);
        EXPECT_TRUE(b.Walk().calls.empty());
        EXPECT_EQ(0, b.nResult);
    }
    // The last string's terminator one character past the size given: refused as well.
    Block b(BuildSelectionBlock(kTwo, FaultNone, kOutside));
    const BYTE* pBase = static_cast<const BYTE*>(GlobalLock(b.h));
    const wchar_t* pszLast = reinterpret_cast<const DS_SELECTION_LIST*>(pBase)->aDsSelection[1].pwzADsPath;
    const SIZE_T cbUsed = static_cast<SIZE_T>(reinterpret_cast<const BYTE*>(pszLast) - pBase) +
                          (wcslen(pszLast) + 1) * sizeof(wchar_t);
    GlobalUnlock(b.h);
    ASSERT_LE(cbUsed, GlobalSize(b.h));
    EXPECT_TRUE(b.Walk(-1, GlobalSize(b.h) - cbUsed + sizeof(wchar_t)).calls.empty());
    EXPECT_EQ(0, b.nResult);
    EXPECT_EQ(3u, b.Walk(-1, GlobalSize(b.h) - cbUsed).calls.size());
    EXPECT_EQ(1, b.nResult);
    EXPECT_EQ(0, WalkSelectionBlock(nullptr, 100, Record, nullptr));
}

TEST(SelectionWalk, HostileCountsAndPointersAroundTheBlock)
{
    // A count whose array size wraps, and pointers just before and just after the block.
    struct Raw {
        DS_SELECTION_LIST list;
        wchar_t sz[8];
    };
    auto fresh = [](Raw& r) {
        memset(&r, 0, sizeof(r));
        r.list.cItems = 1;
        wcscpy(r.sz, L"user");
        r.list.aDsSelection[0].pwzClass = r.sz;
        r.list.aDsSelection[0].pwzADsPath = r.sz;
    };
    Raw r;
    struct Case {
        const char* pszWhat;
        void (*fn)(Raw&);
    } cases[] = {
        {"count wraps the array size", [](Raw& x) { x.list.cItems = 0xFFFFFFFFu; }},
        {"count one too many", [](Raw& x) { x.list.cItems = 2; }},
        {"class before the block", [](Raw& x) { x.list.aDsSelection[0].pwzClass = reinterpret_cast<wchar_t*>(&x) - 1; }},
        {"path at the block's end", [](Raw& x) { x.list.aDsSelection[0].pwzADsPath = reinterpret_cast<wchar_t*>(&x + 1); }},
        {"name outside", [](Raw& x) { x.list.aDsSelection[0].pwzName = const_cast<wchar_t*>(kOutside); }},
        {"UPN without terminator", [](Raw& x) {
             wmemset(x.sz + 5, L'u', 3);
             x.list.aDsSelection[0].pwzUPN = x.sz + 5;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        fresh(r);
        c.fn(r);
        Walked w;
        EXPECT_EQ(0, WalkSelectionBlock(&r, sizeof(r), Record, &w));
        EXPECT_TRUE(w.calls.empty());
    }
    fresh(r);
    Walked w;
    EXPECT_EQ(1, WalkSelectionBlock(&r, sizeof(r), Record, &w));
    EXPECT_EQ((std::vector<std::wstring>{L"count:1", L"0:user:user"}), w.calls);
}

// A selection handing out one global block, or failing.
class OneBlock : public IDataObject {
public:
    HGLOBAL h = nullptr;
    DWORD tymed = TYMED_HGLOBAL;
    HRESULT hr = S_OK;
    int nGets = 0;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC* pFmt, STGMEDIUM* pMedium) override
    {
        ++nGets;
        EXPECT_EQ(RegisterClipboardFormatW(L"CFSTR_DSOP_DS_SELECTION_LIST"), pFmt->cfFormat);
        EXPECT_EQ(nullptr, pFmt->ptd);
        EXPECT_EQ(static_cast<DWORD>(DVASPECT_CONTENT), pFmt->dwAspect);
        EXPECT_EQ(-1, pFmt->lindex);
        EXPECT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), pFmt->tymed);
        if (FAILED(hr))
            return hr;
        pMedium->tymed = tymed;
        pMedium->hGlobal = h;
        pMedium->pUnkForRelease = nullptr;
        h = nullptr;  // the reader frees it
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

TEST(SelectionWalk, TheSelectionIsReadFromItsGlobalBlockAndBoundedByItsSize)
{
    {
        OneBlock sel;
        sel.h = BuildSelectionBlock(kTwo, FaultNone, kOutside);
        Walked w;
        EXPECT_EQ(1, ProcessSelectedObjects(&sel, Record, &w));
        EXPECT_EQ(3u, w.calls.size());
        EXPECT_EQ(1, sel.nGets);
    }
    {
        // The same block cut short by its owner: the walk sees only what the block holds.
        HGLOBAL h = BuildSelectionBlock(kTwo, FaultNone, kOutside);
        HGLOBAL hShort = GlobalReAlloc(h, offsetof(DS_SELECTION_LIST, aDsSelection) + sizeof(DS_SELECTION), GMEM_MOVEABLE);
        ASSERT_TRUE(hShort != nullptr);
        OneBlock sel;
        sel.h = hShort;
        Walked w;
        EXPECT_EQ(0, ProcessSelectedObjects(&sel, Record, &w));
        EXPECT_TRUE(w.calls.empty());
    }
    {
        OneBlock sel;
        sel.hr = E_FAIL;
        Walked w;
        EXPECT_EQ(0, ProcessSelectedObjects(&sel, Record, &w));
        EXPECT_TRUE(w.calls.empty());
    }
    {
        // A medium of another kind is not taken for a block.
        OneBlock sel;
        sel.tymed = TYMED_NULL;
        Walked w;
        EXPECT_EQ(0, ProcessSelectedObjects(&sel, Record, &w));
        EXPECT_TRUE(w.calls.empty());
    }
    EXPECT_EQ(0, ProcessSelectedObjects(nullptr, Record, nullptr));
}

} // namespace
