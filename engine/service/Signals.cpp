// Names, formats and the shared window handle of the contract between the processes.
#include "engine/service/Signals.h"
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

const wchar_t kServiceName[] = L"Kelvane";
const wchar_t kQuitEventName[] = L"KelvaneEventQuit";
const wchar_t kIdleEventFmt[] = L"KelvaneEventIdle-%ld";
const wchar_t kCancelEventFmt[] = L"KelvaneEventCancel-%ld";
const wchar_t kInteractiveUsers[] = L"IU";
const wchar_t kEventAccessFmt[] = L"D:(A;;0x%lX;;;%s)(A;;GA;;;SY)";
const wchar_t kMonitorSwitch[] = L"/monitor";
const wchar_t kWarningSwitch[] = L"/msg";
const wchar_t kMonitorWndClass[] = L"KELVANE_MONITOR";

#ifdef _MSC_VER
#pragma data_seg(".SDATA")
HWND hwndSharedDlgMain = nullptr;
#pragma data_seg()
#pragma comment(linker, "/SECTION:.SDATA,RWS")
#else
HWND hwndSharedDlgMain __attribute__((section(".SDATA"), shared)) = nullptr;
#endif

namespace {

// _snwprintf into pszBuf; 0 with an empty buffer when the text does not fit whole.
int FormatWhole(wchar_t* pszBuf, int nBuf, const wchar_t* pszFmt, ...)
{
    if (!pszBuf || nBuf <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    va_list args;
    va_start(args, pszFmt);
    int n = _vsnwprintf(pszBuf, static_cast<size_t>(nBuf), pszFmt, args);
    va_end(args);
    if (n < 0 || n >= nBuf) {
        pszBuf[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return 1;
}

} // namespace

int FormatEventAccess(wchar_t* pszBuf, int nBuf, DWORD dwAccess, const wchar_t* pszTrustee)
{
    return FormatWhole(pszBuf, nBuf, kEventAccessFmt, static_cast<unsigned long>(dwAccess), pszTrustee);
}

int FormatSessionEventName(wchar_t* pszBuf, int nBuf, const wchar_t* pszFmt, DWORD dwSessionId)
{
    return FormatWhole(pszBuf, nBuf, pszFmt, static_cast<long>(dwSessionId));
}

int BuildRoleCmdLine(wchar_t* pszBuf, int nBuf, const wchar_t* pszExePath, const wchar_t* pszSwitch,
                     DWORD dwSessionId)
{
    const wchar_t* pszFmt = wcschr(pszExePath, L' ') ? L"\"%s\" %s:%ld" : L"%s %s:%ld";
    return FormatWhole(pszBuf, nBuf, pszFmt, pszExePath, pszSwitch, static_cast<long>(dwSessionId));
}

void SetSharedDlgMainWnd(HWND hWnd)
{
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&hwndSharedDlgMain), hWnd);
}

HWND GetSharedDlgMainWnd()
{
    return static_cast<HWND>(InterlockedCompareExchangePointer(
        reinterpret_cast<void* volatile*>(&hwndSharedDlgMain), nullptr, nullptr));
}
