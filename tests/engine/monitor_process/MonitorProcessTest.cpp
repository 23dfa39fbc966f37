// The session monitor process: one per desktop, the quit event and code 301 end it, the end
// of the session, session returns and real input (SendInput) reach the session's activity
// event, and a missing or wrong hook library ends it with its message and exit code.
#include "engine/monitor/ActivityPacer.h"
#include "engine/service/session/Signals.h"
#include "foundation/Event.h"
#include "foundation/RegKey.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/SessionEvents.h"
#include "toolkit/CompanyMsg.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <wtsapi32.h>
#include <string>

namespace {

const DWORD kSession = 7302;
const wchar_t kProductKey[] = L"HKLM\\SOFTWARE\\Tessaro\\Kelvane";
const wchar_t* const kHost = sizeof(void*) == 8 ? L"KV64.EXE" : L"KV32.EXE";
const wchar_t* const kEngine = sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll";
const wchar_t* const kHook = sizeof(void*) == 8 ? L"KVH64.DLL" : L"KVH32.DLL";

std::wstring BinFolder()
{
    wchar_t szPath[MAX_PATH];
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    *wcsrchr(szPath, L'\\') = 0;
    return szPath;
}

struct BoxSearch {
    DWORD dwPid;
    HWND hFound;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    BoxSearch* pSearch = reinterpret_cast<BoxSearch*>(lParam);
    wchar_t szClass[16] = L"";
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    GetClassNameW(hWnd, szClass, 16);
    if (dwPid == pSearch->dwPid && wcscmp(szClass, L"#32770") == 0 && IsWindowVisible(hWnd)) {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// One monitor process, ended and reaped by the destructor if the test did not.
class MonitorProcess : public ChildProcess {
public:
    // strArgs: what follows the session id, the signals (SessionEvents::Args) as a rule,
    // which the monitor then inherits as the service's monitors do.
    explicit MonitorProcess(const std::wstring& strArgs = L"", const std::wstring& strFolder = BinFolder())
        : ChildProcess(L"\"" + strFolder + L"\\" + kHost + L"\" /monitor:" + std::to_wstring(kSession) + strArgs,
                       strFolder, !strArgs.empty())
    {
    }
    // The process's monitor window, waited for; null when it has none.
    HWND WaitForWindow(DWORD dwMs = 15000) { return ChildProcess::WaitForWindow(kMonitorWndClass, dwMs); }
    // The first message box of the process, waited for; null when none came.
    HWND WaitForBox(DWORD dwMs = 15000)
    {
        BoxSearch search = {pi.dwProcessId, nullptr};
        for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < dwMs && !search.hFound; Sleep(50))
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        return search.hFound;
    }
};

// Settings in the product key for the monitor to load; the values go again afterwards.
class ProductSettings {
public:
    ProductSettings() { Remove(); }
    ~ProductSettings() { Remove(); }
    void Set(int bEnable, int bKB, int bMouse)
    {
        RegKey key;
        ASSERT_TRUE(key.Open(kProductKey, nullptr, 1));
        key.PutDword(L"Enable", static_cast<DWORD>(bEnable), 0);
        key.PutDword(L"MonitorKB", static_cast<DWORD>(bKB), 0);
        key.PutDword(L"MonitorMouse", static_cast<DWORD>(bMouse), 0);
    }
    void Remove()
    {
        RegKey key;
        if (!key.Open(kProductKey, nullptr, 1))
            return;
        key.DelValue(L"Enable");
        key.DelValue(L"MonitorKB");
        key.DelValue(L"MonitorMouse");
    }
};

void SendKey()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_SHIFT;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

void SendMouse()
{
    static int nStep = 1;
    nStep = -nStep;
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = nStep * 3;
    in.mi.dy = nStep * 2;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof(INPUT));
}

// Windows that other programs open under the pointer make Wine report mouse input; the
// input tests keep the pointer in the screen's far corner, where no window opens.
void ParkPointer()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    Sleep(200);
}

TEST(MonitorProcess, OneMonitorPerDesktopAndTheQuitEventEndsIt)
{
    SessionEvents events(kSession);
    MonitorProcess first(events.Args());
    HWND hWnd = first.WaitForWindow();
    ASSERT_TRUE(hWnd);

    MonitorProcess second;
    EXPECT_EQ(kMonitorExitYielded, second.WaitForExit(2000)) << "without a service it leaves at once";
    EXPECT_EQ(hWnd, FindWindowW(kMonitorWndClass, nullptr));
    EXPECT_EQ(nullptr, second.WaitForBox(200));
    SessionEvents otherService(kSession);
    MonitorProcess third(otherService.Args());
    EXPECT_EQ(kMonitorExitYielded, third.WaitForExit(10000)) << "the first one stays: the third gives up";
    EXPECT_EQ(hWnd, FindWindowW(kMonitorWndClass, nullptr));

    events.quit.Set();
    EXPECT_EQ(0u, first.WaitForExit(10000));
    EXPECT_FALSE(IsWindow(hWnd));
}

