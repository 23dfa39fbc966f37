// Help: which viewer library is taken (machine registration only, absolute paths only,
// else the system folder's), and what a missing help file shows.
#include "toolkit/CSDlg.h"
#include "toolkit/CSHtmlHelp.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/ScratchKey.h"
#include "tests/toolkit/dlg/DlgTestRes.h"
#include "tests/toolkit/dlg/DlgTestUtil.h"
#include <string>

namespace {

DWORD WINAPI FakeExpand(LPCWSTR pszIn, LPWSTR pszOut, DWORD nOut)
{
    std::wstring s = pszIn;
    size_t n = s.find(L"%SystemRoot%");
    if (n != std::wstring::npos)
        s.replace(n, 12, L"C:\\windows");
    n = s.find(L"%REL%");
    if (n != std::wstring::npos)
        s.replace(n, 5, L"lib");
    n = s.find(L"%HUGE%");
    if (n != std::wstring::npos)
        s.replace(n, 6, std::wstring(400, L'x'));
    if (s.size() + 1 > nOut)
        return static_cast<DWORD>(s.size() + 1);
    wcscpy(pszOut, s.c_str());
    return static_cast<DWORD>(s.size() + 1);
}

TEST(HtmlHelpLibrary, RegisteredPathTakenOnlyWhenAbsolute)
{
    const wchar_t* pszSys = L"C:\\windows\\system32";
    const std::wstring strFallback = L"C:\\windows\\system32\\hhctrl.ocx";
    std::wstring strLong = L"C:\\" + std::wstring(300, L'a') + L".ocx";
    struct Case {
        const wchar_t* pszValue;
        DWORD dwType;
        int bTaken;
        const wchar_t* pszWant;  // null: the system folder's library
    } cases[] = {
        {L"C:\\Program Files\\Help\\hhctrl.ocx", REG_SZ, 1, L"C:\\Program Files\\Help\\hhctrl.ocx"},
        {L"d:\\x\\hhctrl.ocx", REG_SZ, 1, L"d:\\x\\hhctrl.ocx"},
        {L"%SystemRoot%\\System32\\hhctrl.ocx", REG_EXPAND_SZ, 1, L"C:\\windows\\System32\\hhctrl.ocx"},
        {L"%SystemRoot%\\System32\\hhctrl.ocx", REG_SZ, 0, nullptr},  // not expanded: not absolute
        {L"%REL%\\hhctrl.ocx", REG_EXPAND_SZ, 0, nullptr},           // expands to a relative path
        {L"%HUGE%", REG_EXPAND_SZ, 0, nullptr},                      // expands past the buffer
        {L"hhctrl.ocx", REG_SZ, 0, nullptr},                         // the search path: never
        {L"..\\hhctrl.ocx", REG_SZ, 0, nullptr},
        {L"\\\\server\\share\\hhctrl.ocx", REG_SZ, 0, nullptr},
        {L"\\hhctrl.ocx", REG_SZ, 0, nullptr},
        {L"C:hhctrl.ocx", REG_SZ, 0, nullptr},
        {L"C:\\", REG_SZ, 0, nullptr},
        {L"\"C:\\x\\hhctrl.ocx\"", REG_SZ, 0, nullptr},
        {L"", REG_SZ, 0, nullptr},
        {L"C:\\x\\hhctrl.ocx", REG_DWORD, 0, nullptr},
        {nullptr, REG_SZ, 0, nullptr},
        {strLong.c_str(), REG_SZ, 0, nullptr},
    };
    for (const Case& c : cases) {
        wchar_t szOut[MAX_PATH] = L"?";
        EXPECT_EQ(c.bTaken, ChooseHtmlHelpLibrary(c.pszValue, c.dwType, pszSys, szOut, MAX_PATH, FakeExpand))
            << (c.pszValue ? c.pszValue : L"(null)");
        EXPECT_EQ(c.pszWant ? std::wstring(c.pszWant) : strFallback, std::wstring(szOut))
            << (c.pszValue ? c.pszValue : L"(null)");
    }
}

std::wstring SystemLibraryPath()
{
    wchar_t szSys[MAX_PATH];
    GetSystemDirectoryW(szSys, MAX_PATH);
    return std::wstring(szSys) + L"\\hhctrl.ocx";
}

TEST(HtmlHelpLibrary, ReadFromTheGivenKeyWithOversizedAndMissingValues)
{
    ScratchKey scratch(L"DlgHelp");
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.Root(), scratch.RelPath(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &hKey, nullptr));
    wchar_t szOut[MAX_PATH];
    // No default value: the system folder's library.
    EXPECT_EQ(0, FindHtmlHelpLibrary(scratch.Root(), scratch.RelPath(), szOut, MAX_PATH));
    EXPECT_EQ(SystemLibraryPath(), szOut);

