// The settings utility's launcher as built: its resources, and the real process: the dialog
// opens, a second start hands over (restored, in front) and exits with 0, the close command
// ends it with 0, and the placement is kept for the next run.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

const bool b64 = sizeof(void*) == 8;
const wchar_t* UtilityName() { return b64 ? L"Kelvane64.EXE" : L"Kelvane32.EXE"; }

std::wstring BinPath(const wchar_t* pszFile)
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring path(sz);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + pszFile;
}

std::wstring VersionString(const std::wstring& file, const wchar_t* pszName)
{
    DWORD dwHandle = 0;
    DWORD cb = GetFileVersionInfoSizeW(file.c_str(), &dwHandle);
    if (!cb)
        return L"<none>";
    std::string data(cb, '\0');
    if (!GetFileVersionInfoW(file.c_str(), 0, cb, &data[0]))
        return L"<none>";
    wchar_t* psz = nullptr;
    UINT cch = 0;
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + pszName;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&psz), &cch))
        return L"<none>";
    return psz;
}

#pragma pack(push, 2)
struct IconDirHeader {
    WORD wReserved;
    WORD wType;
    WORD wCount;
};
#pragma pack(pop)

TEST(ConfigLauncher, IconVersionAndManifest)
{
    const std::wstring exe = BinPath(UtilityName());
    HMODULE h = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(h != nullptr);
    HRSRC hIcon = FindResourceW(h, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_TRUE(hIcon != nullptr);
    const IconDirHeader* pDir = static_cast<const IconDirHeader*>(LockResource(LoadResource(h, hIcon)));
    EXPECT_EQ(7, pDir->wCount);
    HRSRC hMan = FindResourceW(h, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(hMan != nullptr);
    std::string m(static_cast<const char*>(LockResource(LoadResource(h, hMan))), SizeofResource(h, hMan));
    FreeLibrary(h);
    for (const char* psz : {"level=\"asInvoker\"", "name=\"Tessaro.Kelvane.Settings\"", "<dpiAware>True</dpiAware>",
                            "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                            b64 ? "processorArchitecture=\"amd64\"" : "processorArchitecture=\"x86\""})
        EXPECT_NE(std::string::npos, m.find(psz)) << psz;
    EXPECT_EQ(L"Kelvane settings", VersionString(exe, L"FileDescription"));
    EXPECT_EQ(UtilityName(), VersionString(exe, L"OriginalFilename"));
    // The same version as the other deliverables.
    const std::wstring host = BinPath(b64 ? L"KV64.EXE" : L"KV32.EXE");
    EXPECT_EQ(VersionString(host, L"ProductVersion"), VersionString(exe, L"ProductVersion"));
    EXPECT_EQ(VersionString(host, L"FileVersion"), VersionString(exe, L"FileVersion"));
}

PROCESS_INFORMATION Start(const std::wstring& args)
{
    std::wstring line = L"\"" + BinPath(UtilityName()) + L"\" " + args;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        ADD_FAILURE() << "CreateProcess failed with " << GetLastError();
    return pi;
}

struct FindCtx {
    DWORD dwPid;
    HWND hFound;
    int nCount;
};

BOOL CALLBACK FindMain(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"";
    GetClassNameW(hWnd, szClass, 32);
    if ((!pCtx->dwPid || dwPid == pCtx->dwPid) && wcscmp(szClass, L"#32770") == 0 && IsWindowVisible(hWnd) &&
        GetDlgItem(hWnd, 1031)) {
        pCtx->hFound = hWnd;
        ++pCtx->nCount;
    }
    return TRUE;
}

FindCtx FindSettingsDialogs(DWORD dwPid)
{
    FindCtx ctx = {dwPid, nullptr, 0};
    EnumWindows(FindMain, reinterpret_cast<LPARAM>(&ctx));
    return ctx;
}

BOOL CALLBACK DescribeWindow(HWND hWnd, LPARAM lParam)
{
    auto* pCtx = reinterpret_cast<std::pair<DWORD, std::string>*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (dwPid != pCtx->first)
        return TRUE;
    char szClass[64] = "", szTitle[128] = "";
    GetClassNameA(hWnd, szClass, sizeof(szClass));
    GetWindowTextA(hWnd, szTitle, sizeof(szTitle));
    pCtx->second += std::string(" [") + szClass + " \"" + szTitle + "\"" + (IsWindowVisible(hWnd) ? " visible" : " hidden") +
                    "]";
    return TRUE;
}

// What a utility that shows no settings dialog is doing: running or ended, and its windows.
std::string DescribeUtility(const PROCESS_INFORMATION& pi)
{
    DWORD dwExit = 0;
    GetExitCodeProcess(pi.hProcess, &dwExit);
    std::pair<DWORD, std::string> ctx(pi.dwProcessId, std::string());
    EnumWindows(DescribeWindow, reinterpret_cast<LPARAM>(&ctx));
    return (dwExit == STILL_ACTIVE ? std::string("still running") : "ended with " + std::to_string(dwExit)) +
           ", top-level windows:" + (ctx.second.empty() ? std::string(" none") : ctx.second);
}

DWORD WaitExit(const PROCESS_INFORMATION& pi, DWORD dwMs)
{
    DWORD dwExit = 0xFFFFFFFE;
    if (WaitForSingleObject(pi.hProcess, dwMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &dwExit);
    return dwExit;
}

TEST(ConfigLauncher, SecondStartHandsOverAndTheCloseCommandEndsWithZero)
{
    PROCESS_INFORMATION first = Start(L"/some \"quoted arg\"");
    ASSERT_TRUE(first.hProcess != nullptr);
    HWND hDlg = nullptr;
    for (int i = 0; i < 400 && !hDlg; ++i) {
        hDlg = FindSettingsDialogs(first.dwProcessId).hFound;
        if (!hDlg)
            Sleep(50);
    }
    ASSERT_TRUE(hDlg != nullptr) << DescribeUtility(first);
    ShowWindow(hDlg, SW_MINIMIZE);
    // Another program's window is in front when the second copy starts.
    HWND hOther = CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(hOther != nullptr);
    SetForegroundWindow(hOther);
    for (int i = 0; i < 50 && GetForegroundWindow() != hOther; ++i)
        Sleep(20);
    EXPECT_EQ(hOther, GetForegroundWindow());

    PROCESS_INFORMATION second = Start(L"");
    EXPECT_EQ(0u, WaitExit(second, 60000));
    EXPECT_EQ(0, FindSettingsDialogs(second.dwProcessId).nCount);
    CloseHandle(second.hThread);
    CloseHandle(second.hProcess);
    for (int i = 0; i < 100 && IsIconic(hDlg); ++i)
        Sleep(50);
    EXPECT_FALSE(IsIconic(hDlg));  // restored by the hand-over
    for (int i = 0; i < 100 && GetForegroundWindow() != hDlg; ++i)
        Sleep(50);
    EXPECT_EQ(hDlg, GetForegroundWindow()) << "brought to the front";
    EXPECT_EQ(1, FindSettingsDialogs(0).nCount);
    DestroyWindow(hOther);

    // Nothing changed: the close command closes without a question.
    const DWORD dwAsked = GetTickCount();
    PostMessageW(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int i = 0; i < 2000 && IsWindow(hDlg) && IsWindowVisible(hDlg); ++i)
        Sleep(5);
    const DWORD dwHidden = GetTickCount() - dwAsked;
    DWORD dwExit = WaitExit(first, 60000);
    printf("the close command hid the dialog after %lu ms; the process ended after %lu ms\n", dwHidden,
           GetTickCount() - dwAsked);
    if (dwExit == 0xFFFFFFFE)
        TerminateProcess(first.hProcess, 1);
    EXPECT_EQ(0u, dwExit);
    CloseHandle(first.hThread);
    CloseHandle(first.hProcess);
}

HWND WaitForDialog(const PROCESS_INFORMATION& pi)
{
    HWND hDlg = nullptr;
    for (int i = 0; i < 400 && !hDlg; ++i) {
        hDlg = FindSettingsDialogs(pi.dwProcessId).hFound;
        if (!hDlg)
            Sleep(50);
    }
    return hDlg;
}

RECT ChildRect(HWND hDlg, int nId)
{
    RECT rc = {};
    GetWindowRect(GetDlgItem(hDlg, nId), &rc);
    return rc;
}

// Moved and enlarged, closed, started again: the window comes back where and as large as it
// was left, with its controls laid out for that size.
TEST(ConfigLauncher, PlacementIsRememberedBetweenRuns)
{
    PROCESS_INFORMATION first = Start(L"");
    HWND hDlg = WaitForDialog(first);
    ASSERT_TRUE(hDlg != nullptr) << DescribeUtility(first);
    RECT rcDefault = {}, rcListDefault = ChildRect(hDlg, 1010);
    GetWindowRect(hDlg, &rcDefault);
    const int cx = rcDefault.right - rcDefault.left + 90, cy = rcDefault.bottom - rcDefault.top + 60;
    SetWindowPos(hDlg, nullptr, 40, 30, cx, cy, SWP_NOZORDER);
    RECT rcLeft = {};
    for (int i = 0; i < 100; ++i) {
        GetWindowRect(hDlg, &rcLeft);
        if (rcLeft.left == 40 && rcLeft.right - rcLeft.left == cx)
            break;
        Sleep(50);
    }
    PostMessageW(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0u, WaitExit(first, 60000));
    CloseHandle(first.hThread);
    CloseHandle(first.hProcess);

    PROCESS_INFORMATION second = Start(L"");
    HWND hAgain = WaitForDialog(second);
    ASSERT_TRUE(hAgain != nullptr);
    RECT rcAgain = {};
    GetWindowRect(hAgain, &rcAgain);
    EXPECT_EQ(40, rcAgain.left);
    EXPECT_EQ(30, rcAgain.top);
    EXPECT_EQ(cx, rcAgain.right - rcAgain.left);
    EXPECT_EQ(cy, rcAgain.bottom - rcAgain.top);
    // The right-hand list keeps its distance from the right edge and gained height.
    const RECT rcList = ChildRect(hAgain, 1010);
    EXPECT_EQ(rcDefault.right - rcListDefault.right, rcAgain.right - rcList.right);
    EXPECT_EQ(60, (rcList.bottom - rcList.top) - (rcListDefault.bottom - rcListDefault.top));

    // Back to the first size for the other tests.
    SetWindowPos(hAgain, nullptr, rcDefault.left, rcDefault.top, rcDefault.right - rcDefault.left,
                 rcDefault.bottom - rcDefault.top, SWP_NOZORDER);
    Sleep(300);
    PostMessageW(hAgain, WM_SYSCOMMAND, SC_CLOSE, 0);
    DWORD dwExit = WaitExit(second, 60000);
    if (dwExit == 0xFFFFFFFE)
        TerminateProcess(second.hProcess, 1);
    EXPECT_EQ(0u, dwExit);
    CloseHandle(second.hThread);
    CloseHandle(second.hProcess);
}

} // namespace
