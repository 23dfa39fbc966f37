// The real service with its real monitor on this desktop: the user's answer to the
// full-screen warning keeps the session whatever input is monitored, and a close request
// sent to the monitor's window by another program leaves the session watched; a window of the
// monitor's class that another program made and never answers takes nothing from the monitor;
// a monitor that another program ends is replaced, and the session stays watched.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include <string>
#include <thread>
#include <vector>
#include "HostProcess.h"
#include "RealServiceRig.h"
#include "ServicesLog.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/res/EventMessages.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
#include "tests/common/ImpostorWindow.h"
#include "tests/common/MsgExProbe.h"
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

double SecondsSince(DWORD dwStart)
{
    return (GetTickCount() - dwStart) / 1000.0;
}

std::wstring ComputerName()
{
    wchar_t sz[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(sz, &n) ? sz : L"";
}

DWORD WindowPid(HWND hWnd)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    return dwPid;
}

// The service loaded with one scripted active session and the settings already written; its
// monitor's window on this desktop. Unloads the service and removes the script again.
class ServiceWithSession {
public:
    ServiceWithSession(DWORD dwSession, const wchar_t* pszUser)
        : exe(HostExeInFolder(TestFolder())), strMonitor("/monitor:" + std::to_string(dwSession))
    {
        EXPECT_TRUE(WtsScript::SetSessions({{dwSession, WTSActive, pszUser, ComputerName(), L""}}));
        ParkPointer();
        EXPECT_TRUE(log.Open());
        nMark = log.Mark();
        EXPECT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
        EXPECT_TRUE(WaitForRunning(true));
        EXPECT_TRUE(WaitForTrace(nMark, strMonitor, 20000));
        dwAdmitted = GetTickCount();
        hMonitor = WaitForMonitorWindow(20000);
    }
    ~ServiceWithSession()
    {
        EXPECT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
        EXPECT_TRUE(WaitForRunning(false));
        RemoveSettings();
        WtsScript::Reset();
    }
    ServiceWithSession(const ServiceWithSession&) = delete;
    ServiceWithSession& operator=(const ServiceWithSession&) = delete;

    const std::wstring exe;
    const std::string strMonitor;
    ServicesLog log;
    long long nMark = 0;
    DWORD dwAdmitted = 0;
    HWND hMonitor = nullptr;
};

struct InputCase {
    const char* pszName;
    int bKB, bMouse, bCPU;
};

class AnswerKeepsTheSession : public testing::TestWithParam<InputCase> {};

// "Timeout" 1 and "MessageTimeout" 1, the full-screen warning: the user answers the first
// warning with OK as soon as it shows. The session is not logged off when the warning would
// have ended, and the next warning comes "Timeout" after the answer. The processor counts
// only when the session is fully loaded ("PercentCPU" 100), which it never is here.
TEST_P(AnswerKeepsTheSession, OkOnTheFullScreenWarning)
{
    const InputCase c = GetParam();
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WriteOneMinuteSettings({}, {}, [c](MyOpts& opts) {
        opts.bFullScreen = 1;
        opts.bMonitorKB = c.bKB;
        opts.bMonitorMouse = c.bMouse;
        opts.bMonitorCPU = c.bCPU;
        opts.nPercentCPU = 100;
    }));
    ServiceWithSession service(3, L"bob");
    ASSERT_TRUE(service.hMonitor);
    const DWORD dwMonitorPid = WindowPid(service.hMonitor);

    HWND hFirst = FindMsgEx(dwMonitorPid, nullptr, 120000);
    ASSERT_TRUE(hFirst) << "the full-screen warning";
    const double dWarned = SecondsSince(service.dwAdmitted);
    EXPECT_NEAR(60.0, dWarned, 5.0);
    const std::string strWarning = "/msg:3 /monitor-pid:" + std::to_string(dwMonitorPid) + " /minutes:1";
    EXPECT_NE(std::string::npos, TraceSince(service.nMark).find(strWarning))
        << "the warning process is told its monitor and the minutes of the clock";
    ASSERT_TRUE(CloseMsgEx(hFirst, MsgExClose::FirstButton));
    const DWORD dwAnswered = GetTickCount();

    HWND hSecond = FindMsgEx(dwMonitorPid, hFirst, 120000);
    const double dNext = SecondsSince(dwAnswered);
    ASSERT_TRUE(hSecond) << "warned again";
    EXPECT_NEAR(60.0, dNext, 5.0) << "the next warning comes Timeout after the answer";
    EXPECT_GT(SecondsSince(service.dwAdmitted), dWarned + 60.0) << "past the end of the first warning";
    EXPECT_TRUE(WtsScript::GetRecords(L"logoff").empty()) << "not logged off when the warning would have ended";
    EXPECT_TRUE(WtsScript::GetRecords(L"message").empty()) << "both warnings full-screen";
    CloseMsgEx(hSecond, MsgExClose::FirstButton);
}

INSTANTIATE_TEST_SUITE_P(Inputs, AnswerKeepsTheSession,
                         testing::Values(InputCase{"KeyboardOff", 0, 1, 0}, InputCase{"MouseOff", 1, 0, 0},
                                         InputCase{"InputOffProcessorOn", 0, 0, 1}),
                         [](const testing::TestParamInfo<InputCase>& info) { return info.param.pszName; });

