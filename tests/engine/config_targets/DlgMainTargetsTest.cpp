// The main settings dialog's target menu, its switches between this computer and a GPO, and
// the "+" and "-" of both lists, run modally on a scratch root key and driven from a second
// thread, with the GPO, GPO browser and object picker stand-ins of the test prefix.
#include "engine/config/DlgMain.h"
#include "engine/res/ConfigRes.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/DataFolder.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "toolkit/CompanyMsg.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/EngineModule.h"
#include "tests/common/ScratchKey.h"
#include "tests/engine/config_common/DlgDriver.h"
#include "tests/standins/gpedit/GpeditStandIn.h"
#include "tests/standins/gpo/GpoStandIn.h"
#include "tests/standins/picker/PickerStandIn.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <objbase.h>
#include <gpedit.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const wchar_t kGuidA[] = L"{31B2F340-016D-11D2-945F-00C04FB984F9}";
const wchar_t kPathA[] = L"LDAP://CN={31B2F340-016D-11D2-945F-00C04FB984F9},CN=Policies,CN=System,DC=example,DC=com";
const wchar_t kNameA[] = L"Default Domain Policy";
const wchar_t kGuidB[] = L"{6AC1786C-016F-11D2-945F-00C04FB984F9}";
const wchar_t kPathB[] = L"LDAP://CN={6AC1786C-016F-11D2-945F-00C04FB984F9},CN=Policies,CN=System,DC=example,DC=com";
const wchar_t kPickerServer[] = L"Software\\Classes\\CLSID\\{17D6CCD8-3B7B-11D2-B9E0-00C04FD8DBF7}\\InprocServer32";
const wchar_t kAsk[] = L"Do you want to apply the changes?";
const wchar_t kCouldNotLoad[] = L"Could not load this GPO.";

void Post(HWND hDlg, int nId)
{
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, 0), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nId)));
}

// Waits until the dialog's thread has finished what was posted before: a sent message is
// taken only once the handler is back in the message loop.
void Settle(HWND hDlg)
{
    Sleep(100);
    DWORD_PTR dw = 0;
    SendMessageTimeoutW(hDlg, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &dw);
}

