// Benchmark helper, in two roles.
//   bench_input /host SESSION        plays the service for one monitor: makes its signals,
//                                    starts "KV<bits>.EXE /monitor:SESSION /signals:..."
//                                    beside itself and mirrors every activity report into
//                                    the bench's own event "Local\KelvaneBenchIdle-SESSION";
//                                    ends with the monitor (the monitor ends with it)
//   bench_input SESSION COUNT [INTERVAL_MS]
//                                    sends input events through SendInput and counts the
//                                    reports seen on that event
#include "engine/service/Signals.h"
#include "foundation/Event.h"
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

namespace {

void MirrorName(wchar_t* pszName, int nChars, DWORD dwSession)
{
    _snwprintf(pszName, static_cast<size_t>(nChars), L"KelvaneBenchIdle-%lu", dwSession);
    pszName[nChars - 1] = 0;
}

int Host(DWORD dwSession)
{
    Event idle, cancel, quit, mirror;
    wchar_t szName[64];
    MirrorName(szName, 64, dwSession);
    if (!idle.CreateOrOpen(nullptr, 0, FALSE, FALSE, nullptr) || !cancel.CreateOrOpen(nullptr, 0, FALSE, FALSE, nullptr) ||
        !quit.CreateOrOpen(nullptr, 0, TRUE, FALSE, nullptr) || !mirror.CreateOrOpen(szName, 0, FALSE, FALSE, nullptr))
        return 1;
    HANDLE ahSource[KV_SIGNAL_COUNT] = {idle.hObject, cancel.hObject, quit.hObject, GetCurrentProcess()};
    KVMonitorSignals given;
    for (int i = 0; i < KV_SIGNAL_COUNT; ++i) {
        if (!DuplicateHandle(GetCurrentProcess(), ahSource[i], GetCurrentProcess(), &given.ah[i],
                             MonitorSignalAccess(i), TRUE, 0))
            return 1;
    }
    wchar_t szExe[MAX_PATH], szSignals[64], szCmd[MAX_PATH + 128];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    *wcsrchr(szExe, L'\\') = 0;
    FormatMonitorSignals(szSignals, 64, given);
    _snwprintf(szCmd, MAX_PATH + 128, L"\"%s\\KV%d.EXE\" /monitor:%lu%s", szExe, sizeof(void*) == 8 ? 64 : 32,
               dwSession, szSignals);
    szCmd[MAX_PATH + 127] = 0;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, szCmd, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 1;
    for (HANDLE h : given.ah)
        CloseHandle(h);
    HANDLE ahWait[2] = {idle.hObject, pi.hProcess};
    while (WaitForMultipleObjects(2, ahWait, FALSE, INFINITE) == WAIT_OBJECT_0)
        mirror.Set();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && _wcsicmp(argv[1], L"/host") == 0)
        return Host(wcstoul(argv[2], nullptr, 10));
    if (argc < 3) {
        fwprintf(stderr, L"usage: bench_input /host SESSION | bench_input SESSION COUNT [INTERVAL_MS]\n");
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