    const wchar_t szExpand[] = L"%SystemRoot%\\system32\\hhctrl.ocx";
    RegSetValueExW(hKey, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(szExpand), sizeof(szExpand));
    EXPECT_EQ(1, FindHtmlHelpLibrary(scratch.Root(), scratch.RelPath(), szOut, MAX_PATH));
    wchar_t szWant[MAX_PATH];
    ExpandEnvironmentStringsW(szExpand, szWant, MAX_PATH);
    EXPECT_STREQ(szWant, szOut);

    // Longer than any path, without a terminator: the fallback, no read past the buffer.
    std::wstring strHuge(5000, L'C');
    RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strHuge.data()),
                   static_cast<DWORD>(strHuge.size() * sizeof(wchar_t)));
    EXPECT_EQ(0, FindHtmlHelpLibrary(scratch.Root(), scratch.RelPath(), szOut, MAX_PATH));
    EXPECT_EQ(SystemLibraryPath(), szOut);

    // Exactly a full buffer of characters with no terminator stored.
    std::wstring strFull = L"C:\\" + std::wstring(MAX_PATH - 3, L'b');
    RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strFull.data()),
                   static_cast<DWORD>(strFull.size() * sizeof(wchar_t)));
    EXPECT_EQ(0, FindHtmlHelpLibrary(scratch.Root(), scratch.RelPath(), szOut, MAX_PATH));
    RegCloseKey(hKey);
}

TEST(HtmlHelpLibrary, UserClassesDoNotChooseTheLibrary)
{
    // What a standard user can write: a class of their own under HKCU, which the merged
    // HKEY_CLASSES_ROOT view would show to an elevated program.
    const std::wstring strUserKey = std::wstring(L"Software\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}") +
                                    L"\\InprocServer32";
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, strUserKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &hKey, nullptr));
    const wchar_t szEvil[] = L"C:\\Users\\Public\\hhctrl.ocx";
    RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(szEvil), sizeof(szEvil));
    RegCloseKey(hKey);
    wchar_t szOut[MAX_PATH];
    FindHtmlHelpLibrary(HKEY_LOCAL_MACHINE, kHtmlHelpClsidKey, szOut, MAX_PATH);
    EXPECT_STRNE(szEvil, szOut);
    EXPECT_TRUE(IsAbsoluteDrivePath(szOut));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}");
}

class HelpDlg : public CSDlg {
public:
    std::wstring strError;
    int nErrors = 0;
    const wchar_t* GetHtmlPage(int) override { return L"users-guide_welcome.htm"; }
    void OnHtmlHelpError(const wchar_t* pszPage) override
    {
        ++nErrors;
        strError = pszPage;
    }
};

class DlgHelpTest : public DlgFixture {};