std::vector<std::wstring> ListItems(HWND hDlg, int nId)
{
    std::vector<std::wstring> items;
    const int n = static_cast<int>(SendDlgItemMessageW(hDlg, nId, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t sz[512] = L"";
        SendDlgItemMessageW(hDlg, nId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
        items.push_back(sz);
    }
    return items;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::wstring> ToVector(const StrList& list)
{
    std::vector<std::wstring> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list.GetAt(i));
    return v;
}

std::wstring ComputerLabel()
{
    wchar_t sz[MAX_COMPUTERNAME_LENGTH + 1] = L"";
    DWORD cch = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(sz, &cch);
    return std::wstring(L"<B>") + sz + L"</b> (This Computer)";
}

std::wstring GpoLabel()
{
    return std::wstring(L"<B>") + kNameA + L"</b> (GPO)";
}

// The registry of a stand-in's script, under the current user.
class StandInKey {
public:
    explicit StandInKey(const wchar_t* pszRoot, const wchar_t* pszSub = nullptr)
    {
        std::wstring path = pszRoot;
        if (pszSub)
            path += std::wstring(L"\\") + pszSub;
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    }
    ~StandInKey()
    {
        if (h)
            RegCloseKey(h);
    }
    void Dword(const wchar_t* pszName, DWORD dw)
    {
        RegSetValueExW(h, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof(dw));
    }
    void ItemText(const wchar_t* pszName, const std::wstring& s)
    {
        RegSetValueExW(h, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                       static_cast<DWORD>((s.size() + 1) * sizeof(wchar_t)));
    }
    void Delete(const wchar_t* pszName) { RegDeleteValueW(h, pszName); }
    HKEY Handle() const { return h; }
    DWORD ReadDword(const wchar_t* pszName, DWORD dwDefault = 0xDEADBEEF)
    {
        DWORD dw = 0, cb = sizeof(dw);
        return RegQueryValueExW(h, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(&dw), &cb) == ERROR_SUCCESS ? dw
                                                                                                                  : dwDefault;
    }
    ULONGLONG ReadQword(const wchar_t* pszName)
    {
        ULONGLONG n = 0;
        DWORD cb = sizeof(n);
        RegQueryValueExW(h, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(&n), &cb);
        return n;
    }
    std::wstring ReadText(const wchar_t* pszName)
    {
        wchar_t sz[1024] = L"";
        DWORD cb = sizeof(sz) - sizeof(wchar_t);
        if (RegQueryValueExW(h, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(sz), &cb) != ERROR_SUCCESS)
            return L"<none>";
        sz[cb / sizeof(wchar_t)] = 0;
        return sz;
    }

private:
    HKEY h = nullptr;
};

void ScriptBrowser(const wchar_t* pszPath, const wchar_t* pszName, HRESULT hr = S_OK)
{
    StandInKey k(KV_GPEDIT_STANDIN_ROOT);
    k.ItemText(L"Path", pszPath);
    k.ItemText(L"Name", pszName);
    k.Dword(L"Result", static_cast<DWORD>(hr));
}

DWORD BrowserCalls()
{
    return StandInKey(KV_GPEDIT_STANDIN_ROOT).ReadDword(L"Calls", 0);
}

void ScriptPicker(const std::vector<PickedItem>& items, int nFault = FaultNone, HRESULT hrInvoke = S_OK,
                  HRESULT hrInit = S_OK)
{
    std::wstring multi;
    for (const PickedItem& it : items)
        multi += it.strName + L'\0' + it.strClass + L'\0' + it.strPath + L'\0';
    multi += L'\0';
    HKEY h = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, KV_PICKER_STANDIN_ROOT, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegSetValueExW(h, L"Items", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                   static_cast<DWORD>(multi.size() * sizeof(wchar_t)));
    RegCloseKey(h);
    StandInKey k(KV_PICKER_STANDIN_ROOT);
    k.Dword(L"Fault", static_cast<DWORD>(nFault));
    k.Dword(L"Invoke", static_cast<DWORD>(hrInvoke));
    k.Dword(L"FailInit", static_cast<DWORD>(hrInit));
}

DWORD PickerInvokes()
{
    return StandInKey(KV_PICKER_STANDIN_ROOT).ReadDword(L"Invokes", 0);
}

// Presses "+" (or another picker command) and waits until the picker ran and the dialog
// is back in its loop; false when the picker was never shown.
bool PickWith(HWND hMain, int nId)
{
    const DWORD dwBefore = PickerInvokes();
    Post(hMain, nId);
    for (int i = 0; i < 200 && PickerInvokes() == dwBefore; ++i)
        Sleep(25);
    Settle(hMain);
    return PickerInvokes() != dwBefore;
}

// A window of the monitor's class on its own thread, counting the company messages it gets.
class FakeMonitor {
public:
    FakeMonitor()
    {
        hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        hThread = CreateThread(nullptr, 0, Proc, this, 0, nullptr);
        WaitForSingleObject(hReady, 10000);
    }
    ~FakeMonitor()
    {
        PostMessageW(hWnd, WM_CLOSE, 0, 0);
        WaitForSingleObject(hThread, 10000);
        CloseHandle(hThread);
        CloseHandle(hReady);
    }
    LONG Messages() const { return nMessages; }

private:
    static LRESULT CALLBACK WndProc(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        FakeMonitor* p = reinterpret_cast<FakeMonitor*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (p && uMsg == GetMyCompanyMsg())
            InterlockedIncrement(&p->nMessages);
        if (uMsg == WM_CLOSE) {
            DestroyWindow(h);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(h, uMsg, wParam, lParam);
    }
    static DWORD WINAPI Proc(void* pv)
    {
        FakeMonitor* p = static_cast<FakeMonitor*>(pv);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kMonitorWndClass;
        RegisterClassW(&wc);
        p->hWnd = CreateWindowW(kMonitorWndClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(p->hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
        SetEvent(p->hReady);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return 0;
    }
    HANDLE hReady = nullptr;
    HANDLE hThread = nullptr;
    HWND hWnd = nullptr;
    volatile LONG nMessages = 0;
};

class DlgMainTargetsTest : public testing::Test {
protected:
    ScratchKey scratch{L"ConfigTargets", true};
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    std::wstring strCacheFolder;

    void SetUp() override
    {
        ASSERT_TRUE(UseEngineLibrary() != nullptr);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        ProductInfo::EnterApp(&app);
        app.SetAppRootKey(scratch.Path());
        for (const wchar_t* psz : {KV_GPO_STANDIN_ROOT, KV_GPEDIT_STANDIN_ROOT, KV_PICKER_STANDIN_ROOT})
            RegDeleteTreeW(HKEY_CURRENT_USER, psz);
        AddGpo(kGuidA, kPathA, kNameA);
        wchar_t sz[MAX_PATH];
        if (GetDataFolder(sz))
            strCacheFolder = std::wstring(sz) + L"\\GPOcache";
        RemoveCache();
        HideSavedMessage();
    }
    // The saved message is not what these tests look at.
    static void HideSavedMessage()
    {
        MyConfig config;
        config.Load();
        config.Set(MyConfig::OPTF_HIDE_SAVED_MSG, 1);
        config.Store();
    }
    void TearDown() override
    {
        RemoveCache();
        for (const wchar_t* psz : {KV_GPO_STANDIN_ROOT, KV_GPEDIT_STANDIN_ROOT, KV_PICKER_STANDIN_ROOT})
            RegDeleteTreeW(HKEY_CURRENT_USER, psz);
        ProductInfo::LeaveApp(&app);
        CoUninitialize();
    }

    void RemoveCache()
    {
        if (strCacheFolder.empty())
            return;
        for (const wchar_t* pszGuid : {kGuidA, kGuidB})
            DeleteFileW((strCacheFolder + L"\\" + pszGuid).c_str());
    }

    static void AddGpo(const wchar_t* pszGuid, const wchar_t* pszPath, const wchar_t* pszName)
    {
        StandInKey k(KV_GPO_STANDIN_ROOT, pszGuid);
        k.ItemText(L"Path", pszPath);
        k.ItemText(L"DisplayName", pszName);
    }

    // Stores settings for this computer (empty path) or a GPO: defaults with the timeout.
    static void StoreSettings(const wchar_t* pszPath, int nTimeout, int nConfigured = 1)
    {
        MyOpts opts;
        opts.Reset();
        wcscpy(opts.szGPOPath, pszPath);
        opts.nIdleTimeout = nTimeout;
        opts.nConfigured = nConfigured;
        opts.bEnable = pszPath[0] ? nConfigured == 1 : 0;
        ASSERT_EQ(1, opts.Store());
    }

    static void LoadSettings(const wchar_t* pszPath, MyOpts& opts)
    {
        wcscpy(opts.szGPOPath, pszPath);
        opts.Load();
    }
    static int StoredTimeout(const wchar_t* pszPath)
    {
        MyOpts opts;
        LoadSettings(pszPath, opts);
        return opts.nIdleTimeout;
    }

    static void RememberTarget(const wchar_t* pszPath)
    {
        MyConfig config;
        config.Load();
        wcscpy(config.szGPOPath, pszPath);
        config.Store();
    }

    static std::wstring RememberedTarget()
    {
        MyConfig config;
        config.Load();
        return config.szGPOPath;
    }

    INT_PTR RunWith(std::function<void(HWND)> script, bool* pbRan) { return RunDlgMainWith(std::move(script), pbRan); }

    // Closes through the close command, answering No when asked about changes.
    static void CloseDropping(HWND hMain)
    {
        PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
        for (int i = 0; i < 40 && IsWindow(hMain); ++i) {
            if (HWND hBox = WaitForWindow(L"#32770", 0, hMain, 1)) {
                const std::wstring text = BoxWatcher::Read(hBox).strText;
                if (text != kAsk)
                    ADD_FAILURE() << "unexpected box: " << std::string(text.begin(), text.end());
                SendDlgItemMessageW(hBox, GetDlgItem(hBox, IDNO) ? IDNO : IDOK, BM_CLICK, 0, 0);
                WaitGone(hBox);
                if (text == kAsk)
                    break;
            }
            Sleep(50);
        }
        EXPECT_TRUE(WaitGone(hMain));
    }
};

TEST_F(DlgMainTargetsTest, SwitchingWithUnsavedChangesAsksAndEachAnswerHasItsOutcome)
{
    struct Case {
        const char* pszWhat;
        int nToGpo;   // answer when leaving this computer
        int nBack;    // answer when leaving the GPO (0: not switched back)
        int nComputer;
        int nGpo;
    } cases[] = {
        {"cancel stays", IDCANCEL, 0, 21, 77},
        {"no drops, then yes saves into the GPO", IDNO, IDYES, 21, 55},
        {"yes saves this computer, then no drops", IDYES, IDNO, 33, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        scratch.Remove();
        HideSavedMessage();
        RegDeleteTreeW(HKEY_CURRENT_USER, KV_GPEDIT_STANDIN_ROOT);
        StoreSettings(L"", 21);
        StoreSettings(kPathA, 77);
        RememberTarget(L"");
        ScriptBrowser(kPathA, kNameA);
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                EXPECT_EQ(ComputerLabel(), ItemText(hMain, IDC_CFG_TARGET));
                SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"33");
                Post(hMain, IDM_CFG_GPO);
                EXPECT_EQ(kAsk, AnswerBox(hMain, c.nToGpo));
                Settle(hMain);
                EXPECT_EQ(1u, BrowserCalls());
                if (c.nToGpo == IDCANCEL) {
                    EXPECT_EQ(ComputerLabel(), ItemText(hMain, IDC_CFG_TARGET));
                    EXPECT_EQ(L"33", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
                    EXPECT_TRUE(IsWindowVisible(GetDlgItem(hMain, IDC_CFG_ENABLE)));
                    CloseDropping(hMain);
                    return;
                }
                EXPECT_EQ(GpoLabel(), ItemText(hMain, IDC_CFG_TARGET));
                EXPECT_EQ(L"77", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(hMain, IDC_CFG_CONFIGURED)));
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(hMain, IDC_CFG_ENABLE)));
                EXPECT_EQ(1, SendDlgItemMessageW(hMain, IDC_CFG_CONFIGURED, CB_GETCURSEL, 0, 0));
                EXPECT_EQ(L"Managing the GPO:", ItemText(hMain, IDC_CFG_STATUS_LINE1));
                EXPECT_EQ(kPathA, ItemText(hMain, IDC_CFG_STATUS_LINE2));

                SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"55");
                Post(hMain, IDM_CFG_THIS_COMPUTER);
                EXPECT_EQ(kAsk, AnswerBox(hMain, c.nBack));
                Settle(hMain);
                EXPECT_EQ(ComputerLabel(), ItemText(hMain, IDC_CFG_TARGET));
                EXPECT_EQ(std::to_wstring(c.nComputer), ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(hMain, IDC_CFG_ENABLE)));
                EXPECT_NE(L"Managing the GPO:", ItemText(hMain, IDC_CFG_STATUS_LINE1));
                CloseDropping(hMain);
            },
            &bRan);
        EXPECT_TRUE(bRan);
        EXPECT_EQ(c.nComputer, StoredTimeout(L""));
        EXPECT_EQ(c.nGpo, StoredTimeout(kPathA));
        EXPECT_EQ(L"", RememberedTarget());
    }
}

