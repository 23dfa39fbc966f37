// Test helper started as a monitor would be: reports which of the handle values named on its
// command line it holds, whether they are inheritable and with which rights, into the file
// named by "/report:". Line per value: "<label> <held 0|1> <inherit 0|1> <access hex>".
#include "engine/service/session/Signals.h"
#include "tests/engine/session_process/GrantedAccess.h"
#include <stdio.h>
#include <wchar.h>

namespace {

void Report(FILE* pOut, const char* pszLabel, HANDLE h)
{
    DWORD dwFlags = 0;
    const int bHeld = h && GetHandleInformation(h, &dwFlags);
    DWORD dwAccess = bHeld ? GrantedAccess(h) : 0;
    if (dwAccess == ~0u)
        dwAccess = 0;
    fprintf(pOut, "%s %d %d %lx\n", pszLabel, bHeld, (dwFlags & HANDLE_FLAG_INHERIT) ? 1 : 0,
            static_cast<unsigned long>(dwAccess));
}

HANDLE Value(const wchar_t* pszCmdLine, const wchar_t* pszSwitch)
{
    const wchar_t* p = wcsstr(pszCmdLine, pszSwitch);
    return p ? ULongToHandle(wcstoul(p + wcslen(pszSwitch), nullptr, 16)) : nullptr;
}

}  // namespace

int wmain()
{
    const wchar_t* pszCmdLine = GetCommandLineW();
    const wchar_t* pszReport = wcsstr(pszCmdLine, L"/report:");
    const wchar_t* pszSignals = wcsstr(pszCmdLine, L" /signals:");
    if (!pszReport || !pszSignals)
        return 2;
    wchar_t szReport[MAX_PATH] = L"";
    for (int i = 0; i < MAX_PATH - 1 && pszReport[8 + i] && pszReport[8 + i] != L' '; ++i)
        szReport[i] = pszReport[8 + i];
    KVMonitorSignals signals;
    if (!ParseMonitorSignals(pszSignals, &signals))
        return 3;
    FILE* pOut = _wfopen(szReport, L"w");
    if (!pOut)
        return 4;
    const char* const apszSlots[KV_SIGNAL_COUNT] = {"idle", "cancel", "quit", "service"};
    for (int i = 0; i < KV_SIGNAL_COUNT; ++i)
        Report(pOut, apszSlots[i], signals.ah[i]);
    Report(pOut, "decoy", Value(pszCmdLine, L"/decoy:"));
    Report(pOut, "original-idle", Value(pszCmdLine, L"/original-idle:"));
    Report(pOut, "original-cancel", Value(pszCmdLine, L"/original-cancel:"));
    fclose(pOut);
    return 0;
}
