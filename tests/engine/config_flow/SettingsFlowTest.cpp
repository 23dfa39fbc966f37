// Store, apply, leave and remove decisions of the settings dialog against a recording fake
// that keeps the "stored" settings in memory and can refuse or alter what is written.
#include "engine/config/SettingsFlow.h"
#include "engine/res/ConfigRes.h"
#include "engine/res/ServiceRes.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

struct BoxSeen {
    UINT uFlags;
    int nStringId;
    std::wstring strArg;
};

class FakeFlowOps : public SettingsFlowOps {
public:
    MyOpts stored;         // what the target holds
    std::wstring gpoPathStored;  // the target each store went to (CopyFrom leaves it out)
    int bStoreWorks = 1;
    int bStoreAltersTimeout = 0;  // a value that does not take: the read-back differs
    int bDontShowTicked = 0;
    std::vector<int> answers;  // buttons for the coming boxes, IDOK when run out
    std::vector<BoxSeen> boxes;
    int nSavedShown = 0, nConfigStores = 0, nOptsStores = 0, nUpdateData = 0;
    int bCanDoAction = 1;
    int bServiceRunning = 1, nPollsUntilRunning = 3, nPolls = 0, nInstalls = 0;
    int nReloads = 0, nMonitorReloads = 0, nRefreshes = 0, nWaitCursor = 0;
    int bCtrlAlt = 0;
    std::vector<DWORD> stopResults;  // 0: success, else the error of that attempt
    int nStops = 0;
    std::vector<std::string> order;
    // The number fields' texts by setting; a field not listed holds a number in range.
    std::map<std::wstring, std::wstring> fields;
    std::wstring focused;
    const MyOpts* pBaseSeen = nullptr;  // the store base the last store was given

    FakeFlowOps() { stored.Reset(); }

    int Box(UINT uFlags, int nStringId, const wchar_t* pszArg) override
    {
        boxes.push_back({uFlags, nStringId, pszArg ? pszArg : L""});
        order.push_back("box " + std::to_string(nStringId));
        if (answers.empty())
            return IDOK;
        int n = answers.front();
        answers.erase(answers.begin());
        return n;
    }
    int BoxLastError(UINT uFlags, int nStringId, DWORD dwError) override
    {
        return Box(uFlags, nStringId, std::to_wstring(dwError).c_str());
    }
    void ShowSaved(int* pbDontShow) override
    {
        ++nSavedShown;
        order.push_back("saved");
        *pbDontShow = bDontShowTicked;
    }
    void UpdateData() override { ++nUpdateData; }
    // As GetDlgItemInt reads a field: an optional sign and digits alone.
    int ReadNumberField(const wchar_t* pszSetting, int* pn) override
    {
        auto it = fields.find(pszSetting);
        if (it == fields.end()) {
            *pn = 10;
            return 1;
        }
        const std::wstring& text = it->second;
        size_t i = text.size() && text[0] == L'-' ? 1 : 0;
        if (i == text.size() || text.find_first_not_of(L"0123456789", i) != std::wstring::npos)
            return 0;
        *pn = std::stoi(text);
        return 1;
    }
    void FocusSetting(const wchar_t* pszSetting) override
    {
        focused = pszSetting;
        order.push_back("focus");
    }
    int BoxRange(int nStringId, int nMin, int nMax) override
    {
        return Box(MB_ICONERROR, nStringId, (std::to_wstring(nMin) + L"-" + std::to_wstring(nMax)).c_str());
    }
    int StoreConfig(MyConfig&) override
    {
        ++nConfigStores;
        return 1;
    }
    int StoreOpts(MyOpts& opts) override
    {
        ++nOptsStores;
        order.push_back("store");
        gpoPathStored = opts.szGPOPath;
        pBaseSeen = opts.pStoreBase;
        if (!bStoreWorks)
            return 0;
        stored.CopyFrom(&opts);
        if (bStoreAltersTimeout)
            stored.nIdleTimeout = 1;
        return 1;
    }
    int LoadOpts(MyOpts& opts) override
    {
        opts.CopyFrom(&stored);
        return 1;
    }
    int CanDoShutdownAction(int) override { return bCanDoAction; }
    int IsServiceRunning() override { return bServiceRunning; }
    int InstallServiceQuietly() override
    {
        ++nInstalls;
        order.push_back("install");
        return 1;
    }
    int IsServiceStateRunning() override { return ++nPolls >= nPollsUntilRunning; }
    void Pause(DWORD) override {}
    void SetWaitCursor(int bOn) override { nWaitCursor += bOn ? 1 : -1; }
    void RefreshStatus() override { ++nRefreshes; }
    void SendServiceReload() override
    {
        ++nReloads;
        order.push_back("128");
    }
    void TellMonitorToReload() override
    {
        ++nMonitorReloads;
        order.push_back("302");
    }
    int IsCtrlAltDown() override { return bCtrlAlt; }
    int StopAndDeleteService(DWORD* pdwError) override
    {
        DWORD dw = nStops < static_cast<int>(stopResults.size()) ? stopResults[nStops] : 0;
        ++nStops;
        *pdwError = dw;
        return dw == 0;
    }
};