TEST_F(DlgMainTargetsTest, TheRememberedGpoReopensAndChoosingItAgainDoesNothing)
{
    StoreSettings(L"", 21);
    StoreSettings(kPathA, 77);
    RememberTarget(kPathA);
    std::wstring upper(kPathA);
    for (wchar_t& ch : upper)
        ch = towupper(ch);
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            EXPECT_EQ(GpoLabel(), ItemText(hMain, IDC_CFG_TARGET));
            EXPECT_EQ(L"77", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
            EXPECT_EQ(L"Managing the GPO:", ItemText(hMain, IDC_CFG_STATUS_LINE1));
            EXPECT_EQ(kPathA, ItemText(hMain, IDC_CFG_STATUS_LINE2));
            SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"44");
            // The same GPO in other letters, a failed browse and a cancelled one: no question.
            struct Browse {
                const wchar_t* pszPath;
                HRESULT hr;
            } browses[] = {{upper.c_str(), S_OK}, {kPathB, E_FAIL}, {kPathB, HRESULT_FROM_WIN32(ERROR_CANCELLED)}};
            DWORD dwCalls = 0;
            for (const Browse& b : browses) {
                ScriptBrowser(b.pszPath, L"Other", b.hr);
                Post(hMain, IDM_CFG_GPO);
                Settle(hMain);
                EXPECT_EQ(++dwCalls, BrowserCalls());
                EXPECT_EQ(nullptr, WaitForWindow(L"#32770", 0, hMain, 10));
                EXPECT_EQ(GpoLabel(), ItemText(hMain, IDC_CFG_TARGET));
                EXPECT_EQ(L"44", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
            }
            // How the browser was called.
            StandInKey k(KV_GPEDIT_STANDIN_ROOT);
            EXPECT_EQ(L"size=" + std::to_wstring(sizeof(GPOBROWSEINFO)) +
                          L" flags=0x1A title=(null) ou=(null) pathsize=260 namesize=260 type=2 hint=0",
                      k.ReadText(L"LastCall"));
            EXPECT_EQ(reinterpret_cast<ULONG_PTR>(hMain), k.ReadQword(L"Owner"));
            CloseDropping(hMain);
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(kPathA, RememberedTarget());

    // A remembered GPO that has gone away: this computer, and "This computer" there asks nothing.
    RememberTarget(L"LDAP://CN={00000000-0000-0000-0000-000000000000},CN=Policies,DC=example,DC=com");
    RunWith(
        [&](HWND hMain) {
            EXPECT_EQ(ComputerLabel(), ItemText(hMain, IDC_CFG_TARGET));
            EXPECT_EQ(L"21", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(hMain, IDC_CFG_ENABLE)));
            EXPECT_NE(L"Managing the GPO:", ItemText(hMain, IDC_CFG_STATUS_LINE1));
            SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"22");
            Post(hMain, IDM_CFG_THIS_COMPUTER);
            Settle(hMain);
            EXPECT_EQ(nullptr, WaitForWindow(L"#32770", 0, hMain, 10));
            EXPECT_EQ(L"22", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
            CloseDropping(hMain);
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(L"", RememberedTarget());
}

TEST_F(DlgMainTargetsTest, AGpoThatCannotBeOpenedShowsThisComputersSettings)
{
    struct Case {
        const char* pszWhat;
        const wchar_t* pszValue;
        DWORD dwValue;
        bool bSystemText;
    } cases[] = {
        {"open refused", L"FailOpen", 0x80070005u, true},
        {"not a directory-service GPO", L"Type", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(KV_GPO_STANDIN_ROOT) + L"\\" + kGuidB).c_str());
        AddGpo(kGuidB, kPathB, L"Broken Policy");
        StandInKey(KV_GPO_STANDIN_ROOT, kGuidB).Dword(c.pszValue, c.dwValue);
        StoreSettings(L"", 21);
        StoreSettings(kPathA, 77);
        RememberTarget(kPathA);
        ScriptBrowser(kPathB, L"Broken Policy");
        std::wstring error;
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                EXPECT_EQ(L"77", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
                Post(hMain, IDM_CFG_GPO);
                error = AnswerBox(hMain, IDOK);
                Settle(hMain);
                // The values shown are this computer's, not the GPO left behind.
                EXPECT_EQ(ComputerLabel(), ItemText(hMain, IDC_CFG_TARGET));
                EXPECT_EQ(L"21", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(hMain, IDC_CFG_ENABLE)));
                EXPECT_NE(L"Managing the GPO:", ItemText(hMain, IDC_CFG_STATUS_LINE1));
                CloseDropping(hMain);
            },
            &bRan);
        EXPECT_TRUE(bRan);
        if (c.bSystemText) {
            EXPECT_EQ(0u, error.find(std::wstring(kCouldNotLoad) + L"\n\n")) << error;
            EXPECT_GT(error.size(), wcslen(kCouldNotLoad) + 2) << error;
        } else {
            EXPECT_EQ(kCouldNotLoad, error);
        }
        EXPECT_EQ(L"", RememberedTarget());
    }
}

