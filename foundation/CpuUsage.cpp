// Processor load of the whole computer, in percent between two calls.
#include "foundation/CpuUsage.h"

namespace {

typedef BOOL (WINAPI* PFNGetSystemTimes)(FILETIME*, FILETIME*, FILETIME*);

PFNGetSystemTimes pfnGetSystemTimes = nullptr;
int bLookupTried = 0;
CpuLoadSampler sampler;

void LookUp()
{
    if (pfnGetSystemTimes || bLookupTried)
        return;
    bLookupTried = 1;
    HMODULE hKernel = GetModuleHandleW(L"KERNEL32.DLL");
    if (hKernel)
        pfnGetSystemTimes = reinterpret_cast<PFNGetSystemTimes>(
            reinterpret_cast<void*>(GetProcAddress(hKernel, "GetSystemTimes")));
}

ULONGLONG Ticks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

} // namespace

unsigned CpuLoadSampler::Sample(ULONGLONG qwIdleNow, ULONGLONG qwKernelNow, ULONGLONG qwUserNow)
{
    if (qwIdleNow == 0 && qwKernelNow == 0 && qwUserNow == 0)
        return 0;
    ULONGLONG qwTotal = (qwKernelNow + qwUserNow) - (qwKernel + qwUser);
    if (qwTotal == 0)
        return 0;
    ULONGLONG qwIdleSpan = qwIdleNow - qwIdle;
    qwIdle = qwIdleNow;
    qwKernel = qwKernelNow;
    qwUser = qwUserNow;
    // Counters read processor by processor can show more idle time than elapsed time.
    if (qwIdleSpan >= qwTotal)
        return 0;
    return static_cast<unsigned>((qwTotal - qwIdleSpan) * 100 / qwTotal);
}

int CanGetCpuUsage()
{
    LookUp();
    return pfnGetSystemTimes != nullptr;
}

unsigned GetCpuUsage()
{
    LookUp();
    if (!pfnGetSystemTimes)
        return 0;
    FILETIME ftIdle = {}, ftKernel = {}, ftUser = {};
    if (!pfnGetSystemTimes(&ftIdle, &ftKernel, &ftUser))
        return 0;
    return sampler.Sample(Ticks(ftIdle), Ticks(ftKernel), Ticks(ftUser));
}
