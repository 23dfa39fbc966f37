// Help from the main dialog: the Help button and F1 open the utility's page, F1 in a
// dialog opened from it (the About box, the message editor) the welcome page, each in the
// help viewer with the help file beside the engine library. The viewer is the stand-in
// library registered for the machine, which records what it was asked; in a process of its
// own, the system's viewer opens the help file the build made.
#include "engine/res/ConfigRes.h"
#include "toolkit/CSHtmlHelp.h"
#include "tests/common/EngineModule.h"
#include "tests/engine/config_about/MainDriver.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Puts the stand-in viewer under the machine's registration of the viewer for the time of
// one test, and a help file next to the engine library when the build made none; both are
// put back as they were.
class MachineViewerScope {
public:
    std::wstring strHelpFile;
    explicit MachineViewerScope(const wchar_t* pszLibrary)
    {
        wchar_t szFile[MAX_PATH];
        GetModuleFileNameW(KVModule::Engine(), szFile, MAX_PATH);
        wcscpy(wcsrchr(szFile, L'\\') + 1, L"Kelvane.chm");
        strHelpFile = szFile;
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
    bool bMadeFile = false;

private:
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    int bHadValue = 0;
    DWORD dwSavedType = 0;
    BYTE saved[2048];
    DWORD cbSaved = 0;
};

typedef const wchar_t* (*FakeLastTopicFn)(UINT*, int*);

struct Asked {
    std::wstring strTopic;
    int nCalls = 0;
};

Asked LastAsked()
{
    Asked a;
    HMODULE hFake = GetModuleHandleW(L"toolkit_dlg_fakehh.dll");
    if (!hFake)
        return a;
    auto pfn = reinterpret_cast<FakeLastTopicFn>(reinterpret_cast<void*>(GetProcAddress(hFake, "FakeHelpLastTopic")));
    UINT uCommand = 0;
    if (pfn)
        a.strTopic = pfn(&uCommand, &a.nCalls);
    return a;
}

// Waits until the viewer has been called nCalls times in all.
Asked WaitForCall(int nCalls)
{
    Asked a;
    for (int i = 0; i < 60; ++i) {
        a = LastAsked();
        if (a.nCalls >= nCalls)
            break;
        Sleep(50);
    }
    return a;
}

// F1 as the keyboard gives it, to the window in front.
void PressF1(HWND hFront)
{
    SetForegroundWindow(hFront);
    Sleep(150);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_F1;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

class HelpTest : public MainDialogTest {};

TEST_F(HelpTest, HelpButtonAndF1OpenTheUtilitysPageAndDialogsOpenedFromItTheWelcomePage)
{
    wchar_t szLib[MAX_PATH];
    GetModuleFileNameW(nullptr, szLib, MAX_PATH);
    wcscpy(wcsrchr(szLib, L'\\') + 1, L"toolkit_dlg_fakehh.dll");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(szLib));
    MachineViewerScope scope(szLib);
    ASSERT_TRUE(scope.IsReady());
    EXPECT_FALSE(scope.bMadeFile) << "the build puts Kelvane.chm beside the engine library";
    const std::wstring strUtility = scope.strHelpFile + L"::/users-guide_configuration-utility.htm";
    const std::wstring strWelcome = scope.strHelpFile + L"::/users-guide_welcome.htm";

    std::vector<std::pair<std::string, Asked>> asked;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            const int nBase = LastAsked().nCalls;
            Press(hMain, IDC_CFG_HELP);
            asked.push_back({"Help button", WaitForCall(nBase + 1)});
            PressF1(hMain);
            asked.push_back({"F1 in the main dialog", WaitForCall(nBase + 2)});

            Press(hMain, IDC_CFG_ABOUT);
            HWND hAbout = WaitForDialog(IDC_CFG_ABOUT_LINK, hMain);
            ASSERT_TRUE(hAbout);
            PressF1(hAbout);
            asked.push_back({"F1 in the About box", WaitForCall(nBase + 3)});
            SendDlgItemMessageW(hAbout, IDOK, BM_CLICK, 0, 0);
            EXPECT_TRUE(WaitGone(hAbout));

            Press(hMain, IDC_CFG_MSG_LINK);
            HWND hEditor = WaitForDialog(IDC_CFG_CUSTOM_MSG_TEXT, hMain);
            ASSERT_TRUE(hEditor);
            PressF1(hEditor);
            asked.push_back({"F1 in the message editor", WaitForCall(nBase + 4)});
            PostMessageW(hEditor, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(WaitGone(hEditor));

            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    ASSERT_EQ(4u, asked.size());
    const std::wstring want[] = {strUtility, strUtility, strWelcome, strWelcome};
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(want[i], asked[i].second.strTopic) << asked[i].first;
    EXPECT_EQ(asked[0].second.nCalls + 3, asked[3].second.nCalls) << "one viewer call each";
}

} // namespace

namespace {

// The system viewer's window of this process.
BOOL CALLBACK FindViewer(HWND hWnd, LPARAM lParam)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[64] = L"";
    GetClassNameW(hWnd, szClass, 64);
    if (dwPid != GetCurrentProcessId() || !IsWindowVisible(hWnd) || wcscmp(szClass, L"HH Parent") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// Run by RealHelpViewer in a process of its own (the viewer library is chosen once per
// process): the system's viewer opens the built help file. The viewer window's title goes
// to the file named by KV_HELP_TITLE_OUT.
TEST(RealHelpViewerChild, DISABLED_OpensTheBuiltHelpFile)
{
    ASSERT_TRUE(UseEngineLibrary());
    wchar_t szChm[MAX_PATH];
    GetModuleFileNameW(KVModule::Engine(), szChm, MAX_PATH);
    wcscpy(wcsrchr(szChm, L'\\') + 1, kHelpFileName);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(szChm)) << "the build makes the help file";
    EXPECT_EQ(1, CSHtmlHelp(nullptr, L"users-guide_configuration-utility.htm", 0, 0));
    HWND hViewer = nullptr;
    for (int i = 0; i < 40 && !hViewer; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(100);
        EnumWindows(FindViewer, reinterpret_cast<LPARAM>(&hViewer));
    }
    ASSERT_TRUE(hViewer) << "no viewer window";
    wchar_t szTitle[256] = L"", szOut[MAX_PATH] = L"";
    GetWindowTextW(hViewer, szTitle, 256);
    ASSERT_TRUE(GetEnvironmentVariableW(L"KV_HELP_TITLE_OUT", szOut, MAX_PATH));
    HANDLE h = CreateFileW(szOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD cb = 0;
    WriteFile(h, szTitle, static_cast<DWORD>(wcslen(szTitle) * sizeof(wchar_t)), &cb, nullptr);
    CloseHandle(h);
}

TEST(RealHelpViewer, OpensTheBuiltHelpFile)
{
    wchar_t szExe[MAX_PATH], szTemp[MAX_PATH];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strOut = std::wstring(szTemp) + L"kv_about_help_title.txt";
    DeleteFileW(strOut.c_str());
    std::wstring strLine = L"\"" + std::wstring(szExe) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=RealHelpViewerChild.*";
    SetEnvironmentVariableW(L"KV_HELP_TITLE_OUT", strOut.c_str());
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableW(L"KV_HELP_TITLE_OUT", nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
    DWORD dwExit = 99;
    GetExitCodeProcess(pi.hProcess, &dwExit);
    if (dwExit == STILL_ACTIVE)
        TerminateProcess(pi.hProcess, 98);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(0u, dwExit);
    // The viewer read the file: its window carries the help project's title.
    wchar_t szTitle[256] = L"";
    HANDLE h = CreateFileW(strOut.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << "the viewer's title was not written";
    DWORD cb = 0;
    ReadFile(h, szTitle, sizeof(szTitle) - sizeof(wchar_t), &cb, nullptr);
    CloseHandle(h);
    DeleteFileW(strOut.c_str());
    EXPECT_STREQ(L"Kelvane User's Guide", szTitle);
}

} // namespace