TEST_F(DlgMainTargetsTest, ApplyThroughTheGpoSavesItAndTellsNoOne)
{
    StoreSettings(kPathA, 77);
    RememberTarget(kPathA);
    FakeMonitor monitor;
    struct Case {
        const char* pszWhat;
        int nState;
        int nTimeout;
        int nReopened;  // state shown at the next start
        const wchar_t* pszEnable;  // value name holding Enable in the GPO
    } cases[] = {
        {"Enabled", 1, 31, 1, L"Enable"},
        {"Disabled", 2, 32, 2, L"Enable"},
        {"Not Configured", 0, 30, 0, L"**del.Enable"},
    };
    DWORD dwSaves = StandInKey(KV_GPO_STANDIN_ROOT, kGuidA).ReadDword(L"SaveCount", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                SendDlgItemMessageW(hMain, IDC_CFG_CONFIGURED, CB_SETCURSEL, static_cast<WPARAM>(c.nState), 0);
                SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, std::to_wstring(c.nTimeout).c_str());
                Post(hMain, IDC_CFG_APPLY);
                Settle(hMain);
                EXPECT_EQ(nullptr, WaitForWindow(L"#32770", 0, hMain, 10));
                EXPECT_EQ(L"Managing the GPO:", ItemText(hMain, IDC_CFG_STATUS_LINE1));
                CloseDropping(hMain);
            },
            &bRan);
        EXPECT_TRUE(bRan);
        StandInKey gpo(KV_GPO_STANDIN_ROOT, kGuidA);
        EXPECT_EQ(++dwSaves, gpo.ReadDword(L"SaveCount", 0));
        EXPECT_EQ(0u, gpo.ReadText(L"LastSave").find(L"machine=1 add=1 ")) << gpo.ReadText(L"LastSave");
        StandInKey policy(KV_GPO_STANDIN_ROOT,
                          (std::wstring(kGuidA) + L"\\Machine\\SOFTWARE\\Policies\\Tessaro\\Kelvane").c_str());
        EXPECT_EQ(c.nState == 1 ? 1u : 0u, policy.ReadDword(c.pszEnable));
        EXPECT_EQ(0, monitor.Messages());

        // The next start shows what was stored.
        RunWith(
            [&](HWND hMain) {
                EXPECT_EQ(GpoLabel(), ItemText(hMain, IDC_CFG_TARGET));
                EXPECT_EQ(c.nReopened, SendDlgItemMessageW(hMain, IDC_CFG_CONFIGURED, CB_GETCURSEL, 0, 0));
                EXPECT_EQ(std::to_wstring(c.nTimeout), ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
                CloseDropping(hMain);
            },
            &bRan);
        EXPECT_TRUE(bRan);
    }
    EXPECT_EQ(0, monitor.Messages());
}

