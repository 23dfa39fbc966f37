// Benchmark helper, in two roles.
//   bench_input /host SESSION        plays the service for one monitor: makes its signals,
//                                    starts "KV<bits>.EXE /monitor:SESSION /signals:..."
//                                    beside itself and mirrors every activity report into
//                                    the bench's own event "Local\KelvaneBenchIdle-SESSION";
//                                    ends with the monitor (the monitor ends with it)
//   bench_input SESSION COUNT [INTERVAL_MS]
//                                    sends input events through SendInput and counts the
//                                    reports seen on that event
//   bench_input /latency SESSION COUNT [GAP_MS]
//                                    plays the service as /host does and sends COUNT single
//                                    input events, each GAP_MS (1100) after the last report,
//                                    timing each from SendInput to the session's activity
//                                    event; prints the median, the 99th percentile and the
//                                    maximum
//   bench_input /hookcalls EXE       prints how many calls the activity hook library's
//                                    hooks have received in the process of that executable
//                                    name that has the library loaded
#include "engine/hook/ActivityHook.h"
#include "engine/service/session/Signals.h"
#include "foundation/Event.h"
#include <tlhelp32.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include <wchar.h>

namespace {

void MirrorName(wchar_t* pszName, int nChars, DWORD dwSession)
{
    _snwprintf(pszName, static_cast<size_t>(nChars), L"KelvaneBenchIdle-%lu", dwSession);
    pszName[nChars - 1] = 0;
}

// The service's side of one monitor: its signals, and the monitor started with them.
struct HostedMonitor {
    Event idle, cancel, quit;
    PROCESS_INFORMATION pi = {};

