// Cost of monitored sessions in the service: memory and processor time per idle session,
// how long a stop takes, and how far each log-off lands from its due time, for 1, 100, 500
// and 2000 sessions.
//
// The service's own per-session threads run here with their real events, real clock and
// real waits; only what reaches outside the process (the monitor start, the message, the
// log-off) is recorded instead of done. In the log-off pass "Timeout" 1 and
// "MessageTimeout" 1 come due 2 minutes after each session's start.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "engine/service/session/KVThread.h"
#include "engine/service/session/Monitoring.h"

namespace {

const DWORD kFirstSession = 80000;
// Longer than the longest wait of a thread, so that every thread wakes at least once.
DWORD dwIdleSeconds = 65;
int bLogoffPass = 1;

class BenchOps : public KVThreadOps {
public:
    long nTimeout = 100000;
    long nMessageTimeout = 1;
    std::vector<LONG> startedAt;  // real tick of the clock's start, per session
    std::vector<LONG> loggedOffAt;
    volatile LONG nStarted = 0;
    volatile LONG nLoggedOff = 0;

    explicit BenchOps(int nSessions) : startedAt(nSessions), loggedOffAt(nSessions) {}

    DWORD GetTickCount() override { return ::GetTickCount(); }
    // Tick at which the last thread came out of its wait through its wake-up event.
    volatile LONG dwLastWoken = 0;
    DWORD WaitForSignals(DWORD nCount, const HANDLE* phWait, DWORD dwMs) override
    {
        const DWORD dwWait = GetSystemThreadOps().WaitForSignals(nCount, phWait, dwMs);
        if (dwWait == WAIT_OBJECT_0 + nCount - 1)
            InterlockedExchange(&dwLastWoken, static_cast<LONG>(::GetTickCount()));
        return dwWait;
    }
    void ReadTimeouts(long* pnTimeout, long* pnMessageTimeout) override
    {
        *pnTimeout = nTimeout;
        *pnMessageTimeout = nMessageTimeout;
    }
    int IsEnabled() override { return 1; }
    void ReadWarningOptions(KVWarningOptions& opts) override { opts.nMessageTimeout = nMessageTimeout; }
    int CreateSessionEvents(HANDLE* phIdle, HANDLE* phCancel) override
    {
        return GetSystemThreadOps().CreateSessionEvents(phIdle, phCancel);
    }
    HANDLE GetQuitEvent() override { return GetSystemThreadOps().GetQuitEvent(); }
    int StartInSession(DWORD dwSessionId, const wchar_t*, const KVMonitorSignals*, DWORD*, HANDLE*) override
    {
        InterlockedExchange(&startedAt[dwSessionId - kFirstSession], static_cast<LONG>(::GetTickCount()));
        InterlockedIncrement(&nStarted);
        return 1;
    }
    void PauseBeforeRetry(DWORD dwMs, HANDLE hWake) override { GetSystemThreadOps().PauseBeforeRetry(dwMs, hWake); }
    int IsSessionActive(DWORD) override { return 1; }
    int SendSessionMessage(DWORD, const wchar_t*, const wchar_t*, DWORD) override { return 1; }
    int LogoffSession(DWORD dwSessionId) override
    {
        InterlockedExchange(&loggedOffAt[dwSessionId - kFirstSession], static_cast<LONG>(::GetTickCount()));
        InterlockedIncrement(&nLoggedOff);
        return 1;
    }
    int GetExePath(wchar_t* pszPath, int nPathChars) override
    {
        wcsncpy(pszPath, L"C:\\Kelvane\\KV64.EXE", static_cast<size_t>(nPathChars));
        return 1;
    }
};

// Committed private memory of the process (heap, thread stacks and their guard pages),
// summed over its address space: the same walk on Windows and under Wine.
SIZE_T PrivateBytes()
{
    SIZE_T cb = 0;
    MEMORY_BASIC_INFORMATION mbi;
    for (BYTE* p = nullptr; VirtualQuery(p, &mbi, sizeof(mbi)) == sizeof(mbi);
         p = static_cast<BYTE*>(mbi.BaseAddress) + mbi.RegionSize) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE)
            cb += mbi.RegionSize;
    }
    return cb;
}

// Resident memory of the process in bytes: under Wine the host's own count (VmRSS), read
// through the Z: drive; on Windows the working set.
SIZE_T ResidentBytes()
{
    FILE* f = _wfopen(L"Z:\\proc\\self\\status", L"r");
    if (f) {
        char szLine[256];
        unsigned long nKiB = 0;
        while (fgets(szLine, sizeof(szLine), f)) {
            if (sscanf(szLine, "VmRSS: %lu", &nKiB) == 1)
                break;
        }
        fclose(f);
        if (nKiB)
            return static_cast<SIZE_T>(nKiB) * 1024;
    }
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.WorkingSetSize;
}

unsigned long long CpuTime100ns()
{
    FILETIME ftCreate, ftExit, ftKernel, ftUser;
    GetProcessTimes(GetCurrentProcess(), &ftCreate, &ftExit, &ftKernel, &ftUser);
    ULARGE_INTEGER k, u;
    k.LowPart = ftKernel.dwLowDateTime;
    k.HighPart = ftKernel.dwHighDateTime;
    u.LowPart = ftUser.dwLowDateTime;
    u.HighPart = ftUser.dwHighDateTime;
    return k.QuadPart + u.QuadPart;
}