TEST_F(DlgMainTargetsTest, PickingAddsUsersAndGroupsToBothListsOnceAndRefusesWhatCannotBeStored)
{
    {
        MyOpts opts;
        opts.Reset();
        opts.listInclude.RemoveAll();
        opts.listExclude.RemoveAll();
        opts.listInclude.Add(L"Users");
        opts.listExclude.Add(L"Administrators");
        ASSERT_EQ(1, opts.Store());
    }
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1] = L"";
    DWORD cch = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(szComputer, &cch);
    const std::wstring localPath = std::wstring(L"WinNT://WORKGROUP/") + szComputer + L"/alice";
    const std::wstring longName(250, L'l');
    struct Step {
        const char* pszWhat;
        int nCommand;
        std::vector<PickedItem> items;
        int nFault;
        HRESULT hrInvoke;
        HRESULT hrInit;
        bool bInvoked;
        bool bTooLong;
        std::vector<std::wstring> include;
        std::vector<std::wstring> exclude;
    };
    const std::vector<std::wstring> inc3 = {L"alice", L"Domain Admins", L"EXAMPLE\\bob", L"Users"};
    const std::vector<std::wstring> exc2 = {L"Administrators", L"EXAMPLE\\carol"};
    const std::vector<PickedItem> dave = {{L"dave", L"user", L"WinNT://EXAMPLE/dave"}};
    const Step steps[] = {
        {"local user, domain user, group",
         IDC_CFG_INCLUDE_ADD,
         {{L"alice", L"user", localPath}, {L"bob", L"user", L"WinNT://EXAMPLE/bob"},
          {L"Domain Admins", L"group", L"WinNT://EXAMPLE/Domain Admins"}},
         FaultNone, S_OK, S_OK, true, false, inc3, {L"Administrators"}},
        {"the same in other letters",
         IDC_CFG_INCLUDE_ADD,
         {{L"BOB", L"User", L"WinNT://example/BOB"}, {L"users", L"Group", L"WinNT://BUILTIN/users"}},
         FaultNone, S_OK, S_OK, true, false, inc3, {L"Administrators"}},
        {"a name too long beside one that fits",
         IDC_CFG_EXCLUDE_ADD,
         {{longName, L"user", L"WinNT://EXAMPLE/" + longName}, {L"carol", L"user", L"WinNT://EXAMPLE/carol"}},
         FaultNone, S_OK, S_OK, true, true, inc3, exc2},
        {"count too large", IDC_CFG_EXCLUDE_ADD, dave, FaultCountTooLarge, S_OK, S_OK, true, false, inc3, exc2},
        {"path outside", IDC_CFG_EXCLUDE_ADD, dave, FaultPathOutside, S_OK, S_OK, true, false, inc3, exc2},
        {"unterminated", IDC_CFG_INCLUDE_ADD, dave, FaultUnterminated, S_OK, S_OK, true, false, inc3, exc2},
        {"short header", IDC_CFG_INCLUDE_ADD, dave, FaultShortHeader, S_OK, S_OK, true, false, inc3, exc2},
        {"truncated array", IDC_CFG_INCLUDE_ADD, dave, FaultTruncated, S_OK, S_OK, true, false, inc3, exc2},
        {"no data", IDC_CFG_INCLUDE_ADD, dave, FaultNoData, S_OK, S_OK, true, false, inc3, exc2},
        {"cancelled", IDC_CFG_INCLUDE_ADD, dave, FaultNone, S_FALSE, S_OK, true, false, inc3, exc2},
        {"initialisation fails", IDC_CFG_EXCLUDE_ADD, dave, FaultNone, S_OK, E_FAIL, false, false, inc3, exc2},
    };
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            for (const Step& s : steps) {
                SCOPED_TRACE(s.pszWhat);
                ScriptPicker(s.items, s.nFault, s.hrInvoke, s.hrInit);
                if (s.bTooLong) {
                    Post(hMain, s.nCommand);
                    EXPECT_EQ(L"The name \"EXAMPLE\\" + std::wstring(247, L'l') +
                                  L"\" is too long and was not added.\n\nA name in this list can have at most 255 "
                                  L"characters.",
                              AnswerBox(hMain, IDOK));
                    Settle(hMain);
                } else if (s.bInvoked) {
                    EXPECT_TRUE(PickWith(hMain, s.nCommand));
                } else {
                    const DWORD dwBefore = PickerInvokes();
                    Post(hMain, s.nCommand);
                    Settle(hMain);
                    EXPECT_EQ(dwBefore, PickerInvokes());
                }
                EXPECT_TRUE(IsWindow(hMain));
                EXPECT_EQ(nullptr, WaitForWindow(L"#32770", 0, hMain, 4));
                EXPECT_EQ(Sorted(s.include), Sorted(ListItems(hMain, IDC_CFG_INCLUDE)));
                EXPECT_EQ(Sorted(s.exclude), Sorted(ListItems(hMain, IDC_CFG_EXCLUDE)));
            }
            // What the picker was given on this computer, which is not in a domain here.
            StandInKey k(KV_PICKER_STANDIN_ROOT);
            EXPECT_EQ(L"scopes=1 options=0x3 target=(null) attrs=0", k.ReadText(L"Init"));
            EXPECT_EQ(L"size=" + std::to_wstring(sizeof(DSOP_SCOPE_INIT_INFO)) +
                          L" type=0x37F flags=0xE2 both=0x2AE mixed=0x2AE native=0x2AE down=0x80020007 dc=(null) "
                          L"path=(null)",
                      k.ReadText(L"Scope0"));
            EXPECT_EQ(L"<none>", k.ReadText(L"Scope1"));
            EXPECT_EQ(reinterpret_cast<ULONG_PTR>(hMain), k.ReadQword(L"Owner"));
            Post(hMain, IDOK);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    MyOpts stored;
    LoadSettings(L"", stored);
    EXPECT_EQ(Sorted(inc3), Sorted(ToVector(stored.listInclude)));
    EXPECT_EQ(Sorted(exc2), Sorted(ToVector(stored.listExclude)));
}