// What plays the service's process for a monitor: a thread that ends when told.
class FakeServiceProcess {
public:
    FakeServiceProcess() : hEnd(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        hThread = CreateThread(nullptr, 0, Run, hEnd, 0, nullptr);
    }
    ~FakeServiceProcess()
    {
        End();
        CloseHandle(hThread);
        CloseHandle(hEnd);
    }
    void End()
    {
        SetEvent(hEnd);
        WaitForSingleObject(hThread, 5000);
    }
    HANDLE hThread;

private:
    static DWORD WINAPI Run(void* p)
    {
        WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
        return 0;
    }
    HANDLE hEnd;
};

// A service process killed while its monitors run: they end with it, and the monitor that
// the service started again starts a moment later takes the session over.
TEST(MonitorProcess, EndsWithItsServiceAndTheNextServicesMonitorTakesOver)
{
    FakeServiceProcess oldService;
    SessionEvents oldEvents(kSession);
    oldEvents.hServiceSource = oldService.hThread;
    MonitorProcess oldMonitor(oldEvents.Args());
    HWND hOld = oldMonitor.WaitForWindow();
    ASSERT_TRUE(hOld);

    SessionEvents newEvents(kSession);
    MonitorProcess newMonitor(newEvents.Args());
    Sleep(500);
    EXPECT_EQ(STILL_ACTIVE, newMonitor.WaitForExit(0)) << "waits for the old monitor to go";
    oldService.End();
    EXPECT_EQ(0u, oldMonitor.WaitForExit(5000)) << "the old service's process is gone: so is its monitor";
    HWND hNew = newMonitor.WaitForWindow();
    ASSERT_TRUE(hNew) << "the new monitor watches the session";
    EXPECT_EQ(hNew, FindWindowW(kMonitorWndClass, nullptr));
    EXPECT_EQ(STILL_ACTIVE, newMonitor.WaitForExit(0));
    SendMessageW(hNew, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, kSession);
    EXPECT_TRUE(newEvents.idle.Wait(2500)) << "and reports to the new service";
    EXPECT_FALSE(oldEvents.idle.Wait(0));
    PostMyCompanyMsg(hNew, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, newMonitor.WaitForExit(10000));
}

// Signals that are not this process's handles or not written as the service writes them:
// the monitor runs without them (as one started by hand) and still ends on code 301.
TEST(MonitorProcess, SignalsNotAsTheServiceWritesThemAreIgnored)
{
    for (const wchar_t* pszArgs : {L" /signals:FFFFFF00,FFFFFF04,FFFFFF08,FFFFFF0C", L" /signals:", L" /signals:zz",
                                   L" /signals:1,2,3", L" /signals:123456789,4,8,C", L" %s%s%s%n"}) {
        SCOPED_TRACE(std::string(pszArgs, pszArgs + wcslen(pszArgs)));
        MonitorProcess monitor(pszArgs);
        HWND hWnd = monitor.WaitForWindow();
        ASSERT_TRUE(hWnd);
        PostMyCompanyMsg(hWnd, KVMSG_MONITOR_QUIT, 0);
        EXPECT_EQ(0u, monitor.WaitForExit(10000));
    }
}

