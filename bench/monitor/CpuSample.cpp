// bench_cpusample: what one processor sample of the session monitor costs with many processes
// in the session. Starts the given number of idle processes of its own in this session, then
// times samples of the session's load (one process list each) against samples of the whole
// computer's load, and prints the median, the 99th percentile and the maximum of each.
#include "foundation/CpuUsage.h"
#include "foundation/WtsApi32.h"
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <vector>

namespace {

double Percentile(std::vector<double> values, double dShare)
{
    std::sort(values.begin(), values.end());
    size_t i = static_cast<size_t>(dShare * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

template <typename F>
std::vector<double> Time(int nSamples, F sample)
{
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    std::vector<double> us;
    for (int i = 0; i < nSamples; ++i) {
        QueryPerformanceCounter(&t0);
        sample();
        QueryPerformanceCounter(&t1);
        us.push_back(static_cast<double>(t1.QuadPart - t0.QuadPart) * 1e6 / static_cast<double>(freq.QuadPart));
        Sleep(5);
    }
    return us;
}

void Print(const char* pszWhat, const std::vector<double>& us)
{
    printf("%-44s median %8.1f us, 99th percentile %8.1f us, max %8.1f us\n", pszWhat, Percentile(us, 0.5),
           Percentile(us, 0.99), *std::max_element(us.begin(), us.end()));
}

} // namespace

// usage: bench_cpusample [PROCESSES=200] [SAMPLES=500]; "/child" is one of the idle processes.
int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && wcscmp(argv[1], L"/child") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    const int nProcesses = argc > 1 ? _wtoi(argv[1]) : 200;
    const int nSamples = argc > 2 ? _wtoi(argv[2]) : 500;
    if (!CanGetSessionCpuUsage()) {
        fprintf(stderr, "this system lists no session's processes with their times\n");
        return 1;
    }
    DWORD dwSession = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &dwSession);
    wchar_t szSelf[MAX_PATH];
    GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    wchar_t szCmd[MAX_PATH + 16];
    _snwprintf(szCmd, MAX_PATH + 16, L"\"%s\" /child", szSelf);
    szCmd[MAX_PATH + 15] = 0;
    HANDLE hJob = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &limit, sizeof(limit));
    std::vector<HANDLE> children;
    for (int i = 0; i < nProcesses; ++i) {
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi;
        if (!CreateProcessW(nullptr, szCmd, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
            break;
        AssignProcessToJobObject(hJob, pi.hProcess);
        ResumeThread(pi.hThread);
        CloseHandle(pi.hThread);
        children.push_back(pi.hProcess);
    }
    Sleep(2000);
    LPWSTR pRecords = nullptr;
    DWORD dwListed = 0;
    if (WtsApi32::WTSEnumerateProcessesExW(WTS_CURRENT_SERVER_HANDLE, dwSession, &pRecords, &dwListed))
        WtsApi32::WTSFreeProcessInfoEx(pRecords, dwListed);
    printf("session %lu: %d idle processes started, %lu processes listed in the session\n",
           static_cast<unsigned long>(dwSession), static_cast<int>(children.size()),
           static_cast<unsigned long>(dwListed));

    GetOwnSessionCpuUsage();
    GetCpuUsage();
    Print("sample of the session's load (one list)", Time(nSamples, [] { GetOwnSessionCpuUsage(); }));
    Print("sample of the whole computer's load", Time(nSamples, [] { GetCpuUsage(); }));
    // The two parts of the session's sample: the system's list, and the rule over it.
    Print("  the list of the session's processes alone", Time(nSamples, [dwSession] {
              LPWSTR p = nullptr;
              DWORD n = 0;
              if (WtsApi32::WTSEnumerateProcessesExW(WTS_CURRENT_SERVER_HANDLE, dwSession, &p, &n))
                  WtsApi32::WTSFreeProcessInfoEx(p, n);
          }));
    std::vector<ProcessCpuTime> times;
    for (DWORD i = 0; i < dwListed; ++i)
        times.push_back({dwSession, 1000 + 4 * i, 100000ULL * i});
    SessionCpuSampler sampler;
    ULONGLONG qwCapacity = 1;
    Print("  the sampler's rule alone over as many", Time(nSamples, [&] {
              qwCapacity += 10000000;
              for (ProcessCpuTime& t : times)
                  t.qwTime += 1000;
              sampler.Sample(qwCapacity, dwSession, times.data(), times.size());
          }));

    for (HANDLE h : children) {
        TerminateProcess(h, 0);
        CloseHandle(h);
    }
    CloseHandle(hJob);
    return 0;
}
