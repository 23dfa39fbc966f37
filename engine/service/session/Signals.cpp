// Names, formats and the shared window handle of the contract between the processes.
#include "engine/service/session/Signals.h"
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

const wchar_t kServiceName[] = L"Kelvane";
const wchar_t kSignalsSwitch[] = L"/signals";
const wchar_t kSignalAccessList[] = L"D:(A;;GA;;;SY)";
const wchar_t kMonitorSwitch[] = L"/monitor";
const wchar_t kWarningSwitch[] = L"/msg";
const wchar_t kMonitorPidSwitch[] = L"/monitor-pid";
const wchar_t kMinutesSwitch[] = L"/minutes";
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

const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

// p starts with pszSwitch and ":" (the switch's case does not matter).
int StartsWithSwitch(const wchar_t* p, const wchar_t* pszSwitch)
{
    const size_t nSwitch = wcslen(pszSwitch);
    return _wcsnicmp(p, pszSwitch, nSwitch) == 0 && p[nSwitch] == L':';
}

// "<switch>:<n>" at *pp, n a nonzero decimal of at most ten digits that fits 32 bits; moves
// *pp past the digits. Anything else: 0.
int ReadDecimalSwitch(const wchar_t** pp, const wchar_t* pszSwitch, DWORD* pdwValue)
{
    const wchar_t* p = *pp;
    if (!StartsWithSwitch(p, pszSwitch))
        return 0;
    p += wcslen(pszSwitch) + 1;
    unsigned long long qwValue = 0;
    int nDigits = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p, ++nDigits) {
        if (nDigits == 10)
            return 0;
        qwValue = qwValue * 10 + static_cast<unsigned>(*p - L'0');
    }
    if (nDigits == 0 || qwValue == 0 || qwValue > 0xFFFFFFFFULL)
        return 0;
    *pdwValue = static_cast<DWORD>(qwValue);
    *pp = p;
    return 1;
}

} // namespace

DWORD MonitorSignalAccess(int nSlot)
{
    return nSlot == KV_SIGNAL_IDLE || nSlot == KV_SIGNAL_CANCEL ? EVENT_MODIFY_STATE : SYNCHRONIZE;
}

// Handle values fit in 32 bits in processes of both bitnesses.
int FormatMonitorSignals(wchar_t* pszBuf, int nBuf, const KVMonitorSignals& signals)
{
    for (HANDLE h : signals.ah) {
        if (!h) {
            if (pszBuf && nBuf > 0)
                pszBuf[0] = 0;
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    return FormatWhole(pszBuf, nBuf, L" %s:%lX,%lX,%lX,%lX", kSignalsSwitch,
                       HandleToULong(signals.ah[KV_SIGNAL_IDLE]), HandleToULong(signals.ah[KV_SIGNAL_CANCEL]),
                       HandleToULong(signals.ah[KV_SIGNAL_QUIT]), HandleToULong(signals.ah[KV_SIGNAL_SERVICE]));
}

int FormatMonitorPid(wchar_t* pszBuf, int nBuf, DWORD dwProcessId)
{
    if (!dwProcessId) {
        if (pszBuf && nBuf > 0)
            pszBuf[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return FormatWhole(pszBuf, nBuf, L" %s:%lu", kMonitorPidSwitch, static_cast<unsigned long>(dwProcessId));
}

DWORD ParseMonitorPid(const wchar_t* pszArgs)
{
    if (!pszArgs)
        return 0;
    const wchar_t* p = SkipBlanks(pszArgs);
    DWORD dwPid = 0;
    if (!ReadDecimalSwitch(&p, kMonitorPidSwitch, &dwPid))
        return 0;
    return *SkipBlanks(p) ? 0 : dwPid;
}

int FormatWarningMinutes(wchar_t* pszBuf, int nBuf, long nMinutes)
{
    if (nMinutes < 1) {
        if (pszBuf && nBuf > 0)
            pszBuf[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return FormatWhole(pszBuf, nBuf, L" %s:%ld", kMinutesSwitch, nMinutes);
}

int ParseWarningArgs(const wchar_t* pszArgs, KVWarningRequest* pRequest)
{
    KVWarningRequest found;
    *pRequest = found;
    if (!pszArgs)
        return 1;
    const wchar_t* p = SkipBlanks(pszArgs);
    if (StartsWithSwitch(p, kMonitorPidSwitch)) {
        if (!ReadDecimalSwitch(&p, kMonitorPidSwitch, &found.dwMonitorPid))
            return 0;
        if (*p && *p != L' ' && *p != L'\t')
            return 0;
        p = SkipBlanks(p);
    }
    if (StartsWithSwitch(p, kMinutesSwitch)) {
        if (!ReadDecimalSwitch(&p, kMinutesSwitch, &found.dwMinutes))
            return 0;
        p = SkipBlanks(p);
    }
    if (*p)
        return 0;
    *pRequest = found;
    return 1;
}

int ParseMonitorSignals(const wchar_t* pszArgs, KVMonitorSignals* pSignals)
{
    KVMonitorSignals found;
    *pSignals = found;
    if (!pszArgs)
        return 0;
    const wchar_t* p = pszArgs;
    while (*p == L' ' || *p == L'\t')
        ++p;
    const size_t nSwitch = wcslen(kSignalsSwitch);
    if (_wcsnicmp(p, kSignalsSwitch, nSwitch) != 0 || p[nSwitch] != L':')
        return 0;
    p += nSwitch + 1;
    for (int nSlot = 0; nSlot < KV_SIGNAL_COUNT; ++nSlot) {
        if (nSlot > 0 && *p++ != L',')
            return 0;
        unsigned long ulValue = 0;
        int nDigits = 0;
        for (;; ++p, ++nDigits) {
            int nDigit;
            if (*p >= L'0' && *p <= L'9')
                nDigit = *p - L'0';
            else if (*p >= L'a' && *p <= L'f')
                nDigit = *p - L'a' + 10;
            else if (*p >= L'A' && *p <= L'F')
                nDigit = *p - L'A' + 10;
            else
                break;
            if (nDigits == 8)
                return 0;
            ulValue = (ulValue << 4) | static_cast<unsigned long>(nDigit);
        }
        if (nDigits == 0 || ulValue == 0)
            return 0;
        found.ah[nSlot] = ULongToHandle(ulValue);
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (*p)
        return 0;
    *pSignals = found;
    return 1;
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
