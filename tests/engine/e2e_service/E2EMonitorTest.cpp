// The real service with its real monitor on this desktop: the user's answer to the
// full-screen warning keeps the session whatever input is monitored, and a close request
// sent to the monitor's window by another program leaves the session watched.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>
#include <string>
#include <vector>
#include "HostProcess.h"
#include "RealServiceRig.h"
#include "ServicesLog.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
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
    ASSERT_TRUE(WtsScript::SetSessions({{3, WTSActive, L"bob", ComputerName(), L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({}, {}, [c](MyOpts& opts) {
        opts.bFullScreen = 1;
        opts.bMonitorKB = c.bKB;
        opts.bMonitorMouse = c.bMouse;
        opts.bMonitorCPU = c.bCPU;
        opts.nPercentCPU = 100;
    }));
    ParkPointer();
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    const long long nMark = log.Mark();
    const std::wstring exe = HostExeInFolder(TestFolder());

    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nMark, "/monitor:3", 20000));
    const DWORD dwAdmitted = GetTickCount();
    HWND hMonitor = WaitForMonitorWindow(20000);
    ASSERT_TRUE(hMonitor);
    const DWORD dwMonitorPid = WindowPid(hMonitor);

    HWND hFirst = FindMsgEx(dwMonitorPid, nullptr, 120000);
    ASSERT_TRUE(hFirst) << "the full-screen warning";
    const double dWarned = SecondsSince(dwAdmitted);
    EXPECT_NEAR(60.0, dWarned, 5.0);
    EXPECT_NE(std::string::npos, TraceSince(nMark).find("/msg:3 /monitor-pid:" + std::to_string(dwMonitorPid)))
        << "the warning process is told its monitor";
    ASSERT_TRUE(CloseMsgEx(hFirst, MsgExClose::FirstButton));
    const DWORD dwAnswered = GetTickCount();

    HWND hSecond = FindMsgEx(dwMonitorPid, hFirst, 120000);
    const double dNext = SecondsSince(dwAnswered);
    ASSERT_TRUE(hSecond) << "warned again";
    EXPECT_NEAR(60.0, dNext, 5.0) << "the next warning comes Timeout after the answer";
    EXPECT_GT(SecondsSince(dwAdmitted), dWarned + 60.0) << "past the end of the first warning";
    EXPECT_TRUE(WtsScript::GetRecords(L"logoff").empty()) << "not logged off when the warning would have ended";
    EXPECT_TRUE(WtsScript::GetRecords(L"message").empty()) << "both warnings full-screen";
    CloseMsgEx(hSecond, MsgExClose::FirstButton);

    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(false));
    RemoveSettings();
    WtsScript::Reset();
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
    ASSERT_TRUE(WtsScript::SetSessions({{4, WTSActive, L"carol", ComputerName(), L""}}));
    ASSERT_TRUE(WriteOneMinuteSettings({}));
    ParkPointer();
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    const long long nMark = log.Mark();
    const std::wstring exe = HostExeInFolder(TestFolder());

    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(true));
    ASSERT_TRUE(WaitForTrace(nMark, "/monitor:4", 20000));
    HWND hMonitor = WaitForMonitorWindow(20000);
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
    EXPECT_EQ(0, CountProcessStarts(nMark, "/msg:4"));
    EXPECT_TRUE(WtsScript::GetRecords(L"logoff").empty());
    EXPECT_TRUE(IsWindow(hMonitor)) << "the monitor keeps its window";
    EXPECT_EQ(1, CountProcessStarts(nMark, "/monitor:4"));

    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(WaitForRunning(false));
    RemoveSettings();
    WtsScript::Reset();
}

}  // namespace