// Another program sends WM_CLOSE to the monitor's window (as a plain taskkill does); the user
// then presses a key every 10 s for two minutes, with "Timeout" 1. The session is never
// warned while the keys go on, and the monitor still has its window.
TEST(EndToEndMonitor, CloseRequestFromAnotherProgramLeavesTheSessionWatched)
{
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WriteOneMinuteSettings({}));
    ServiceWithSession service(4, L"carol");
    HWND hMonitor = service.hMonitor;
    ASSERT_TRUE(hMonitor);
    DWORD_PTR dwResult = 0;
    SendMessageTimeoutW(hMonitor, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &dwResult);
    PostMessageW(hMonitor, WM_CLOSE, 0, 0);

    const DWORD dwStart = GetTickCount();
    for (int nKey = 0; nKey <= 12; ++nKey) {
        while (SecondsSince(dwStart) < 10.0 * nKey)
            Sleep(100);
        PressKey();
    }
    EXPECT_TRUE(WtsScript::GetRecords(L"message").empty()) << "never warned while the keys go on";
    EXPECT_EQ(0, CountProcessStarts(service.nMark, "/msg:4"));
    EXPECT_TRUE(WtsScript::GetRecords(L"logoff").empty());
    EXPECT_TRUE(IsWindow(hMonitor)) << "the monitor keeps its window";
    EXPECT_EQ(1, CountProcessStarts(service.nMark, "/monitor:4"));
}

// Another program ends the monitor's process (TerminateProcess); the user then presses a key
// every 10 s, with "Timeout" 1, until a quarter of a minute past the time the warning would
// have come had nothing reported the keys. A new monitor of the session starts and reports
// them: the session is never warned.
TEST(EndToEndMonitor, AMonitorEndedByAnotherProgramIsReplacedAndTheSessionStaysWatched)
{
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WriteOneMinuteSettings({}));
    ServiceWithSession service(6, L"erin");
    ASSERT_TRUE(service.hMonitor);
    const DWORD dwFirstPid = WindowPid(service.hMonitor);
    HANDLE hFirst = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwFirstPid);
    ASSERT_TRUE(hFirst) << GetLastError();
    EXPECT_TRUE(TerminateProcess(hFirst, 1));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hFirst, 20000));
    CloseHandle(hFirst);
    const DWORD dwEnded = GetTickCount();

    HWND hSecond = nullptr;
    for (DWORD dwStart = GetTickCount(); !hSecond && GetTickCount() - dwStart < 20000; Sleep(100)) {
        HWND h = FindMonitorWindow(0);
        if (h && WindowPid(h) != dwFirstPid)
            hSecond = h;
    }
    ASSERT_TRUE(hSecond) << "a new monitor";
    for (int nKey = 0; nKey <= 7; ++nKey) {
        while (SecondsSince(dwEnded) < 10.0 * nKey)
            Sleep(100);
        PressKey();
    }
    while (SecondsSince(dwEnded) < 75.0)
        Sleep(100);
    EXPECT_TRUE(WtsScript::GetRecords(L"message").empty()) << "never warned while the keys go on";
    EXPECT_EQ(0, CountProcessStarts(service.nMark, "/msg:6"));
    EXPECT_TRUE(WtsScript::GetRecords(L"logoff").empty());
    EXPECT_TRUE(IsWindow(hSecond)) << "the new monitor runs on";
    EXPECT_EQ(2, CountProcessStarts(service.nMark, "/monitor:6"));
}

// A window of the monitor's class, made by this program on a thread that never takes a
// message, before the service starts: the service's monitor runs beside it (and says so once
// in the event log), its full-screen warning reaches the real monitor, and the utility's
// reload to the monitor windows returns with the real monitor's answer alone.
TEST(EndToEndMonitor, AWindowOfTheClassThatNeverAnswersTakesNothingFromTheMonitor)
{
    ImpostorWindow impostor;
    HWND hImpostor = impostor.Wait();
    ASSERT_TRUE(hImpostor);
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WriteOneMinuteSettings({}, {}, [](MyOpts& opts) { opts.bFullScreen = 1; }));
    {
        ServiceWithSession service(5, L"dave");
        HWND hMonitor = FindMonitorWindow(0);
        for (DWORD dwStart = GetTickCount(); !hMonitor && GetTickCount() - dwStart < 20000; Sleep(100))
            hMonitor = FindMonitorWindow(0);
        ASSERT_TRUE(hMonitor) << "the service's monitor runs beside the impostor";
        EXPECT_NE(hImpostor, hMonitor);
        const DWORD dwMonitorPid = WindowPid(hMonitor);

        HWND hBox = FindMsgEx(dwMonitorPid, nullptr, 120000);
        ASSERT_TRUE(hBox) << "the warning reaches the real monitor";
        EXPECT_EQ(hMonitor, GetWindow(hBox, GW_OWNER));
        EXPECT_TRUE(CloseMsgEx(hBox, MsgExClose::FirstButton));
        // The monitor puts its window back once the box's loop has ended; until then it
        // answers nothing.
        for (DWORD dwStart = GetTickCount(); IsWindowVisible(hMonitor) && GetTickCount() - dwStart < 20000;)
            Sleep(50);
        EXPECT_FALSE(IsWindowVisible(hMonitor));

        const ReloadPastImpostor reload = SendReloadPastImpostor(impostor);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), reload.dwWait) << "the reload waits for no hung window";
        EXPECT_EQ(1, reload.nAnswered) << "the monitor answered, the impostor did not";
        EXPECT_TRUE(IsWindow(hMonitor)) << "and the monitor runs on";
        EXPECT_EQ(1, CountProcessStarts(service.nMark, "/monitor:5"));

        int nReports = 0;
        for (const TracedEvent& e : service.log.EventsSince(service.nMark)) {
            if (e.dwId == MSG_FOREIGN_MONITOR_WINDOW) {
                ++nReports;
                ASSERT_EQ(2u, e.strings.size());
                EXPECT_NE(std::wstring::npos, e.strings[1].find(L".exe")) << "names the other program";
            }
        }
        EXPECT_EQ(1, nReports) << "reported once";
    }
}

}  // namespace