bool WaitFor(volatile LONG& n, LONG nTarget, DWORD dwMs)
{
    const DWORD dwStart = ::GetTickCount();
    while (n < nTarget) {
        if (::GetTickCount() - dwStart > dwMs)
            return false;
        Sleep(10);
    }
    return true;
}

void StartSessions(int nSessions)
{
    for (int i = 0; i < nSessions; i++) {
        KVThread* pThread = new KVThread(kFirstSession + i);
        _snwprintf(pThread->szUserName, kAccountNameChars, L"bench%d", i);
        {
            CritSecLock lock(KVThread::critSec);
            KVThread::list.AddTail(pThread);
        }
        if (!pThread->Start(0))
            delete pThread;
    }
}

// Stops every thread as the service's stop does; returns the milliseconds until the last
// one has gone.
DWORD EndSessions(DWORD* pdwStart = nullptr)
{
    const DWORD dwStart = ::GetTickCount();
    if (pdwStart)
        *pdwStart = dwStart;
    SetSessionThreadsQuit(1);
    while (KVThread::GetThreadCount() > 0)
        Sleep(1);
    const DWORD dwMs = ::GetTickCount() - dwStart;
    SetSessionThreadsQuit(0);
    return dwMs;
}

int Run(int nSessions)
{
    BenchOps idle(nSessions);
    KVThread::pOps = &idle;
    const SIZE_T cbBefore = PrivateBytes();
    const SIZE_T cbResidentBefore = ResidentBytes();
    StartSessions(nSessions);
    if (!WaitFor(idle.nStarted, nSessions, 60000)) {
        fprintf(stderr, "only %ld of %d sessions started\n", idle.nStarted, nSessions);
        EndSessions();
        return 0;
    }
    Sleep(2000);
    const SIZE_T cbAfter = PrivateBytes();
    const SIZE_T cbResidentAfter = ResidentBytes();
    const unsigned long long qwCpu0 = CpuTime100ns();
    const DWORD dwWall0 = ::GetTickCount();
    Sleep(dwIdleSeconds * 1000);
    const double dCpuMs = (CpuTime100ns() - qwCpu0) / 10000.0;
    const double dWallMs = ::GetTickCount() - dwWall0;
    DWORD dwStopStart = 0;
    const DWORD dwStopMs = EndSessions(&dwStopStart);
    const DWORD dwWokenMs = idle.dwLastWoken ? static_cast<DWORD>(idle.dwLastWoken) - dwStopStart : 0;

    BenchOps logoff(nSessions);
    logoff.nTimeout = 1;
    logoff.nMessageTimeout = 1;
    KVThread::pOps = &logoff;
    const DWORD dwDueAfter = 2 * 60000;
    if (bLogoffPass) {
        StartSessions(nSessions);
        WaitFor(logoff.nLoggedOff, nSessions, dwDueAfter + 30000);
    }
    long nMaxLate = 0, nMinLate = 0x7FFFFFFF;
    double dSumLate = 0;
    int nWithin2s = 0;
    for (int i = 0; bLogoffPass && i < nSessions; i++) {
        const long nLate = static_cast<long>(static_cast<DWORD>(logoff.loggedOffAt[i]) -
                                             static_cast<DWORD>(logoff.startedAt[i]) - dwDueAfter);
        nMaxLate = nLate > nMaxLate ? nLate : nMaxLate;
        nMinLate = nLate < nMinLate ? nLate : nMinLate;
        dSumLate += nLate;
        nWithin2s += nLate >= -100 && nLate <= 2000;
    }
    EndSessions();

    const double dMemPerSession = (static_cast<double>(cbAfter) - static_cast<double>(cbBefore)) / nSessions / 1024.0;
    const double dResidentPerSession =
        (static_cast<double>(cbResidentAfter) - static_cast<double>(cbResidentBefore)) / nSessions / 1024.0;
    const double dCpuPct = 100.0 * dCpuMs / dWallMs;
    printf("%9d %12.1f %12.1f %12.4f %12.7f %8lu %8lu", nSessions, dResidentPerSession, dMemPerSession, dCpuPct,
           dCpuPct / nSessions, static_cast<unsigned long>(dwStopMs), static_cast<unsigned long>(dwWokenMs));
    if (bLogoffPass)
        printf(" %10ld %10.0f %10ld %8d/%d\n", nMinLate, dSumLate / nSessions, nMaxLate, nWithin2s, nSessions);
    else
        printf(" %10s %10s %10s %10s\n", "-", "-", "-", "-");
    fflush(stdout);
    return (!bLogoffPass || nWithin2s == nSessions) && dwStopMs <= 1000 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--idle-seconds") == 0 && i + 1 < argc)
            dwIdleSeconds = static_cast<DWORD>(atoi(argv[++i]));
        else if (strcmp(argv[i], "--no-logoff") == 0)
            bLogoffPass = 0;
        else
            counts.push_back(atoi(argv[i]));
    }
    if (counts.empty())
        counts = {1, 100, 500, 2000};
    printf("%9s %12s %12s %12s %12s %8s %8s %10s %10s %10s %10s\n", "sessions", "resident", "committed", "idle CPU %",
           "CPU %", "stop", "woken", "late min", "late mean", "late max", "within 2s");
    printf("%9s %12s %12s %12s %12s %8s %8s %10s %10s %10s %10s\n", "", "KiB/session", "KiB/session", "(one core)",
           "per session", "(ms)", "(ms)", "(ms)", "(ms)", "(ms)", "");
    int bAll = 1;
    for (int n : counts) {
        if (n > 0)
            bAll &= Run(n);
    }
    return bAll ? 0 : 1;
}
