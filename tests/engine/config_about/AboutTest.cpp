// The About box: its facts read from the version blocks of the deliverables (also hostile
// blocks), the web address check, and the box itself opened from the main dialog by its
// button and by the system menu, with a click on its link.
#include "engine/config/AboutInfo.h"
#include "engine/config/DlgAbout.h"
#include "KvVersion.h"
#include "engine/res/ConfigRes.h"
#include "toolkit/CSDlgMain.h"
#include "toolkit/CSStaticHTML.h"
#include "tests/common/EngineModule.h"
#include "tests/engine/config_about/MainDriver.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> VersionBlockOf(HMODULE hModule)
{
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    if (!hRes)
        return {};
    const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(hModule, hRes)));
    return std::vector<BYTE>(p, p + SizeofResource(hModule, hRes));
}

std::wstring BinFile(const wchar_t* pszName)
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    wcscpy(wcsrchr(sz, L'\\') + 1, pszName);
    return sz;
}

TEST(AboutFacts, EngineVersionBlockMatchesTheLaunchers)
{
    VersionFacts engine;
    ASSERT_EQ(1, ReadModuleVersion(UseEngineLibrary(), &engine));
    EXPECT_STREQ(L"Kelvane", engine.szProductName);
    EXPECT_STREQ(L"" KV_VERSION_RC_STR, engine.szProductVersion);
    EXPECT_STREQ(L"Copyright (C) Tessaro", engine.szCopyright);
    EXPECT_EQ(1, engine.bHasFixed);
    EXPECT_EQ(1, engine.wProduct[0]);
    // The About box reads the engine library; the launchers carry the same identity.
    const std::wstring launchers[] = {BinFile(sizeof(void*) == 8 ? L"KV64.EXE" : L"KV32.EXE"),
                                      BinFile(sizeof(void*) == 8 ? L"Kelvane64.EXE" : L"Kelvane32.EXE")};
    for (const std::wstring& strFile : launchers) {
        HMODULE hExe = LoadLibraryExW(strFile.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(hExe) << strFile;
        VersionFacts exe;
        EXPECT_EQ(1, ReadModuleVersion(hExe, &exe)) << strFile;
        EXPECT_STREQ(engine.szProductName, exe.szProductName) << strFile;
        EXPECT_STREQ(engine.szProductVersion, exe.szProductVersion) << strFile;
        EXPECT_STREQ(engine.szCopyright, exe.szCopyright) << strFile;
        EXPECT_EQ(0, memcmp(engine.wProduct, exe.wProduct, sizeof(engine.wProduct))) << strFile;
        FreeLibrary(hExe);
    }
}

// The block placed so that its last byte is the last readable byte before a guard page:
// a read past the block faults.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<BYTE>& bytes)
    {
        pBase = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD dwOld = 0;
        VirtualProtect(pBase + kPage, kPage, PAGE_NOACCESS, &dwOld);
        p = pBase + kPage - bytes.size();
        memcpy(p, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { VirtualFree(pBase, 0, MEM_RELEASE); }
    BYTE* p = nullptr;

private:
    static const size_t kPage = 4096;
    BYTE* pBase = nullptr;
};

TEST(AboutFacts, HostileVersionBlocksAreReadWithinTheirBounds)
{
    const std::vector<BYTE> real = VersionBlockOf(UseEngineLibrary());
    ASSERT_GT(real.size(), 200u);
    ASSERT_LT(real.size(), 4096u);
    // Every cut of the real block: never a read past its end.
    for (size_t n = 0; n <= real.size(); ++n) {
        std::vector<BYTE> cut(real.begin(), real.begin() + n);
        GuardedBytes g(cut);
        VersionFacts facts;
        ParseVersionBlock(g.p, n, &facts);
        EXPECT_LT(wcslen(facts.szCopyright), sizeof(facts.szCopyright) / sizeof(wchar_t));
    }
    // Lengths that claim more than there is, a key without terminator, a long copyright.
    auto patched = [&](size_t nAt, WORD w) {
        std::vector<BYTE> b = real;
        b[nAt] = static_cast<BYTE>(w);
        b[nAt + 1] = static_cast<BYTE>(w >> 8);
        return b;
    };
    std::vector<BYTE> allA(600);
    for (size_t i = 0; i < allA.size(); i += 2) {
        allA[i] = 'A';
        allA[i + 1] = 0;
    }
    allA[0] = static_cast<BYTE>(allA.size());
    allA[1] = static_cast<BYTE>(allA.size() >> 8);
    struct Case {
        const char* pszName;
        std::vector<BYTE> bytes;
        int nResult;
    } cases[] = {
        {"root longer than the block", patched(0, 0xFFFF), 0},
        {"root shorter than its header", patched(0, 4), 0},
        {"fixed part claimed huge", patched(2, 0xFFFF), 1},
        {"key without terminator", allA, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        GuardedBytes g(c.bytes);
        VersionFacts facts;
        EXPECT_EQ(c.nResult, ParseVersionBlock(c.bytes.empty() ? nullptr : g.p, c.bytes.size(), &facts)) << c.pszName;
    }
    // Every string length field of the real block set to the largest value: still inside.
    const std::wstring strCopyright = L"LegalCopyright";
    for (size_t i = 0; i + strCopyright.size() * 2 < real.size(); i += 2) {
        if (memcmp(&real[i], strCopyright.c_str(), strCopyright.size() * 2) != 0)
            continue;
        std::vector<BYTE> b = patched(i - 4, 0x7FFF);  // the string's value length
        GuardedBytes g(b);
        VersionFacts facts;
        EXPECT_EQ(1, ParseVersionBlock(g.p, b.size(), &facts));
        EXPECT_EQ(0, wcsncmp(facts.szCopyright, L"Copyright (C) Tessaro", 21));
    }
}

TEST(AboutFacts, OnlyWebAddressesAreOpened)
{
    struct Case {
        const wchar_t* pszUrl;
        int bWeb;
    } cases[] = {
        {L"https://www.tessaro.example/kelvane/", 1},
        {L"http://tessaro.example", 1},
        {L"HTTPS://tessaro.example:8443/a/b?c=d&e=f#g", 1},
        {L"https://", 0},
        {L"https:///path", 0},
        {L"https://.example/", 0},
        {L"https://host:/", 0},
        {L"https://host:123456/", 0},
        {L"https://host name/", 0},
        {L"https://host/a b", 0},
        {L"https://host/\"quoted\"", 0},
        {L"https://host/a\\b", 0},
        {L"https://host/<script>", 0},
        {L"https://host/a|b", 0},
        {L"https://ho\x00e9st/", 0},
        {L"https://host\\@evil/", 0},
        {L"file:///C:/windows/notepad.exe", 0},
        {L"C:\\windows\\notepad.exe", 0},
        {L"mailto:someone@tessaro.example", 0},
        {L"javascript:alert(1)", 0},
        {L"\\\\server\\share\\run.exe", 0},
        {L" https://host/", 0},
        {L"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bWeb, IsWebAddress(c.pszUrl)) << (c.pszUrl ? c.pszUrl : L"(null)");
    EXPECT_EQ(0, IsWebAddress((L"https://host/" + std::wstring(1100, L'a')).c_str()));
    // The real opener refuses what is not a web address before the shell sees it.
    SetLastError(0);
    EXPECT_EQ(0, OpenWebPage(nullptr, L"C:\\windows\\system32\\notepad.exe"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(AboutFacts, TextShowsNameVersionBitnessAndCopyrightEscaped)
{
    ASSERT_TRUE(UseEngineLibrary());
    VersionFacts facts;
    wcscpy(facts.szProductName, L"Kelvane");
    wcscpy(facts.szCopyright, L"Copyright (C) A<b>&C");
    facts.bHasFixed = 1;
    const WORD v[4] = {2, 5, 0, 17};
    memcpy(facts.wProduct, v, sizeof(v));
    wchar_t sz[512];
    DlgAbout::FormatText(facts, 32, sz, 512);
    EXPECT_STREQ(L"<H>Kelvane</H><BR>Version 2.5.0.17 (32-bit)<BR>Copyright (C) A&lt;b&gt;&amp;C", sz);
    wcscpy(facts.szProductVersion, L"1.0.0.0");
    DlgAbout::FormatText(facts, 64, sz, 512);
    EXPECT_STREQ(L"<H>Kelvane</H><BR>Version 1.0.0.0 (64-bit)<BR>Copyright (C) A&lt;b&gt;&amp;C", sz);
}

// The machine's handler of "https" addresses replaced, for the time of one test, by the echo
// helper of tests/engine/config_entry, which writes the line it was started with.
class HttpsHandlerScope {
public:
    std::wstring strOut;
    HttpsHandlerScope()
    {
        strOut = BinFile(L"kv_about_browser.txt");
        DeleteFileW(strOut.c_str());
        SetEnvironmentVariableW(L"KV_ECHO_OUT", strOut.c_str());
        const std::wstring strCommand = L"\"" + BinFile(L"config_echo.exe") + L"\" \"%1\"";
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
            ERROR_SUCCESS)
            return;
        DWORD cb = sizeof(saved);
        bHad = RegQueryValueExW(hKey, nullptr, nullptr, &dwType, saved, &cb) == ERROR_SUCCESS;
        cbSaved = cb;
        RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strCommand.c_str()),
                       static_cast<DWORD>((strCommand.size() + 1) * sizeof(wchar_t)));
    }
    ~HttpsHandlerScope()
    {
        SetEnvironmentVariableW(L"KV_ECHO_OUT", nullptr);
        DeleteFileW(strOut.c_str());
        if (!hKey)
            return;
        if (bHad)
            RegSetValueExW(hKey, nullptr, 0, dwType, saved, cbSaved);
        else
            RegDeleteValueW(hKey, nullptr);
        RegCloseKey(hKey);
    }
    bool IsReady() const { return hKey != nullptr; }
    // What the helper received, once it has written it.
    std::wstring Received() const
    {
        for (int i = 0; i < 100; ++i) {
            HANDLE h = CreateFileW(strOut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                wchar_t sz[1024] = L"";
                DWORD cb = 0;
                ReadFile(h, sz, sizeof(sz) - sizeof(wchar_t), &cb, nullptr);
                CloseHandle(h);
                if (cb)
                    return std::wstring(sz, cb / sizeof(wchar_t));
            }
            Sleep(100);
        }
        return L"<not started>";
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Classes\\https\\shell\\open\\command";
    HKEY hKey = nullptr;
    bool bHad = false;
    DWORD dwType = 0;
    BYTE saved[2048];
    DWORD cbSaved = 0;
};

TEST(AboutFacts, WebPageGoesToTheHandlerOfWebAddresses)
{
    HttpsHandlerScope scope;
    ASSERT_TRUE(scope.IsReady());
    EXPECT_EQ(1, OpenWebPage(nullptr, L"https://www.tessaro.example/kelvane/"));
    EXPECT_EQ(L"\"https://www.tessaro.example/kelvane/\"", scope.Received());
}

// The opener the link calls, recording instead of starting a browser.
std::vector<std::wstring> opened;
int RecordOpen(HWND, const wchar_t* pszUrl)
{
    opened.push_back(pszUrl);
    return 1;
}

class AboutBoxTest : public MainDialogTest {};

// The marked-up text a mini-HTML control of this process keeps.
std::wstring HtmlOf(HWND hDlg, int nId)
{
    CSCtrl* pCtrl = CSCtrl::FromHandle(GetDlgItem(hDlg, nId));
    if (!pCtrl || !pCtrl->IsKindOf("CSStaticHTML"))
        return L"<not a mini-HTML control>";
    wchar_t sz[1024] = L"";
    static_cast<CSStaticHTML*>(pCtrl)->GetHTMLText(sz, 1024);
    return sz;
}

TEST_F(AboutBoxTest, ButtonAndSystemMenuShowTheBoxAndItsLinkOpensTheWebPage)
{
    opened.clear();
    OpenWebPageFn pfnBefore = SetWebPageOpener(RecordOpen);
    const std::wstring strBits = sizeof(void*) == 8 ? L"64-bit" : L"32-bit";
    struct Seen {
        std::wstring strTitle, strText, strLink;
        HWND hOwner = nullptr;
        bool bIcon = false;
    } seen[2];
    std::wstring strMenuItem;
    UINT uMenuId = 0;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            HMENU hMenu = GetSystemMenu(hMain, FALSE);
            const int nLast = GetMenuItemCount(hMenu) - 1;
            uMenuId = GetMenuItemID(hMenu, nLast);
            wchar_t sz[64] = L"";
            GetMenuStringW(hMenu, nLast, sz, 64, MF_BYPOSITION);
            strMenuItem = sz;
            for (int i = 0; i < 2; ++i) {
                if (i == 0)
                    Press(hMain, IDC_CFG_ABOUT);
                else
                    PostMessageW(hMain, WM_SYSCOMMAND, kSysCmdAbout, 0);
                HWND hAbout = WaitForDialog(IDC_CFG_ABOUT_LINK, hMain);
                ASSERT_TRUE(hAbout) << i;
                Sleep(200);
                wchar_t szTitle[64] = L"";
                GetWindowTextW(hAbout, szTitle, 64);
                seen[i].strTitle = szTitle;
                seen[i].hOwner = GetWindow(hAbout, GW_OWNER);
                seen[i].strText = HtmlOf(hAbout, IDC_CFG_ABOUT_TEXT);
                seen[i].strLink = HtmlOf(hAbout, IDC_CFG_ABOUT_LINK);
                seen[i].bIcon = SendDlgItemMessageW(hAbout, IDC_CFG_ABOUT_ICON, STM_GETICON, 0, 0) != 0;
                HWND hLink = GetDlgItem(hAbout, IDC_CFG_ABOUT_LINK);
                RECT rcLink;
                GetClientRect(hLink, &rcLink);
                // A press beside the link text does nothing; one on it opens the page.
                PostMessageW(hLink, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcLink.right - 2, rcLink.bottom / 2));
                PostMessageW(hLink, WM_LBUTTONUP, 0, MAKELPARAM(rcLink.right - 2, rcLink.bottom / 2));
                Sleep(300);
                EXPECT_EQ(static_cast<size_t>(i), opened.size()) << "a press beside the link opened it";
                PostMessageW(hLink, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, rcLink.bottom / 2));
                PostMessageW(hLink, WM_LBUTTONUP, 0, MAKELPARAM(4, rcLink.bottom / 2));
                for (int n = 0; n < 40 && opened.size() < static_cast<size_t>(i + 1); ++n)
                    Sleep(50);
                // OK closes the box, Esc the second time.
                if (i == 0)
                    SendDlgItemMessageW(hAbout, IDOK, BM_CLICK, 0, 0);
                else
                    PostMessageW(hAbout, WM_COMMAND, IDCANCEL, 0);
                EXPECT_TRUE(WaitGone(hAbout)) << i;
                EXPECT_TRUE(IsWindow(hMain));
            }
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    SetWebPageOpener(pfnBefore);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(kSysCmdAbout, uMenuId);
    EXPECT_EQ(L"&About...", strMenuItem);
    const std::wstring strText = L"<H>Kelvane</H><BR>Version " KV_VERSION_RC_STR L" (" + strBits + L")<BR>Copyright (C) Tessaro";
    for (const Seen& s : seen) {
        EXPECT_EQ(L"About Kelvane", s.strTitle);
        EXPECT_NE(nullptr, s.hOwner);
        EXPECT_EQ(strText, s.strText);
        EXPECT_EQ(L"<a>https://www.tessaro.example/kelvane/</a>", s.strLink);
        EXPECT_TRUE(s.bIcon) << "icon 101 of the engine library";
    }
    EXPECT_EQ((std::vector<std::wstring>{L"https://www.tessaro.example/kelvane/",
                                         L"https://www.tessaro.example/kelvane/"}),
              opened);
}

TEST_F(AboutBoxTest, MainDialogCarriesTheUtilityIcon)
{
    bool bRan = false;
    HICON hBig = nullptr, hSmall = nullptr;
    RunWith(
        [&](HWND hMain) {
            hBig = reinterpret_cast<HICON>(SendMessageW(hMain, WM_GETICON, ICON_BIG, 0));
            hSmall = reinterpret_cast<HICON>(SendMessageW(hMain, WM_GETICON, ICON_SMALL, 0));
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_NE(nullptr, hBig);
    EXPECT_NE(nullptr, hSmall);
    EXPECT_TRUE(FindResourceW(UseEngineLibrary(), MAKEINTRESOURCEW(IDI_CFG_SETTINGS), MAKEINTRESOURCEW(14)));  // RT_GROUP_ICON
}

} // namespace
