// Tests of the processor load: the sampler's arithmetic and the measurement of this computer.
#include "foundation/CpuUsage.h"
#include "tests/standins/wtsapi32/WtsScript.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {

ULONGLONG Ticks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

DWORD WINAPI Spin(void* p)
{
    std::atomic<int>* pStop = static_cast<std::atomic<int>*>(p);
    volatile unsigned n = 0;
    while (!pStop->load())
        n = n + 1;
    return 0;
}

// Must run first in this program: the first call measures since the computer started.
TEST(CpuUsageOnThisComputer, FirstCallIsTheAverageSinceStart)
{
    ASSERT_NE(0, CanGetCpuUsage());
    FILETIME ftIdle, ftKernel, ftUser;
    ASSERT_TRUE(GetSystemTimes(&ftIdle, &ftKernel, &ftUser));
    unsigned uFirst = GetCpuUsage();
    ULONGLONG qwTotal = Ticks(ftKernel) + Ticks(ftUser);
    ASSERT_NE(0u, qwTotal);
    unsigned uExpected = static_cast<unsigned>((qwTotal - Ticks(ftIdle)) * 100 / qwTotal);
    EXPECT_LE(uFirst, uExpected + 1);
    EXPECT_GE(uFirst + 1, uExpected);
}

TEST(CpuUsageOnThisComputer, BusyLoopOnEveryCoreReadsHighAndAnIdleIntervalLower)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // Other programs share this computer: the quietest of a few idle seconds counts.
    unsigned uIdle = 101;
    for (int i = 0; i < 5 && uIdle >= 50; ++i) {
        GetCpuUsage();
        Sleep(1000);
        uIdle = std::min(uIdle, GetCpuUsage());
    }

    std::atomic<int> bStop{0};
    std::vector<HANDLE> threads;
    for (DWORD i = 0; i < si.dwNumberOfProcessors; ++i) {
        threads.push_back(CreateThread(nullptr, 0, Spin, &bStop, 0, nullptr));
    }
    Sleep(200);
    GetCpuUsage();
    Sleep(1000);
    unsigned uBusy = GetCpuUsage();
    bStop = 1;
    for (HANDLE h : threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    printf("idle interval %u%%, busy interval %u%%, %lu processors\n", uIdle, uBusy, si.dwNumberOfProcessors);
    EXPECT_GE(uBusy, 90u);
    EXPECT_LE(uBusy, 100u);
    EXPECT_LT(uIdle, uBusy);
}

// The session's rule, sample after sample: capacity is every processor's time in the span
// (here 1000 units a sample); session 5 is this session, session 6 another.
TEST(SessionCpuSamplerTests, OnlyThisSessionsProcessesCount)
{
    const ULONGLONG kNearWrap = 0xFFFFFFFFFFFFFF00ULL;
    struct Step {
        const char* pszWhat;
        ULONGLONG qwCapacity;
        std::vector<ProcessCpuTime> processes;
        unsigned uExpected;
    };
    const Step steps[] = {
        {"first sample: the start, never a load", 1000, {{5, 10, 5000}, {6, 20, 9000}}, 0},
        {"neither busy", 2000, {{5, 10, 5000}, {6, 20, 9000}}, 0},
        {"this session busy", 3000, {{5, 10, 5600}, {6, 20, 9000}}, 60},
        {"another session busy", 4000, {{5, 10, 5600}, {6, 20, 9900}}, 0},
        {"both busy: this session's share only", 5000, {{5, 10, 5850}, {6, 20, 10400}}, 25},
        {"two processes of this session add up, truncated", 6000, {{5, 10, 6350}, {5, 11, 499}, {6, 20, 10400}}, 99},
        {"a process that ended between samples counts no more", 7000, {{5, 11, 799}, {6, 20, 10400}}, 30},
        {"a new process counts with all its time", 8000, {{5, 11, 799}, {5, 12, 150}}, 15},
        {"an id taken by a new process: its own time", 9000, {{5, 11, 40}, {5, 12, 150}}, 4},
        {"no capacity elapsed: 0, the sample is kept", 9000, {{5, 11, 900}, {5, 12, 150}}, 0},
        {"the next span counts from the kept sample", 10000, {{5, 11, 540}, {5, 12, 150}}, 50},
        {"more busy than capacity reads 100", 11000, {{5, 11, 2000}, {5, 12, 150}}, 100},
        {"an other session's process with this one's id", 12000, {{6, 11, 5000}, {5, 12, 150}}, 0},
        {"near the counter's end", kNearWrap, {{5, 12, 150}}, 0},
        {"across the counter's wrap", kNearWrap + 1000, {{5, 12, 650}}, 50},
    };
    SessionCpuSampler sampler;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        EXPECT_EQ(step.uExpected, sampler.Sample(step.qwCapacity, 5, step.processes.data(), step.processes.size()));
    }
}

