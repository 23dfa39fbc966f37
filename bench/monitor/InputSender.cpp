// Benchmark helper: holds the session's activity event as the service would and sends input
// events through SendInput.
// usage: bench_input SESSION COUNT [INTERVAL_MS]
#include "engine/service/Signals.h"
#include "foundation/Event.h"
#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fwprintf(stderr, L"usage: bench_input SESSION COUNT [INTERVAL_MS]\n");
        return 2;
    }
    DWORD dwSession = wcstoul(argv[1], nullptr, 10);
    long nCount = wcstol(argv[2], nullptr, 10);
    DWORD dwInterval = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 1;
    wchar_t szName[MAX_PATH];
    FormatSessionEventName(szName, MAX_PATH, kIdleEventFmt, dwSession);
    Event idle;
    idle.CreateOrOpen(szName, 1, FALSE, FALSE, nullptr);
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
