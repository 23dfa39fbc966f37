// The real service against what a standard user or a crash can do, one row each: the names
// the processes once shared created (and set) first by another process, a set quit event
// held across a stop and a start, the service's process killed while its monitors run. In
// every row an idle session is still warned and logged off on time, and a session whose
// user works (real input, reported by its monitor) is kept.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include <string>
#include <vector>
#include "HostProcess.h"
#include "RealServiceRig.h"
#include "ServicesLog.h"
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

double SecondsSince(DWORD dwStart)
{
    return (GetTickCount() - dwStart) / 1000.0;
}

// Events created by this process under a name, set, and held until the object goes.
class HeldNames {
public:
    void Create(const wchar_t* pszName)
    {
        HANDLE h = CreateEventW(nullptr, TRUE, TRUE, pszName);
        EXPECT_NE(nullptr, h) << GetLastError();
        if (h)
            handles.push_back(h);
    }
    ~HeldNames()
    {
        for (HANDLE h : handles)
            CloseHandle(h);
    }

private:
    std::vector<HANDLE> handles;
};

struct Row {
    const char* pszName;
    int bNamesFirst;   // every session event name and the quit event name created first, set
    int bHoldQuit;     // the quit event name held, set, across a stop and a start
    int bKill;         // the service's process killed, then the service started again
    DWORD dwActive;    // session of the user who works
    DWORD dwIdle;      // session left alone
};

class Adversarial : public testing::TestWithParam<Row> {
protected:
    std::wstring exe = HostExeInFolder(TestFolder());
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1] = {};

    void SetUp() override
    {
        DWORD nComputer = MAX_COMPUTERNAME_LENGTH + 1;
        ASSERT_TRUE(GetComputerNameW(szComputer, &nComputer));
        ASSERT_TRUE(WtsScript::Reset());
        ParkPointer();
    }
    void TearDown() override
    {
        RunHost(exe, L"/unload-silent");
        WaitForRunning(false);
        WaitForNoMonitorWindow(10000);
        RemoveSettings();
        WtsScript::Reset();
    }
    WtsSession Session(DWORD dwId, const wchar_t* pszUser) { return {dwId, WTSActive, pszUser, szComputer, L""}; }
};

TEST_P(Adversarial, IdleSessionIsLoggedOffOnTimeAndTheWorkingOneIsKept)
{
    const Row& row = GetParam();
    const std::wstring worker = L"worker" + std::to_wstring(row.dwActive);
    const std::wstring idler = L"idler" + std::to_wstring(row.dwIdle);
    ASSERT_TRUE(WriteOneMinuteSettings({worker, idler}));
    HeldNames held;
    if (row.bNamesFirst) {
        for (DWORD dwId : {row.dwActive, row.dwIdle}) {
            held.Create((L"Global\\KelvaneEventIdle-" + std::to_wstring(dwId)).c_str());
            held.Create((L"Global\\KelvaneEventCancel-" + std::to_wstring(dwId)).c_str());
        }
    }
    if (row.bNamesFirst || row.bHoldQuit)
        held.Create(L"Global\\KelvaneEventQuit");

    // Every scripted session shares this desktop, where one monitor runs: the worker's
    // comes first and gets the desktop's input; the idle session logs on after it.
    ASSERT_TRUE(WtsScript::SetSessions({Session(row.dwActive, worker.c_str())}));
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    long long nMark = log.Mark();
    const std::string activeSwitch = "/monitor:" + std::to_string(row.dwActive);
    const std::string idleSwitch = "/monitor:" + std::to_string(row.dwIdle);
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nMark, activeSwitch, 20000)) << "the worker's session is monitored";
    HWND hFirst = WaitForMonitorWindow(20000);
    ASSERT_TRUE(hFirst) << "its monitor watches the desktop";

    const DWORD dwFirstPid = ServicePid();
    if (row.bKill) {
        const DWORD dwPid = dwFirstPid;
        ASSERT_NE(0u, dwPid);
        HANDLE hService = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwPid);
        ASSERT_NE(nullptr, hService);
        ASSERT_TRUE(TerminateProcess(hService, 1));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hService, 10000));
        CloseHandle(hService);
        EXPECT_TRUE(WaitForNoMonitorWindow(10000)) << "the killed service's monitor ends with it";
    }
    if (row.bHoldQuit) {
        ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
        ASSERT_TRUE(WaitForRunning(false));
        EXPECT_TRUE(WaitForNoMonitorWindow(10000)) << "a stop ends the monitors";
    }
    if (row.bKill || row.bHoldQuit) {
        nMark = log.Mark();
        // Wine's service manager does not see the killed process end and still reports the
        // service running; it starts it again all the same.
        if (row.bKill)
            ASSERT_TRUE(StartServiceAgain());
        else
            ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
        ASSERT_TRUE(WaitForRunning(true));
        for (int i = 0; i < 100 && (ServicePid() == 0 || ServicePid() == dwFirstPid); ++i)
            Sleep(100);
        ASSERT_NE(dwFirstPid, ServicePid()) << "a new service process";
        ASSERT_TRUE(WaitForTrace(nMark, activeSwitch, 20000)) << "the new service monitors the session again";
        ASSERT_TRUE(WaitForMonitorWindow(20000)) << "with a monitor of its own";
    }

    ASSERT_TRUE(WtsScript::ClearRecords());
    ASSERT_TRUE(WtsScript::AddSession(Session(row.dwIdle, idler.c_str())));
    ASSERT_TRUE(SendControl(128));
    ASSERT_TRUE(WaitForTrace(nMark, idleSwitch, 20000)) << "the idle session is monitored";
    const DWORD dwAdmitted = GetTickCount();

    double dWarn = 0, dLogoff = 0;
    int nActiveRecords = 0;
    DWORD dwLastInput = 0;
    while (!dLogoff && SecondsSince(dwAdmitted) < 150) {
        if (GetTickCount() - dwLastInput >= 10000) {
            MoveMouse();
            dwLastInput = GetTickCount();
        }
        for (const WtsRecord& r : WtsScript::GetRecords(nullptr)) {
            if (r.Session() == row.dwActive && (r.Kind() == L"message" || r.Kind() == L"logoff"))
                ++nActiveRecords;
            if (r.Session() != row.dwIdle)
                continue;
            if (r.Kind() == L"message" && !dWarn)
                dWarn = SecondsSince(dwAdmitted);
            if (r.Kind() == L"logoff" && !dLogoff)
                dLogoff = SecondsSince(dwAdmitted);
        }
        Sleep(200);
    }
    EXPECT_NEAR(60.0, dWarn, 5.0) << "the idle session is warned after Timeout";
    EXPECT_NEAR(60.0, dLogoff - dWarn, 5.0) << "and logged off MessageTimeout later";
    EXPECT_EQ(0, nActiveRecords) << "the working user is neither warned nor logged off";
    EXPECT_EQ(1, CountProcessStarts(nMark, activeSwitch)) << "one monitor per session";
    EXPECT_EQ(1, CountProcessStarts(nMark, idleSwitch));
    EXPECT_TRUE(FindWindowW(L"KELVANE_MONITOR", nullptr)) << "the worker's monitor still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Adversarial,
    testing::Values(Row{"NamesCreatedFirst", 1, 0, 0, 40, 41}, Row{"QuitEventHeldAcrossARestart", 0, 1, 0, 42, 43},
                    Row{"ServiceProcessKilled", 0, 0, 1, 44, 45}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.pszName); });

}  // namespace