TEST(CpuLoadSamplerTests, IntervalsTable)
{
    struct Step { ULONGLONG qwIdle, qwKernel, qwUser; unsigned uExpected; ULONGLONG qwKeptKernel; };
    const Step steps[] = {
        { 0, 0, 0, 0, 0 },                        // all zero: not measured, nothing kept
        { 600, 800, 200, 40, 800 },               // first sample: since start, (1000-600)/1000
        { 600, 800, 200, 0, 800 },                // no time elapsed
        { 1600, 1800, 200, 0, 1800 },             // fully idle
        { 1600, 2300, 700, 100, 2300 },           // fully busy
        { 1700, 2400, 799, 49, 2400 },            // truncated: 99 of 199 busy
        { 1900, 2500, 799, 0, 2500 },             // more idle than elapsed
        { 1900, 2500, 799, 0, 2500 },
    };
    CpuLoadSampler s;
    for (const Step& st : steps) {
        EXPECT_EQ(st.uExpected, s.Sample(st.qwIdle, st.qwKernel, st.qwUser)) << st.qwKernel << "/" << st.qwUser;
        EXPECT_EQ(st.qwKeptKernel, s.qwKernel);
    }
}

// Under the terminal-services stand-in, this program's own processor time is moved out of
// its session and back: while this program spins on every processor, its session reads the
// load only while the program is listed in it, and the session it was moved to reads it then.
TEST(SessionCpuUsageOnThisComputer, ABusyProcessOutsideTheSessionDoesNotCount)
{
    ASSERT_NE(0, CanGetSessionCpuUsage());
    DWORD dwOwn = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &dwOwn));
    const DWORD dwOther = dwOwn + 40;
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    std::atomic<int> bStop{0};
    std::vector<HANDLE> threads;
    for (DWORD i = 0; i < si.dwNumberOfProcessors; ++i)
        threads.push_back(CreateThread(nullptr, 0, Spin, &bStop, 0, nullptr));
    // The highest of three one-second readings of the session.
    auto readSession = [](DWORD dwSession) {
        unsigned uHighest = 0;
        GetSessionCpuUsage(dwSession);
        for (int i = 0; i < 3; ++i) {
            Sleep(1000);
            uHighest = std::max(uHighest, GetSessionCpuUsage(dwSession));
        }
        return uHighest;
    };
    const unsigned uInside = readSession(dwOwn);
    ASSERT_TRUE(WtsScript::SetProcessSession(GetCurrentProcessId(), dwOther));
    const unsigned uMovedOut = readSession(dwOwn);
    const unsigned uWhereItWent = readSession(dwOther);
    ASSERT_TRUE(WtsScript::SetProcessSession(GetCurrentProcessId(), 0xFFFFFFFF));
    const unsigned uBack = readSession(dwOwn);
    bStop = 1;
    for (HANDLE h : threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    printf("this session %u%%, with the program moved out %u%%, the session it went to %u%%, back %u%%\n", uInside,
           uMovedOut, uWhereItWent, uBack);
    // The rest of the session (the prefix's idle helpers) is far below a program that keeps
    // every processor busy, however loaded this computer is.
    EXPECT_GT(uInside, uMovedOut);
    EXPECT_GT(uWhereItWent, uMovedOut);
    EXPECT_GT(uBack, uMovedOut);
    EXPECT_LE(uMovedOut, 2u) << "a busy process outside the session does not count";
}

} // namespace