class SettingsFlowTest : public testing::Test {
protected:
    MyConfig config;
    MyOpts optsSaved;
    MyOpts opts;
    FakeFlowOps ops;
    SettingsModel m{config, optsSaved, opts};

    void SetUp() override
    {
        config.Reset();
        optsSaved.Reset();
        opts.Reset();
        opts.bEnable = 1;
    }
    std::vector<int> BoxIds() const
    {
        std::vector<int> ids;
        for (const BoxSeen& b : ops.boxes)
            ids.push_back(b.nStringId);
        return ids;
    }
};

TEST_F(SettingsFlowTest, ApplyForThisComputerStoresVerifiesAndReloads)
{
    opts.nIdleTimeout = 45;
    opts.bMonitorCPU = 1;
    opts.nPercentCPU = 70;
    EXPECT_EQ(1, ApplySettings(m, ops));
    EXPECT_EQ(1, ops.nUpdateData);
    EXPECT_EQ(45, ops.stored.nIdleTimeout);
    EXPECT_FALSE(opts.IsDifferent(&optsSaved));  // read back
    EXPECT_EQ((std::vector<std::string>{"store", "saved", "128", "302"}), ops.order);
    EXPECT_EQ(0, ops.nInstalls);
    EXPECT_TRUE(ops.boxes.empty());
}

TEST_F(SettingsFlowTest, SavedMessageUntilDontShowAgainIsTicked)
{
    EXPECT_EQ(1, SaveSettings(m, ops));
    EXPECT_EQ(1, SaveSettings(m, ops));  // also without changes
    EXPECT_EQ(2, ops.nSavedShown);
    EXPECT_EQ(2, ops.nConfigStores);
    ops.bDontShowTicked = 1;
    EXPECT_EQ(1, SaveSettings(m, ops));
    EXPECT_TRUE(config.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG));
    EXPECT_EQ(4, ops.nConfigStores);  // once more right after the tick
    EXPECT_EQ(1, SaveSettings(m, ops));
    EXPECT_EQ(3, ops.nSavedShown);
    EXPECT_EQ(4, ops.nOptsStores);
}

TEST_F(SettingsFlowTest, RefusedOrAlteredStoreShowsString19)
{
    for (int bAlter : {0, 1}) {
        FakeFlowOps fresh;
        fresh.bStoreWorks = bAlter;  // 0: the store is refused; 1: it works but a value does not take
        fresh.bStoreAltersTimeout = bAlter;
        opts.nIdleTimeout = 30;
        EXPECT_EQ(0, ApplySettings(m, fresh)) << bAlter;
        ASSERT_EQ(1u, fresh.boxes.size());
        EXPECT_EQ(IDS_CFG_SAVE_FAILED, fresh.boxes[0].nStringId);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), fresh.boxes[0].uFlags);
        EXPECT_EQ(0, fresh.nSavedShown);
        EXPECT_EQ(0, fresh.nReloads);
        EXPECT_EQ(0, fresh.nMonitorReloads);
    }
}

