// The contract between the processes: names, formats, the product message and the shared
// window handle of the engine library.
#include "engine/service/session/Signals.h"
#include "tests/common/ChildProcess.h"
#include <gtest/gtest.h>
#include <sddl.h>
#include <string>

// The shared main-window handle itself, as the engine's code holds it.
extern HWND hwndSharedDlgMain;

namespace {

TEST(Signals, MonitorSignalsOnTheCommandLine)
{
    KVMonitorSignals signals;
    signals.ah[KV_SIGNAL_IDLE] = ULongToHandle(0x1A4);
    signals.ah[KV_SIGNAL_CANCEL] = ULongToHandle(0x8);
    signals.ah[KV_SIGNAL_QUIT] = ULongToHandle(0xFFFFFFF0);
    signals.ah[KV_SIGNAL_SERVICE] = ULongToHandle(0x2C);
    wchar_t sz[64];
    ASSERT_TRUE(FormatMonitorSignals(sz, 64, signals));
    EXPECT_STREQ(L" /signals:1A4,8,FFFFFFF0,2C", sz);
    KVMonitorSignals read;
    ASSERT_TRUE(ParseMonitorSignals(sz, &read));
    for (int i = 0; i < KV_SIGNAL_COUNT; ++i)
        EXPECT_EQ(signals.ah[i], read.ah[i]) << i;

    // Each handle goes with one right: the events are set, the quit event and the service's
    // process waited on; the objects themselves are for SYSTEM alone.
    EXPECT_EQ(static_cast<DWORD>(EVENT_MODIFY_STATE), MonitorSignalAccess(KV_SIGNAL_IDLE));
    EXPECT_EQ(static_cast<DWORD>(EVENT_MODIFY_STATE), MonitorSignalAccess(KV_SIGNAL_CANCEL));
    EXPECT_EQ(static_cast<DWORD>(SYNCHRONIZE), MonitorSignalAccess(KV_SIGNAL_QUIT));
    EXPECT_EQ(static_cast<DWORD>(SYNCHRONIZE), MonitorSignalAccess(KV_SIGNAL_SERVICE));
    EXPECT_STREQ(L"D:(A;;GA;;;SY)", kSignalAccessList);

    // Nothing is cut, and a missing handle is never written.
    wchar_t szSmall[20];
    SetLastError(0);
    EXPECT_FALSE(FormatMonitorSignals(szSmall, 20, signals));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_STREQ(L"", szSmall);
    signals.ah[KV_SIGNAL_QUIT] = nullptr;
    EXPECT_FALSE(FormatMonitorSignals(sz, 64, signals));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST(Signals, ParsingTakesOnlyWhatTheServiceWrites)
{
    const struct {
        const wchar_t* pszArgs;
        int bTaken;
    } cases[] = {
        {L"/signals:4,8,c,10", 1},
        {L"  /SIGNALS:4,8,C,10  ", 1},
        {L"/signals:4,8,C,10 /x", 0},
        {L"/signals:4,8,C", 0},
        {L"/signals:4,8,C,10,14", 0},
        {L"/signals:4,0,C,10", 0},
        {L"/signals:4,,C,10", 0},
        {L"/signals:4,8,C,100000000", 0},  // nine digits
        {L"/signals:-4,8,C,10", 0},
        {L"/signals=4,8,C,10", 0},
        {L"/signalsx:4,8,C,10", 0},
        {L"/signals:4 ,8,C,10", 0},
        {L"/signals:%s,%n,C,10", 0},
        {L"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszArgs ? std::string(c.pszArgs, c.pszArgs + wcslen(c.pszArgs)) : std::string("null"));
        KVMonitorSignals read;
        read.ah[0] = ULongToHandle(0x99);
        EXPECT_EQ(c.bTaken, ParseMonitorSignals(c.pszArgs, &read));
        for (HANDLE h : read.ah)
            EXPECT_EQ(c.bTaken != 0, h != nullptr);
    }
}

// The warning process is told its monitor's process: what the service writes is read back,
// anything else names no process.
TEST(Signals, MonitorPidOfTheWarningProcess)
{
    wchar_t sz[32];
    ASSERT_TRUE(FormatMonitorPid(sz, 32, 4294967295u));
    EXPECT_STREQ(L" /monitor-pid:4294967295", sz);
    EXPECT_EQ(4294967295u, ParseMonitorPid(sz));
    wchar_t szSmall[10];
    EXPECT_FALSE(FormatMonitorPid(szSmall, 10, 1234));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_STREQ(L"", szSmall);
    EXPECT_FALSE(FormatMonitorPid(sz, 32, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

    const struct {
        const wchar_t* pszArgs;
        DWORD dwPid;
    } cases[] = {
        {L" /monitor-pid:1234", 1234}, {L"/MONITOR-PID:77  ", 77}, {L"\t/monitor-pid:0001234", 1234},
        {nullptr, 0}, {L"", 0}, {L" /monitor-pid:", 0}, {L" /monitor-pid:0", 0},
        {L" /monitor-pid:4294967296", 0}, {L" /monitor-pid:12345678901", 0}, {L" /monitor-pid:12a", 0},
        {L" /monitor-pid:-5", 0}, {L" /monitor-pid=12", 0}, {L" /monitor-pid:12 /x", 0},
        {L" /signals:1,2,3,4", 0}, {L" x /monitor-pid:12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszArgs ? std::string(c.pszArgs, c.pszArgs + wcslen(c.pszArgs)) : std::string("null"));
        EXPECT_EQ(c.dwPid, ParseMonitorPid(c.pszArgs));
    }
}

// The warning process is told the minutes of the service's clock after its monitor's
// process: what the service writes is read back; a line that is not exactly that names
// nothing, so that the monitor's own settings apply.
TEST(Signals, MinutesOfTheWarningProcess)
{
    wchar_t sz[32];
    ASSERT_TRUE(FormatWarningMinutes(sz, 32, 9999));
    EXPECT_STREQ(L" /minutes:9999", sz);
    wchar_t szSmall[12];
    EXPECT_FALSE(FormatWarningMinutes(szSmall, 12, 30));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_STREQ(L"", szSmall);
    for (long nMinutes : {0L, -5L}) {
        EXPECT_FALSE(FormatWarningMinutes(sz, 32, nMinutes));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
        EXPECT_STREQ(L"", sz);
    }

    wchar_t szBoth[64];
    ASSERT_TRUE(FormatMonitorPid(szBoth, 64, 4101));
    ASSERT_TRUE(FormatWarningMinutes(szBoth + wcslen(szBoth), static_cast<int>(64 - wcslen(szBoth)), 30));
    const struct {
        const wchar_t* pszArgs;
        int bTaken;
        DWORD dwPid, dwMinutes;
    } cases[] = {
        {szBoth, 1, 4101, 30},
        {L" /minutes:5", 1, 0, 5},
        {L"/MINUTES:0030 ", 1, 0, 30},
        {L" /monitor-pid:77", 1, 77, 0},
        {L"\t/monitor-pid:77\t/minutes:4294967295\t", 1, 77, 4294967295u},
        {L"", 1, 0, 0},
        {L"  ", 1, 0, 0},
        {nullptr, 1, 0, 0},
        {L" /minutes:5 /monitor-pid:77", 0, 0, 0},   // out of order
        {L" /monitor-pid:77/minutes:5", 0, 0, 0},    // no blank between
        {L" /monitor-pid:77 /minutes:", 0, 0, 0},
        {L" /monitor-pid:77 /minutes:0", 0, 0, 0},
        {L" /monitor-pid:77 /minutes:-5", 0, 0, 0},
        {L" /monitor-pid:77 /minutes:4294967296", 0, 0, 0},
        {L" /monitor-pid:77 /minutes:12345678901", 0, 0, 0},
        {L" /monitor-pid:77 /minutes:5x", 0, 0, 0},
        {L" /monitor-pid:77 /minutes=5", 0, 0, 0},
        {L" /monitor-pid:77 /minutes:5 /minutes:6", 0, 0, 0},
        {L" /monitor-pid:77 /monitor-pid:78", 0, 0, 0},
        {L" /monitor-pid:0 /minutes:5", 0, 0, 0},
        {L" /minutesx:5", 0, 0, 0},
        {L" x /minutes:5", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszArgs ? std::string(c.pszArgs, c.pszArgs + wcslen(c.pszArgs)) : std::string("null"));
        KVWarningRequest request;
        request.dwMonitorPid = request.dwMinutes = 99;
        EXPECT_EQ(c.bTaken, ParseWarningArgs(c.pszArgs, &request));
        EXPECT_EQ(c.dwPid, request.dwMonitorPid);
        EXPECT_EQ(c.dwMinutes, request.dwMinutes);
    }
    // The pid alone is still read as before, and a line that also names minutes is not
    // taken for the pid alone.
    EXPECT_EQ(0u, ParseMonitorPid(szBoth));
}

TEST(Signals, RoleCommandLines)
{
    struct Case {
        const wchar_t* pszExe;
        const wchar_t* pszSwitch;
        DWORD dwSession;
        const wchar_t* pszExpected;
    } cases[] = {
        {L"C:\\Kelvane\\KV64.EXE", kMonitorSwitch, 3, L"C:\\Kelvane\\KV64.EXE /monitor:3"},
        {L"C:\\Program Files\\Kelvane\\KV64.EXE", kMonitorSwitch, 12,
         L"\"C:\\Program Files\\Kelvane\\KV64.EXE\" /monitor:12"},
        {L"C:\\Program Files\\Kelvane\\KV64.EXE", kWarningSwitch, 0,
         L"\"C:\\Program Files\\Kelvane\\KV64.EXE\" /msg:0"},
    };
    for (const Case& c : cases) {
        wchar_t sz[kRoleCmdLineChars];
        ASSERT_TRUE(BuildRoleCmdLine(sz, kRoleCmdLineChars, c.pszExe, c.pszSwitch, c.dwSession)) << c.pszExpected;
        EXPECT_STREQ(c.pszExpected, sz);
    }

    // A path that leaves no room for the switch gives no command line at all.
    std::wstring exe = L"C:\\" + std::wstring(240, L'a') + L" b\\KV64.EXE";
    wchar_t sz[kRoleCmdLineChars];
    EXPECT_FALSE(BuildRoleCmdLine(sz, kRoleCmdLineChars, exe.c_str(), kMonitorSwitch, 4000000000UL));
    EXPECT_STREQ(L"", sz);
}

struct Received {
    UINT uMsg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int nCount = 0;
};
Received received;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == GetMyCompanyMsg()) {
        received.uMsg = uMsg;
        received.wParam = wParam;
        received.lParam = lParam;
        ++received.nCount;
        return 0x5A;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST(Signals, ProductMessageSentAndPosted)
{
    EXPECT_EQ(RegisterWindowMessageW(L"TessaroMessage"), GetMyCompanyMsg());
    EXPECT_NE(0u, GetMyCompanyMsg());
    EXPECT_EQ(0, SendMyCompanyMsg(nullptr, KVMSG_MONITOR_RELOAD, 0));
    EXPECT_FALSE(PostMyCompanyMsg(nullptr, KVMSG_SHOW_WARNING, 5));

    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvSignalsTestWnd";
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(hWnd);

    EXPECT_EQ(0x5A, SendMyCompanyMsg(hWnd, KVMSG_ACTIVITY, ACTIVITY_CPU));
    EXPECT_EQ(1, received.nCount);
    EXPECT_EQ(303u, received.wParam);
    EXPECT_EQ(3, received.lParam);

    EXPECT_TRUE(PostMyCompanyMsg(hWnd, KVMSG_SHOW_WARNING, 9));
    EXPECT_EQ(1, received.nCount) << "posted, not sent";
    MSG msg;
    while (PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(2, received.nCount);
    EXPECT_EQ(304u, received.wParam);
    EXPECT_EQ(9, received.lParam);
    DestroyWindow(hWnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

// Finds the section of a loaded image by name.
const IMAGE_SECTION_HEADER* FindSection(HMODULE hModule, const char* pszName)
{
    const BYTE* pBase = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(hModule) & ~static_cast<ULONG_PTR>(3));
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_SECTION_HEADER* pSec = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i) {
        if (strncmp(reinterpret_cast<const char*>(pSec[i].Name), pszName, IMAGE_SIZEOF_SHORT_NAME) == 0)
            return &pSec[i];
    }
    return nullptr;
}

// The probe's answer: the value it saw after an optional write, or ~0 when it failed.
DWORD RunSharedProbe(const std::wstring& args)
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring folder(sz);
    folder = folder.substr(0, folder.find_last_of(L"\\/"));
    ChildProcess probe(L"\"" + folder + L"\\signals_shared_probe.exe\" " + args, folder);
    return probe.bStarted ? probe.WaitForExit(30000) : ~0u;
}

TEST(Signals, SharedDialogWindowLivesInASharedSectionOfTheEngine)
{
    const wchar_t* pszEngine = sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll";
    HMODULE hEngine = LoadLibraryExW(pszEngine, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(hEngine) << "engine library beside the test";
    const IMAGE_SECTION_HEADER* pSec = FindSection(hEngine, ".SDATA");
    ASSERT_TRUE(pSec);
    const DWORD dwWanted = IMAGE_SCN_MEM_SHARED | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE;
    EXPECT_EQ(dwWanted, pSec->Characteristics & dwWanted);
    EXPECT_GE(pSec->Misc.VirtualSize, sizeof(HWND));
    FreeLibrary(hEngine);

    // The handle is the section's one value: here, where this program holds the same code.
    const IMAGE_SECTION_HEADER* pOwn = FindSection(GetModuleHandleW(nullptr), ".SDATA");
    ASSERT_TRUE(pOwn);
    EXPECT_EQ(reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr)) + pOwn->VirtualAddress,
              reinterpret_cast<BYTE*>(&hwndSharedDlgMain));

    // A second process that loads the library sees what this one wrote into it, and the other
    // way round.
    HMODULE hLoaded = LoadLibraryW(pszEngine);
    ASSERT_TRUE(hLoaded);
    const IMAGE_SECTION_HEADER* pLoaded = FindSection(hLoaded, ".SDATA");
    ASSERT_TRUE(pLoaded);
    HWND* phShared = reinterpret_cast<HWND*>(reinterpret_cast<BYTE*>(hLoaded) + pLoaded->VirtualAddress);
    EXPECT_EQ(nullptr, *phShared) << "no dialog is open";
    *phShared = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    EXPECT_EQ(0x1234u, RunSharedProbe(L"/read"));
    EXPECT_EQ(0x5678u, RunSharedProbe(L"/write:5678"));
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x5678)), *phShared);
    *phShared = nullptr;
    EXPECT_EQ(0u, RunSharedProbe(L"/read"));
    FreeLibrary(hLoaded);

    EXPECT_EQ(nullptr, GetSharedDlgMainWnd());
    HWND hFake = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    SetSharedDlgMainWnd(hFake);
    EXPECT_EQ(hFake, GetSharedDlgMainWnd());
    SetSharedDlgMainWnd(nullptr);
    EXPECT_EQ(nullptr, GetSharedDlgMainWnd());
}

} // namespace