TEST_F(DlgMainTargetsTest, WithoutThePickerOrADomainNothingIsAdded)
{
    // The picker's class not registered.
    HKEY hServer = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPickerServer, 0, KEY_ALL_ACCESS, &hServer));
    wchar_t szServer[MAX_PATH] = L"";
    DWORD cb = sizeof(szServer) - sizeof(wchar_t);
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(hServer, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(szServer), &cb));
    RegDeleteValueW(hServer, nullptr);
    ScriptPicker({{L"dave", L"user", L"WinNT://EXAMPLE/dave"}});
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            const std::vector<std::wstring> before = ListItems(hMain, IDC_CFG_INCLUDE);
            Post(hMain, IDC_CFG_INCLUDE_ADD);
            Settle(hMain);
            EXPECT_TRUE(IsWindow(hMain));
            EXPECT_EQ(nullptr, WaitForWindow(L"#32770", 0, hMain, 10));
            EXPECT_EQ(before, ListItems(hMain, IDC_CFG_INCLUDE));
            CloseDropping(hMain);
        },
        &bRan);
    RegSetValueExW(hServer, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(szServer),
                   static_cast<DWORD>((wcslen(szServer) + 1) * sizeof(wchar_t)));
    RegCloseKey(hServer);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(0u, PickerInvokes());

    // A computer joined to a domain gets the second scope, starting there; one whose join
    // status is unknown gets no picker at all.
    IDataObject* pSelection = nullptr;
    ASSERT_EQ(1, PickUsersGroups(nullptr, PickKindAll, &pSelection, PickJoinDomain));
    ASSERT_TRUE(pSelection != nullptr);
    struct Seen {
        std::vector<std::wstring> paths;
    } seen;
    EXPECT_EQ(1, ProcessSelectedObjects(
                     pSelection,
                     [](void* p, DS_SELECTION* pItem, int) {
                         if (pItem)
                             static_cast<Seen*>(p)->paths.push_back(pItem->pwzADsPath);
                         return 1;
                     },
                     &seen));
    pSelection->Release();
    EXPECT_EQ((std::vector<std::wstring>{L"WinNT://EXAMPLE/dave"}), seen.paths);
    StandInKey k(KV_PICKER_STANDIN_ROOT);
    EXPECT_EQ(L"scopes=2 options=0x1 target=(null) attrs=0", k.ReadText(L"Init"));
    EXPECT_EQ(L"size=" + std::to_wstring(sizeof(DSOP_SCOPE_INIT_INFO)) +
                  L" type=0x2 flags=0x1 both=0x2AE mixed=0x2AE native=0x2AE down=0x80020007 dc=(null) path=(null)",
              k.ReadText(L"Scope1"));
}