TEST_F(SettingsFlowTest, ChecksBeforeStoring)
{
    struct Case {
        const char* pszWhat;
        int bPolicy, bEnable, bKB, bMouse, bCPU, bShutdown, bCanDo, nAnswer;
        int nResult;
        std::vector<int> boxes;
        int nStores;
    } cases[] = {
        {"policy-managed", 1, 1, 1, 1, 1, 0, 1, IDOK, 0, {IDS_CFG_USE_GROUP_POLICY}, 0},
        {"nothing to monitor", 0, 1, 0, 0, 0, 0, 1, IDOK, 0, {IDS_CFG_NOTHING_TO_MONITOR}, 0},
        {"nothing to monitor, not enabled", 0, 0, 0, 0, 0, 0, 1, IDOK, 1, {}, 1},
        {"power action not possible, No", 0, 1, 1, 0, 0, 1, 0, IDNO, 0, {IDS_CFG_ACTION_NOT_CONFIGURED}, 0},
        {"power action not possible, Yes", 0, 1, 1, 0, 0, 1, 0, IDYES, 1, {IDS_CFG_ACTION_NOT_CONFIGURED}, 1},
        {"power action off: no question", 0, 1, 0, 1, 0, 0, 0, IDOK, 1, {}, 1},
    };
    for (const Case& c : cases) {
        FakeFlowOps fresh;
        opts.Reset();
        opts.bPolicy = c.bPolicy;
        opts.bEnable = c.bEnable;
        opts.bMonitorKB = c.bKB;
        opts.bMonitorMouse = c.bMouse;
        opts.bMonitorCPU = c.bCPU;
        opts.bShutdown = c.bShutdown;
        opts.nShutdownAction = MyOpts::ActionHibernate;
        fresh.bCanDoAction = c.bCanDo;
        fresh.answers = {c.nAnswer};
        EXPECT_EQ(c.nResult, ApplySettings(m, fresh)) << c.pszWhat;
        std::vector<int> ids;
        for (const BoxSeen& b : fresh.boxes)
            ids.push_back(b.nStringId);
        EXPECT_EQ(c.boxes, ids) << c.pszWhat;
        EXPECT_EQ(c.nStores, fresh.nOptsStores) << c.pszWhat;
        if (!ids.empty() && ids[0] == IDS_CFG_ACTION_NOT_CONFIGURED) {
            EXPECT_EQ(L"Hibernate", fresh.boxes[0].strArg) << c.pszWhat;
            EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION | MB_YESNO), fresh.boxes[0].uFlags) << c.pszWhat;
        }
    }
}

TEST_F(SettingsFlowTest, StoppedServiceIsStartedAndWaitedForBounded)
{
    struct Case {
        int nPollsUntilRunning;
        int nPolls;
    } cases[] = {{3, 3}, {1, 1}, {1000, 20}};
    for (const Case& c : cases) {
        FakeFlowOps fresh;
        fresh.bServiceRunning = 0;
        fresh.nPollsUntilRunning = c.nPollsUntilRunning;
        opts.bMonitorKB = 1;
        EXPECT_EQ(1, ApplySettings(m, fresh));
        EXPECT_EQ(1, fresh.nInstalls);
        EXPECT_EQ(c.nPolls, fresh.nPolls);
        EXPECT_EQ(1, fresh.nRefreshes);
        EXPECT_EQ(0, fresh.nWaitCursor);
        EXPECT_EQ((std::vector<std::string>{"store", "saved", "install", "128", "302"}), fresh.order);
    }
    // Not enabled: the stopped service stays as it is, but is still told to reload.
    FakeFlowOps off;
    off.bServiceRunning = 0;
    opts.bEnable = 0;
    EXPECT_EQ(1, ApplySettings(m, off));
    EXPECT_EQ(0, off.nInstalls);
    EXPECT_EQ(1, off.nReloads);
}