// Renames an existing file for the lifetime of the object and puts it back afterwards.
class HelpFileAway {
public:
    explicit HelpFileAway(const wchar_t* pszFile) : strFile(pszFile), strAway(strFile + L".away")
    {
        bMoved = GetFileAttributesW(pszFile) != INVALID_FILE_ATTRIBUTES &&
                 MoveFileExW(strFile.c_str(), strAway.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ~HelpFileAway()
    {
        if (bMoved)
            MoveFileExW(strAway.c_str(), strFile.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    HelpFileAway(const HelpFileAway&) = delete;
    HelpFileAway& operator=(const HelpFileAway&) = delete;

private:
    std::wstring strFile;
    std::wstring strAway;
    bool bMoved = false;
};

TEST_F(DlgHelpTest, MissingHelpFileIsReportedWithItsPath)
{
    wchar_t szFile[MAX_PATH];
    GetModuleFileNameW(KVModule::Engine(), szFile, MAX_PATH);
    wcscpy(wcsrchr(szFile, L'\\') + 1, L"Kelvane.chm");
    // The build puts the help file beside the engine library: move it aside for this test.
    HelpFileAway away(szFile);
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(szFile));

    // The dialog stays hidden: the watcher closes only the message box.
    HelpDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0));
    ASSERT_FALSE(IsWindowVisible(dlg.hWnd));
    {
        BoxWatcher watcher(IDOK);
        SendMessageW(dlg.hWnd, WM_COMMAND, MAKEWPARAM(IDC_HELPBTN, BN_CLICKED), 0);
        auto boxes = watcher.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(L"Kelvane", boxes[0].strCaption);
        EXPECT_EQ(std::wstring(L"Cannot find the help file ") + szFile + L".", boxes[0].strText);
    }
    EXPECT_EQ(1, dlg.nErrors);
    EXPECT_EQ(L"users-guide_welcome.htm", dlg.strError);

    // A folder of that name is no help file either.
    ASSERT_TRUE(CreateDirectoryW(szFile, nullptr));
    {
        BoxWatcher watcher(IDOK);
        EXPECT_EQ(0, CSHtmlHelp(nullptr, L"users-guide_welcome.htm", 0, 0));
        auto boxes = watcher.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(std::wstring(L"Cannot find the help file ") + szFile + L".", boxes[0].strText);
    }
    RemoveDirectoryW(szFile);
    DestroyWindow(dlg.hWnd);
}

// Puts a value under the machine's registration of the viewer and a help file next to the
// engine library for the time of one test; both are put back as they were.
class MachineViewerScope {
public:
    std::wstring strHelpFile;
    explicit MachineViewerScope(const wchar_t* pszLibrary)
    {
        wchar_t szFile[MAX_PATH];
        GetModuleFileNameW(KVModule::Engine(), szFile, MAX_PATH);
        wcscpy(wcsrchr(szFile, L'\\') + 1, L"Kelvane.chm");
        strHelpFile = szFile;
        // The build's own help file serves when it is there; only a file made here is removed.
        HANDLE hFile = CreateFileW(szFile, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (hFile != INVALID_HANDLE_VALUE) {
            CloseHandle(hFile);
            bMadeFile = true;
        }
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHtmlHelpClsidKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                            &dwDisposition) != ERROR_SUCCESS)
            return;
        DWORD cb = sizeof(saved);
        bHadValue = RegQueryValueExW(hKey, nullptr, nullptr, &dwSavedType, saved, &cb) == ERROR_SUCCESS;
        cbSaved = cb;
        RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszLibrary),
                       static_cast<DWORD>((wcslen(pszLibrary) + 1) * sizeof(wchar_t)));
    }
    ~MachineViewerScope()
    {
        if (bMadeFile)
            DeleteFileW(strHelpFile.c_str());
        if (!hKey)
            return;
        if (bHadValue)
            RegSetValueExW(hKey, nullptr, 0, dwSavedType, saved, cbSaved);
        else
            RegDeleteValueW(hKey, nullptr);
        RegCloseKey(hKey);
        if (dwDisposition == REG_CREATED_NEW_KEY)
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHtmlHelpClsidKey);
    }
    int IsReady() const { return hKey != nullptr && GetFileAttributesW(strHelpFile.c_str()) != INVALID_FILE_ATTRIBUTES; }

private:
    bool bMadeFile = false;
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    int bHadValue = 0;
    DWORD dwSavedType = 0;
    BYTE saved[2048];
    DWORD cbSaved = 0;
};

typedef const wchar_t* (*FakeLastTopicFn)(UINT*, int*);

TEST_F(DlgHelpTest, ViewerRegisteredForTheMachineShowsTheFilesPage)
{
    wchar_t szLib[MAX_PATH];
    GetModuleFileNameW(nullptr, szLib, MAX_PATH);
    wcscpy(wcsrchr(szLib, L'\\') + 1, L"toolkit_dlg_fakehh.dll");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(szLib));
    MachineViewerScope scope(szLib);
    ASSERT_TRUE(scope.IsReady());

    EXPECT_EQ(1, CSHtmlHelp(nullptr, L"users-guide_configuration-utility.htm", 0, 0));
    HMODULE hFake = GetModuleHandleW(L"toolkit_dlg_fakehh.dll");
    ASSERT_TRUE(hFake) << "the registered library was not the one loaded";
    FakeLastTopicFn pfnLast =
        reinterpret_cast<FakeLastTopicFn>(reinterpret_cast<void*>(GetProcAddress(hFake, "FakeHelpLastTopic")));
    ASSERT_TRUE(pfnLast);
    UINT uCommand = 0xFFFF;
    int nCalls = 0;
    std::wstring strTopic = pfnLast(&uCommand, &nCalls);
    EXPECT_EQ(scope.strHelpFile + L"::/users-guide_configuration-utility.htm", strTopic);
    EXPECT_EQ(0u, uCommand);  // HH_DISPLAY_TOPIC
    EXPECT_EQ(1, nCalls);

    // A viewer that shows nothing: the box of string 20010, and the call fails.
    BoxWatcher watcher(IDOK);
    EXPECT_EQ(0, CSHtmlHelp(nullptr, L"refuse.htm", 0, 0));
    auto boxes = watcher.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Sorry, but your version of Windows does not seem to support the HtmlHelp format.\n\n"
              L"Please visit our web site for the online version of the User's Guide.",
              boxes[0].strText);
    pfnLast(&uCommand, &nCalls);
    EXPECT_EQ(2, nCalls);  // looked up once, used twice
}

} // namespace