TEST_F(DlgMainTargetsTest, RemovingSelectsTheNextItemOrLeavesNoSelection)
{
    {
        MyOpts opts;
        opts.Reset();
        opts.listInclude.RemoveAll();
        opts.listExclude.RemoveAll();
        for (const wchar_t* psz : {L"alpha", L"beta", L"gamma"})
            opts.listInclude.Add(psz);
        opts.listExclude.Add(L"only");
        ASSERT_EQ(1, opts.Store());
    }
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            // Nothing selected: nothing removed.
            SendDlgItemMessageW(hMain, IDC_CFG_INCLUDE, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            Post(hMain, IDC_CFG_INCLUDE_REMOVE);
            Settle(hMain);
            EXPECT_EQ(3u, ListItems(hMain, IDC_CFG_INCLUDE).size());
            // The last of three: the new last is selected.
            SendDlgItemMessageW(hMain, IDC_CFG_INCLUDE, LB_SETCURSEL, 2, 0);
            Post(hMain, IDC_CFG_INCLUDE_REMOVE);
            Settle(hMain);
            EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta"}), ListItems(hMain, IDC_CFG_INCLUDE));
            EXPECT_EQ(1, SendDlgItemMessageW(hMain, IDC_CFG_INCLUDE, LB_GETCURSEL, 0, 0));
            // The first of two: the one now in its place.
            SendDlgItemMessageW(hMain, IDC_CFG_INCLUDE, LB_SETCURSEL, 0, 0);
            Post(hMain, IDC_CFG_INCLUDE_REMOVE);
            Settle(hMain);
            EXPECT_EQ((std::vector<std::wstring>{L"beta"}), ListItems(hMain, IDC_CFG_INCLUDE));
            EXPECT_EQ(0, SendDlgItemMessageW(hMain, IDC_CFG_INCLUDE, LB_GETCURSEL, 0, 0));
            // The only item: an empty list without a selection.
            SendDlgItemMessageW(hMain, IDC_CFG_EXCLUDE, LB_SETCURSEL, 0, 0);
            Post(hMain, IDC_CFG_EXCLUDE_REMOVE);
            Settle(hMain);
            EXPECT_TRUE(ListItems(hMain, IDC_CFG_EXCLUDE).empty());
            EXPECT_EQ(LB_ERR, SendDlgItemMessageW(hMain, IDC_CFG_EXCLUDE, LB_GETCURSEL, 0, 0));
            Post(hMain, IDC_CFG_EXCLUDE_REMOVE);
            Settle(hMain);
            EXPECT_TRUE(IsWindow(hMain));
            Post(hMain, IDOK);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    MyOpts stored;
    LoadSettings(L"", stored);
    EXPECT_EQ((std::vector<std::wstring>{L"beta"}), ToVector(stored.listInclude));
    EXPECT_TRUE(ToVector(stored.listExclude).empty());
}

TEST_F(DlgMainTargetsTest, TheManageMenuOpensBelowTheButtonAndPostsItsCommand)
{
    StoreSettings(kPathA, 77);
    ScriptBrowser(kPathA, kNameA);
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            RECT rcButton = {};
            GetWindowRect(GetDlgItem(hMain, IDC_CFG_MANAGE), &rcButton);
            // Opened and closed with Esc: nothing happens.
            Post(hMain, IDC_CFG_MANAGE);
            HWND hMenu = WaitForWindow(L"#32768", 0, nullptr);
            ASSERT_TRUE(hMenu != nullptr);
            RECT rcMenu = {};
            GetWindowRect(hMenu, &rcMenu);
            EXPECT_EQ(rcButton.left, rcMenu.left);
            EXPECT_EQ(rcButton.bottom + 1, rcMenu.top);
            PostMessageW(hMenu, WM_KEYDOWN, VK_ESCAPE, 0);
            EXPECT_TRUE(WaitGone(hMenu) || !IsWindowVisible(hMenu));
            Settle(hMain);
            EXPECT_EQ(0u, BrowserCalls());
            // The second item, "GPO...": the browser runs and the GPO becomes the target.
            Post(hMain, IDC_CFG_MANAGE);
            hMenu = WaitForWindow(L"#32768", 0, nullptr);
            ASSERT_TRUE(hMenu != nullptr);
            for (WPARAM vk : {WPARAM(VK_DOWN), WPARAM(VK_DOWN), WPARAM(VK_RETURN)})
                PostMessageW(hMenu, WM_KEYDOWN, vk, 0);
            for (int i = 0; i < 100 && BrowserCalls() == 0; ++i)
                Sleep(50);
            Settle(hMain);
            EXPECT_EQ(1u, BrowserCalls());
            EXPECT_EQ(GpoLabel(), ItemText(hMain, IDC_CFG_TARGET));
            CloseDropping(hMain);
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(kPathA, RememberedTarget());
}

// The option set's key of GPO A's machine section as stored: "subkey\value" to type and
// bytes, for comparisons byte for byte.
typedef std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> KeyDump;

void DumpInto(HKEY h, const std::wstring& prefix, KeyDump& dump)
{
    for (DWORD i = 0;; ++i) {
        wchar_t szName[512];
        DWORD cch = 512, dwType = 0, cb = 0;
        if (RegEnumValueW(h, i, szName, &cch, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(cb);
        cch = 512;
        RegEnumValueW(h, i, szName, &cch, nullptr, &dwType, data.data(), &cb);
        dump[prefix + szName] = {dwType, data};
    }
    for (DWORD i = 0;; ++i) {
        wchar_t szName[512];
        DWORD cch = 512;
        if (RegEnumKeyExW(h, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        dump[prefix + szName + L"\\"] = {REG_NONE, {}};
        HKEY hSub = nullptr;
        if (RegOpenKeyExW(h, szName, 0, KEY_READ, &hSub) == ERROR_SUCCESS) {
            DumpInto(hSub, prefix + szName + L"\\", dump);
            RegCloseKey(hSub);
        }
    }
}

KeyDump DumpPolicyOfGpoA()
{
    KeyDump dump;
    StandInKey policy(KV_GPO_STANDIN_ROOT, (std::wstring(kGuidA) + L"\\Machine\\SOFTWARE\\Policies\\Tessaro\\Kelvane").c_str());
    DumpInto(policy.Handle(), L"", dump);
    return dump;
}

KeyDump Without(KeyDump dump, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* psz : names)
        dump.erase(psz);
    return dump;
}

}  // namespace

// A GPO as the Group Policy editor leaves it, each value its own policy: the utility shows
// the values the GPO holds in every state, OK writes back only what was changed in the
// dialog, and OK with nothing changed stores nothing.
TEST_F(DlgMainTargetsTest, OkOnAGpoWritesBackOnlyWhatWasChanged)
{
    RememberTarget(kPathA);
    struct Row {
        const char* pszWhat;
        int nEnable;        // -1: no "Enable" at all
        bool bApplyTo;      // "ApplyTo" holds the group G
        int nState;         // state shown at the start
        int nNewState;      // -1: left as shown
        int nNewTimeout;    // 0: left as shown
    } rows[] = {
        {"Timeout and ApplyTo, no Enable: open, OK", -1, true, 0, -1, 0},
        {"Enable 1 and Timeout only: open, OK", 1, false, 1, -1, 0},
        {"Enable 0 and Timeout: open, OK", 0, false, 2, -1, 0},
        {"Enable 1 and Timeout: Timeout 40, OK", 1, false, 1, -1, 40},
        {"Not Configured switched to Enabled", -1, true, 0, 1, 0},
        {"Enabled switched to Disabled", 1, true, 1, 2, 0},
        {"Disabled switched to Not Configured", 0, true, 2, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        {
            RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(KV_GPO_STANDIN_ROOT) + L"\\" + kGuidA + L"\\Machine").c_str());
            RemoveCache();
            const std::wstring policyPath = std::wstring(kGuidA) + L"\\Machine\\SOFTWARE\\Policies\\Tessaro\\Kelvane";
            StandInKey policy(KV_GPO_STANDIN_ROOT, policyPath.c_str());
            policy.Dword(L"Timeout", 30);
            if (r.nEnable >= 0)
                policy.Dword(L"Enable", static_cast<DWORD>(r.nEnable));
            if (r.bApplyTo) {
                StandInKey list(KV_GPO_STANDIN_ROOT, (policyPath + L"\\ApplyTo").c_str());
                list.ItemText(L"**delvals.", L" ");
                list.ItemText(L"1", L"G");
            }
        }
        const KeyDump before = DumpPolicyOfGpoA();
        const DWORD dwSavesBefore = StandInKey(KV_GPO_STANDIN_ROOT, kGuidA).ReadDword(L"SaveCount", 0);
        std::wstring strTimeoutShown;
        std::vector<std::wstring> applyToShown;
        LRESULT nStateShown = -1;
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                strTimeoutShown = ItemText(hMain, IDC_CFG_IDLE_TIMEOUT);
                applyToShown = ListItems(hMain, IDC_CFG_INCLUDE);
                nStateShown = SendDlgItemMessageW(hMain, IDC_CFG_CONFIGURED, CB_GETCURSEL, 0, 0);
                if (r.nNewState >= 0)
                    SendDlgItemMessageW(hMain, IDC_CFG_CONFIGURED, CB_SETCURSEL, static_cast<WPARAM>(r.nNewState), 0);
                if (r.nNewTimeout)
                    SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, std::to_wstring(r.nNewTimeout).c_str());
                Post(hMain, IDOK);
                EXPECT_TRUE(WaitGone(hMain));
            },
            &bRan);
        EXPECT_TRUE(bRan);
        EXPECT_EQ(L"30", strTimeoutShown) << "the GPO's own value, in every state";
        EXPECT_EQ(r.nState, nStateShown);
        if (r.bApplyTo) {
            EXPECT_EQ(std::vector<std::wstring>{L"G"}, applyToShown);
        }

        const KeyDump after = DumpPolicyOfGpoA();
        const DWORD dwSaves = StandInKey(KV_GPO_STANDIN_ROOT, kGuidA).ReadDword(L"SaveCount", 0);
        if (r.nNewState < 0 && !r.nNewTimeout) {
            EXPECT_TRUE(before == after) << "unchanged, byte for byte";
            EXPECT_EQ(dwSavesBefore, dwSaves) << "nothing stored";
            continue;
        }
        EXPECT_EQ(dwSavesBefore + 1, dwSaves);
        if (r.nNewTimeout) {
            EXPECT_TRUE(Without(before, {L"Timeout"}) == Without(after, {L"Timeout"})) << "only Timeout changed";
            StandInKey policy(KV_GPO_STANDIN_ROOT,
                              (std::wstring(kGuidA) + L"\\Machine\\SOFTWARE\\Policies\\Tessaro\\Kelvane").c_str());
            EXPECT_EQ(static_cast<DWORD>(r.nNewTimeout), policy.ReadDword(L"Timeout"));
            continue;
        }
        EXPECT_TRUE(Without(before, {L"Enable", L"**del.Enable"}) == Without(after, {L"Enable", L"**del.Enable"}))
            << "the other values untouched";
        const auto enable = after.find(L"Enable");
        const auto marker = after.find(L"**del.Enable");
        if (r.nNewState == 0) {
            EXPECT_TRUE(enable == after.end()) << "Not Configured has no real Enable";
            EXPECT_TRUE(marker != after.end());
        } else {
            ASSERT_TRUE(enable != after.end());
            EXPECT_TRUE(marker == after.end());
            DWORD dw = 0xDEADBEEF;
            if (enable->second.second.size() == sizeof(dw))
                memcpy(&dw, enable->second.second.data(), sizeof(dw));
            EXPECT_EQ(r.nNewState == 1 ? 1u : 0u, dw);
        }
        // The next start shows the state written.
        RunWith(
            [&](HWND hMain) {
                nStateShown = SendDlgItemMessageW(hMain, IDC_CFG_CONFIGURED, CB_GETCURSEL, 0, 0);
                CloseDropping(hMain);
            },
            &bRan);
        EXPECT_EQ(r.nNewState, nStateShown);
    }
}