TEST_F(SettingsFlowTest, GroupPolicyObjectTargetTellsNobody)
{
    wcscpy(config.szGPOPath, L"LDAP://CN={31B2F340-016D-11D2-945F-00C04FB984F9},CN=Policies");
    opts.bMonitorKB = 1;
    opts.bShutdown = 1;
    ops.bCanDoAction = 0;  // the computers of the object decide that themselves
    ops.bServiceRunning = 0;
    opts.nConfigured = 2;
    EXPECT_EQ(1, ApplySettings(m, ops));
    EXPECT_EQ(std::wstring(config.szGPOPath), ops.gpoPathStored) << "stored into the object";
    EXPECT_STREQ(config.szGPOPath, opts.szGPOPath);
    EXPECT_STREQ(config.szGPOPath, optsSaved.szGPOPath);
    EXPECT_EQ(2, optsSaved.nConfigured);
    EXPECT_EQ((std::vector<std::string>{"store", "saved"}), ops.order);
}

TEST_F(SettingsFlowTest, AskApplyChanges)
{
    // Without changes nothing is asked.
    optsSaved.CopyFrom(&opts);
    EXPECT_EQ(1, AskApplyChanges(m, ops));
    EXPECT_TRUE(ops.boxes.empty());

    opts.nMsgTimeout = 9;
    struct Case {
        int nAnswer, bStoreWorks, nResult, nStores;
    } cases[] = {{IDCANCEL, 1, 0, 0}, {IDNO, 1, 1, 0}, {IDYES, 1, 1, 1}, {IDYES, 0, 0, 1}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        FakeFlowOps fresh;
        fresh.answers = {c.nAnswer};
        fresh.bStoreWorks = c.bStoreWorks;
        MyOpts saved;
        saved.CopyFrom(&opts);
        saved.nMsgTimeout = 3;
        SettingsModel mm{config, saved, opts};
        EXPECT_EQ(c.nResult, AskApplyChanges(mm, fresh)) << c.nAnswer;
        ASSERT_FALSE(fresh.boxes.empty());
        EXPECT_EQ(IDS_CFG_APPLY_CHANGES, fresh.boxes[0].nStringId);
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION | MB_YESNOCANCEL), fresh.boxes[0].uFlags);
        EXPECT_EQ(c.nStores, fresh.nOptsStores) << c.nAnswer;
        EXPECT_EQ(0, fresh.nReloads);
    }
}

TEST_F(SettingsFlowTest, RemovalGesture)
{
    struct Case {
        const char* pszWhat;
        int bCtrlAlt;
        std::vector<DWORD> stops;
        std::vector<int> answers;
        std::vector<int> boxes;
        int nStops;
    } cases[] = {
        {"keys not held", 0, {}, {}, {}, 0},
        {"removed", 1, {0}, {}, {IDS_SERVICE_UNLOADED}, 1},
        {"not there", 1, {ERROR_SERVICE_DOES_NOT_EXIST}, {}, {IDS_SERVICE_ALREADY_UNLOADED}, 1},
        {"marked for delete", 1, {ERROR_SERVICE_MARKED_FOR_DELETE}, {}, {IDS_SERVICE_STOPS_AFTER_RESTART}, 1},
        {"denied, cancel", 1, {ERROR_ACCESS_DENIED}, {IDCANCEL}, {IDS_SERVICE_UNREGISTER_FAILED}, 1},
        {"denied, retry works: silent", 1, {ERROR_ACCESS_DENIED, 0}, {IDRETRY}, {IDS_SERVICE_UNREGISTER_FAILED}, 2},
        {"unknown error, retry works", 1, {0xFFFFFFFF, 0}, {IDRETRY}, {IDS_SERVICE_UNREGISTER_FAILED}, 2},
        {"denied, retry finds it gone", 1, {ERROR_ACCESS_DENIED, ERROR_SERVICE_DOES_NOT_EXIST}, {IDRETRY},
         {IDS_SERVICE_UNREGISTER_FAILED, IDS_SERVICE_ALREADY_UNLOADED}, 2},
        {"denied twice, then cancel", 1, {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED}, {IDRETRY, IDCANCEL},
         {IDS_SERVICE_UNREGISTER_FAILED, IDS_SERVICE_UNREGISTER_FAILED}, 2},
    };
    for (const Case& c : cases) {
        FakeFlowOps fresh;
        fresh.bCtrlAlt = c.bCtrlAlt;
        fresh.stopResults = c.stops;
        fresh.answers = c.answers;
        UninstallIfCtrlAlt(fresh);
        std::vector<int> ids;
        for (const BoxSeen& b : fresh.boxes)
            ids.push_back(b.nStringId);
        EXPECT_EQ(c.boxes, ids) << c.pszWhat;
        EXPECT_EQ(c.nStops, fresh.nStops) << c.pszWhat;
        EXPECT_EQ(0, fresh.nWaitCursor) << c.pszWhat;
    }
}

} // namespace