    int Start(DWORD dwSession)
    {
        if (!idle.CreateOrOpen(nullptr, 0, FALSE, FALSE, nullptr) || !cancel.CreateOrOpen(nullptr, 0, FALSE, FALSE, nullptr) ||
            !quit.CreateOrOpen(nullptr, 0, TRUE, FALSE, nullptr))
            return 0;
        HANDLE ahSource[KV_SIGNAL_COUNT] = {idle.hObject, cancel.hObject, quit.hObject, GetCurrentProcess()};
        KVMonitorSignals given;
        for (int i = 0; i < KV_SIGNAL_COUNT; ++i) {
            if (!DuplicateHandle(GetCurrentProcess(), ahSource[i], GetCurrentProcess(), &given.ah[i],
                                 MonitorSignalAccess(i), TRUE, 0))
                return 0;
        }
        wchar_t szExe[MAX_PATH], szSignals[64], szCmd[MAX_PATH + 128];
        GetModuleFileNameW(nullptr, szExe, MAX_PATH);
        *wcsrchr(szExe, L'\\') = 0;
        FormatMonitorSignals(szSignals, 64, given);
        _snwprintf(szCmd, MAX_PATH + 128, L"\"%s\\KV%d.EXE\" /monitor:%lu%s", szExe, sizeof(void*) == 8 ? 64 : 32,
                   dwSession, szSignals);
        szCmd[MAX_PATH + 127] = 0;
        STARTUPINFOW si = {sizeof(si)};
        const BOOL bStarted = CreateProcessW(nullptr, szCmd, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        for (HANDLE h : given.ah)
            CloseHandle(h);
        return bStarted;
    }
    ~HostedMonitor()
    {
        if (pi.hProcess) {
            quit.Set();
            WaitForSingleObject(pi.hProcess, 5000);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
};

int Host(DWORD dwSession)
{
    Event mirror;
    wchar_t szName[64];
    MirrorName(szName, 64, dwSession);
    HostedMonitor monitor;
    if (!mirror.CreateOrOpen(szName, 0, FALSE, FALSE, nullptr) || !monitor.Start(dwSession))
        return 1;
    HANDLE ahWait[2] = {monitor.idle.hObject, monitor.pi.hProcess};
    while (WaitForMultipleObjects(2, ahWait, FALSE, INFINITE) == WAIT_OBJECT_0)
        mirror.Set();
    return 0;
}

int Latency(DWORD dwSession, long nCount, DWORD dwGapMs)
{
    HostedMonitor monitor;
    if (!monitor.Start(dwSession))
        return 1;
    Sleep(3000);  // the monitor has its window and its hook
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    std::vector<double> ms;
    long nMissed = 0;
    for (long i = 0; i < nCount; ++i) {
        Sleep(dwGapMs);
        ResetEvent(monitor.idle.hObject);
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = i % 2 ? 2 : -2;
        in.mi.dwFlags = MOUSEEVENTF_MOVE;
        QueryPerformanceCounter(&t0);
        SendInput(1, &in, sizeof(INPUT));
        if (WaitForSingleObject(monitor.idle.hObject, 5000) != WAIT_OBJECT_0) {
            ++nMissed;
            continue;
        }
        QueryPerformanceCounter(&t1);
        ms.push_back(1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart));
    }
    if (ms.empty()) {
        printf("%ld input events sent, none reported\n", nCount);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double dMedian = ms[ms.size() / 2];
    const double dP99 = ms[std::min(ms.size() - 1, (ms.size() * 99) / 100)];
    printf("%ld input events, %ld not reported within 5 s; input to activity event: median %.2f ms, "
           "99th percentile %.2f ms, max %.2f ms\n",
           nCount, nMissed, dMedian, dP99, ms.back());
    return nMissed == 0 ? 0 : 1;
}

// The hook library's count of its calls in process dwPid, read at the offset that its
// export has in this process's copy of the library. 0 when that process has no such library.
int ReadHookCalls(DWORD dwPid, SIZE_T nOffset, LONG* pnCalls)
{
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, dwPid);
    if (hSnap == INVALID_HANDLE_VALUE)
        return 0;
    MODULEENTRY32W me = {sizeof(me)};
    const BYTE* pBase = nullptr;
    for (BOOL b = Module32FirstW(hSnap, &me); b && !pBase; b = Module32NextW(hSnap, &me))
        if (_wcsicmp(me.szModule, KV_HOOK_LIBRARY) == 0)
            pBase = me.modBaseAddr;
    CloseHandle(hSnap);
    HANDLE hProcess = pBase ? OpenProcess(PROCESS_VM_READ, FALSE, dwPid) : nullptr;
    SIZE_T nRead = 0;
    const BOOL bRead = hProcess && ReadProcessMemory(hProcess, pBase + nOffset, pnCalls, sizeof(*pnCalls), &nRead);
    if (hProcess)
        CloseHandle(hProcess);
    return bRead && nRead == sizeof(*pnCalls);
}

// Prints the hook calls of the one process of that executable name that uses the hook library.
int HookCalls(const wchar_t* pszExe)
{
    HMODULE hOwn = LoadLibraryW(KV_HOOK_LIBRARY);
    const BYTE* pOwnCount = hOwn ? reinterpret_cast<const BYTE*>(GetProcAddress(hOwn, "nHookCalls")) : nullptr;
    if (!pOwnCount) {
        fwprintf(stderr, L"no count in %ls\n", KV_HOOK_LIBRARY);
        return 1;
    }
    const SIZE_T nOffset = static_cast<SIZE_T>(pOwnCount - reinterpret_cast<const BYTE*>(hOwn));
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W pe = {sizeof(pe)};
    LONG nCalls = 0;
    int nFound = 0;
    for (BOOL b = hSnap != INVALID_HANDLE_VALUE && Process32FirstW(hSnap, &pe); b; b = Process32NextW(hSnap, &pe))
        if (_wcsicmp(pe.szExeFile, pszExe) == 0 && pe.th32ProcessID != GetCurrentProcessId() &&
            ReadHookCalls(pe.th32ProcessID, nOffset, &nCalls))
            ++nFound;
    if (hSnap != INVALID_HANDLE_VALUE)
        CloseHandle(hSnap);
    if (nFound != 1) {
        fwprintf(stderr, L"%d processes of %ls use %ls\n", nFound, pszExe, KV_HOOK_LIBRARY);
        return 1;
    }
    printf("%ld\n", nCalls);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && _wcsicmp(argv[1], L"/host") == 0)
        return Host(wcstoul(argv[2], nullptr, 10));
    if (argc == 3 && _wcsicmp(argv[1], L"/hookcalls") == 0)
        return HookCalls(argv[2]);
    if (argc >= 4 && _wcsicmp(argv[1], L"/latency") == 0)
        return Latency(wcstoul(argv[2], nullptr, 10), wcstol(argv[3], nullptr, 10),
                       argc > 4 ? wcstoul(argv[4], nullptr, 10) : 1100);
    if (argc < 3) {
        fwprintf(stderr, L"usage: bench_input /host SESSION | bench_input SESSION COUNT [INTERVAL_MS] | "
                         L"bench_input /latency SESSION COUNT [GAP_MS] | bench_input /hookcalls EXE\n");
        return 2;
    }
    DWORD dwSession = wcstoul(argv[1], nullptr, 10);
    long nCount = wcstol(argv[2], nullptr, 10);
    DWORD dwInterval = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 1;
    wchar_t szName[64];
    MirrorName(szName, 64, dwSession);
    Event idle;
    if (!idle.Open(szName, 0, SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE)) {
        fwprintf(stderr, L"no monitor hosted for session %lu (bench_input /host)\n", dwSession);
        return 1;
    }
    long nReports = 0;
    for (long i = 0; i < nCount; ++i) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = i % 2 ? 2 : -2;
        in.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &in, sizeof(INPUT));
        nReports += idle.Wait(dwInterval);
    }
    nReports += idle.Wait(1500);
    printf("%ld input events sent, %ld activity reports seen\n", nCount, nReports);
    return 0;
}