TEST(MonitorProcess, Code301EndsItWithoutAQuitEvent)
{
    MonitorProcess monitor;
    HWND hWnd = monitor.WaitForWindow();
    ASSERT_TRUE(hWnd);
    PostMyCompanyMsg(hWnd, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
    EXPECT_EQ(nullptr, FindWindowW(kMonitorWndClass, nullptr));
}

TEST(MonitorProcess, EndOfSessionAndSessionReturnsSentToTheWindow)
{
    SessionEvents events(kSession);
    MonitorProcess monitor(events.Args());
    HWND hWnd = monitor.WaitForWindow();
    ASSERT_TRUE(hWnd);
    // Monitoring is off (no settings): session returns count all the same.
    const struct {
        WPARAM wCode;
        DWORD dwSession;
        int bReported;
    } cases[] = {
        {WTS_SESSION_UNLOCK, kSession, 1}, {WTS_SESSION_LOCK, kSession, 0},
        {WTS_REMOTE_CONNECT, kSession, 1}, {WTS_SESSION_LOGOFF, kSession, 0},
        {WTS_CONSOLE_CONNECT, kSession + 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.wCode << " session " << c.dwSession);
        SendMessageW(hWnd, WM_WTSSESSION_CHANGE, c.wCode, c.dwSession);
        EXPECT_EQ(c.bReported, events.idle.Wait(2500));
    }

    SendMessageW(hWnd, WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(events.cancel.Wait(300));
    SendMessageW(hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, kSession);
    EXPECT_TRUE(events.idle.Wait(2500));

    SendMessageW(hWnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(events.cancel.Wait(300));
    SendMessageW(hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, kSession);
    EXPECT_FALSE(events.idle.Wait(2500));
    PostMyCompanyMsg(hWnd, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

// Whether the process has a module of that base name mapped; -1 when its list cannot be read.
int HasModule(HANDLE hProcess, const wchar_t* pszName)
{
    HMODULE ahModules[512];
    DWORD cbNeeded = 0;
    if (!EnumProcessModules(hProcess, ahModules, sizeof(ahModules), &cbNeeded))
        return -1;
    for (DWORD i = 0; i < cbNeeded / sizeof(HMODULE) && i < 512; ++i) {
        wchar_t szName[MAX_PATH] = L"";
        if (GetModuleBaseNameW(hProcess, ahModules[i], szName, MAX_PATH) && _wcsicmp(szName, pszName) == 0)
            return 1;
    }
    return 0;
}

TEST(MonitorProcess, RealInputIsReportedAtMostOncePerSecond)
{
    ProductSettings settings;
    settings.Set(1, 1, 1);
    SessionEvents events(kSession);
    MonitorProcess monitor(events.Args());
    HWND hWnd = monitor.WaitForWindow();
    ASSERT_TRUE(hWnd);
    ParkPointer();
    Sleep(1200);
    events.idle.Wait(0);

    // The first input after a quiet second is reported at once: sooner than input right
    // after that report, which waits for the tick a second later (the baseline, this run's).
    DWORD dwStart = GetTickCount();
    SendKey();
    ASSERT_TRUE(events.idle.Wait(10000));
    const DWORD dwAtOnce = GetTickCount() - dwStart;
    dwStart = GetTickCount();
    SendKey();
    ASSERT_TRUE(events.idle.Wait(10000));
    const DWORD dwHeld = GetTickCount() - dwStart;
    EXPECT_LT(dwAtOnce, dwHeld) << "reported at once, not at a tick";
    // Held to the next tick and no longer: the bound grows with this run's own latency.
    EXPECT_LT(dwHeld, 2 * ActivityPacer::kMinReportSpacing + 4 * dwAtOnce) << "reported at the next tick";

    // Input for three seconds or more, at least 60 times: one report per tick at most (one
    // a second, and one at once), never one per input; and input that goes on is reported.
    int nReports = 0, nInputs = 0;
    for (dwStart = GetTickCount(); GetTickCount() - dwStart < 3000 || nInputs < 60; ++nInputs) {
        (nInputs % 2 ? SendKey : SendMouse)();
        nReports += events.idle.Wait(50);
    }
    const DWORD dwInputMs = GetTickCount() - dwStart;
    EXPECT_GE(nReports, 2);
    EXPECT_LE(nReports, static_cast<int>(dwInputMs / ActivityPacer::kMinReportSpacing) + 2);
    EXPECT_LT(nReports, nInputs / 4);

    // Input within the second after a report waits for the next tick: one more report, and
    // no other. The reports still held from the input above come first.
    while (events.idle.Wait(1500)) {
    }
    Sleep(1100);
    SendKey();
    ASSERT_TRUE(events.idle.Wait(10000));
    SendMouse();
    SendKey();
    EXPECT_TRUE(events.idle.Wait(10000));
    EXPECT_FALSE(events.idle.Wait(1500));

    // The monitor runs in every session: having loaded its settings and reported input, it
    // still maps none of the libraries only the other roles call into.
    ASSERT_EQ(1, HasModule(monitor.pi.hProcess, kEngine)) << "the module list was read";
    EXPECT_EQ(1, HasModule(monitor.pi.hProcess, kHook));
    for (const wchar_t* pszUnused : {L"shell32.dll", L"ole32.dll", L"netapi32.dll", L"userenv.dll", L"comctl32.dll",
                                      L"comdlg32.dll"})
        EXPECT_EQ(0, HasModule(monitor.pi.hProcess, pszUnused)) << pszUnused;
    PostMyCompanyMsg(hWnd, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

TEST(MonitorProcess, RealInputFollowsMonitorKBMonitorMouseAndEnable)
{
    ProductSettings settings;
    settings.Set(1, 1, 1);
    SessionEvents events(kSession);
    MonitorProcess monitor(events.Args());
    HWND hWnd = monitor.WaitForWindow();
    ASSERT_TRUE(hWnd);
    const struct {
        int bEnable, bKB, bMouse;
        int bKeyReported, bMouseReported;
    } cases[] = {
        {1, 0, 1, 0, 1},
        {1, 1, 0, 1, 0},
        {0, 1, 1, 0, 0},
        {1, 1, 1, 1, 1},
    };
    ParkPointer();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Enable " << c.bEnable << " KB " << c.bKB << " Mouse " << c.bMouse);
        settings.Set(c.bEnable, c.bKB, c.bMouse);
        // Reload, as the configuration utility asks after saving.
        SendMyCompanyMsg(hWnd, KVMSG_MONITOR_RELOAD, 0);
        // A key press is two inputs: the release waits for the tick. Let it pass and take
        // it, so that each wait below sees only the input sent just before it.
        Sleep(1100);
        events.idle.Wait(0);
        SendKey();
        EXPECT_EQ(c.bKeyReported, events.idle.Wait(1500));
        Sleep(1100);
        events.idle.Wait(0);
        SendMouse();
        EXPECT_EQ(c.bMouseReported, events.idle.Wait(1500));
    }
    PostMyCompanyMsg(hWnd, KVMSG_MONITOR_QUIT, 0);
    EXPECT_EQ(0u, monitor.WaitForExit(10000));
}

// A copy of the host and the engine library in a scratch folder, with pszHookSource (or
// nothing) in the place of the hook library.
class ScratchInstall {
public:
    explicit ScratchInstall(const wchar_t* pszHookSource)
    {
        wchar_t szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        strFolder = std::wstring(szTemp) + L"kvmonitor-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(strFolder.c_str(), nullptr);
        std::wstring strBin = BinFolder();
        EXPECT_TRUE(CopyFileW((strBin + L"\\" + kHost).c_str(), (strFolder + L"\\" + kHost).c_str(), FALSE));
        EXPECT_TRUE(CopyFileW((strBin + L"\\" + kEngine).c_str(), (strFolder + L"\\" + kEngine).c_str(), FALSE));
        if (pszHookSource) {
            EXPECT_TRUE(CopyFileW((strBin + L"\\" + pszHookSource).c_str(), (strFolder + L"\\" + kHook).c_str(), FALSE));
        }
    }
    ~ScratchInstall()
    {
        for (const wchar_t* pszFile : {kHost, kEngine, kHook})
            DeleteFileW((strFolder + L"\\" + pszFile).c_str());
        RemoveDirectoryW(strFolder.c_str());
    }
    std::wstring strFolder;
};

TEST(MonitorProcess, HookLibraryMissingOrWithoutEntryPoint)
{
    const struct {
        const wchar_t* pszHookSource;
        const wchar_t* pszTextFmt;
        DWORD dwExitCode;
    } cases[] = {
        {nullptr, L"Cannot load %s", 1},
        {L"kvtest_nohookentry.dll", L"Cannot use %s (corrupted file?)", 2},
    };
    for (const auto& c : cases) {
        wchar_t szText[128];
        _snwprintf(szText, 128, c.pszTextFmt, kHook);
        SCOPED_TRACE(testing::Message() << c.dwExitCode);
        ScratchInstall install(c.pszHookSource);
        MonitorProcess monitor(L"", install.strFolder);
        HWND hBox = monitor.WaitForBox();
        ASSERT_TRUE(hBox);
        SeenBox box = BoxWatcher::Read(hBox);
        EXPECT_EQ(L"Kelvane", box.strCaption);
        EXPECT_NE(std::wstring::npos, box.strText.find(szText)) << std::string(box.strText.begin(), box.strText.end());
        EXPECT_EQ(nullptr, FindWindowW(kMonitorWndClass, nullptr));
        EXPECT_EQ(STILL_ACTIVE, monitor.WaitForExit(300));
        PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(c.dwExitCode, monitor.WaitForExit(10000));
    }
}

} // namespace