// Every number field outside its setting's range stops Apply and the close's Yes before
// anything is stored: the field gets the focus and the box names the range.
TEST_F(SettingsFlowTest, NumberFieldsOutsideTheirRangesAreRefused)
{
    struct Case {
        const wchar_t* pszSetting;
        const wchar_t* pszText;
        int nStringId;
        const wchar_t* pszRange;
    };
    std::vector<Case> cases;
    for (const wchar_t* pszText : {L"", L"0", L"10000"}) {
        cases.push_back({MyOpts::pszIdleTimeout, pszText, IDS_CFG_RANGE_IDLE_TIMEOUT, L"1-9999"});
        cases.push_back({MyOpts::pszMsgTimeout, pszText, IDS_CFG_RANGE_MSG_TIMEOUT, L"1-9999"});
        cases.push_back({MyOpts::pszShutdownTimeout, pszText, IDS_CFG_RANGE_SHUTDOWN_TIMEOUT, L"1-9999"});
    }
    for (const wchar_t* pszText : {L"", L"0", L"-5", L"101"})
        cases.push_back({MyOpts::pszPercentCPU, pszText, IDS_CFG_RANGE_PERCENT_CPU, L"1-100"});
    for (const Case& c : cases) {
        for (int bApply : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "field " << std::string(c.pszSetting, c.pszSetting + wcslen(c.pszSetting))
                                            << " \"" << std::string(c.pszText, c.pszText + wcslen(c.pszText)) << "\" "
                                            << (bApply ? "Apply" : "close, Yes"));
            FakeFlowOps fresh;
            fresh.fields[c.pszSetting] = c.pszText;
            opts.nIdleTimeout = 77;  // a change, so that closing asks
            fresh.answers = {IDYES};
            EXPECT_EQ(0, bApply ? ApplySettings(m, fresh) : AskApplyChanges(m, fresh));
            EXPECT_EQ(c.pszSetting, fresh.focused);
            ASSERT_EQ(bApply ? 1u : 2u, fresh.boxes.size());
            EXPECT_EQ(c.nStringId, fresh.boxes.back().nStringId);
            EXPECT_EQ(c.pszRange, fresh.boxes.back().strArg);
            EXPECT_EQ(0, fresh.nOptsStores);
            EXPECT_EQ(0, fresh.nConfigStores);
            EXPECT_EQ(0, fresh.nReloads);
        }
    }
    // The ends of each range are taken.
    FakeFlowOps ends;
    ends.fields = {{MyOpts::pszIdleTimeout, L"1"}, {MyOpts::pszMsgTimeout, L"9999"},
                   {MyOpts::pszPercentCPU, L"100"}, {MyOpts::pszShutdownTimeout, L"1"}};
    EXPECT_EQ(1, ApplySettings(m, ends));
    EXPECT_EQ(1, ends.nOptsStores);
    EXPECT_TRUE(ends.focused.empty());
}

// A store into a GPO is given the set as loaded, so that only what was changed is written;
// a store for this computer is given none.
TEST_F(SettingsFlowTest, GpoStoreIsGivenTheSetAsLoaded)
{
    for (int bGPO : {0, 1}) {
        FakeFlowOps fresh;
        wcscpy(config.szGPOPath, bGPO ? L"LDAP://cn=gpo" : L"");
        EXPECT_EQ(1, SaveSettings(m, fresh));
        EXPECT_EQ(bGPO ? &optsSaved : nullptr, fresh.pBaseSeen) << bGPO;
        EXPECT_EQ(nullptr, opts.pStoreBase);
    }
}
