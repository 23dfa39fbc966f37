// Processor load of the whole computer and of one session's processes, in percent between two calls.
#include "foundation/CpuUsage.h"
#include "foundation/WtsApi32.h"
#include <algorithm>

namespace {

typedef BOOL (WINAPI* PFNGetSystemTimes)(FILETIME*, FILETIME*, FILETIME*);

PFNGetSystemTimes pfnGetSystemTimes = nullptr;
int bLookupTried = 0;
CpuLoadSampler sampler;
SessionCpuSampler sessionSampler;
DWORD dwSampledSession = 0xFFFFFFFF;  // of sessionSampler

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

bool ByProcessId(const ProcessCpuTime& a, const ProcessCpuTime& b)
{
    return a.dwProcessId < b.dwProcessId;
}

} // namespace

unsigned SessionCpuSampler::Sample(ULONGLONG qwCapacityNow, DWORD dwSessionId, const ProcessCpuTime* pProcesses,
                                   size_t nProcesses)
{
    const ULONGLONG qwSpan = qwCapacityNow - qwCapacity;
    if (bStarted && qwSpan == 0)
        return 0;
    std::vector<ProcessCpuTime> now;
    now.reserve(nProcesses);
    for (size_t i = 0; i < nProcesses; ++i) {
        if (pProcesses[i].dwSessionId == dwSessionId)
            now.push_back(pProcesses[i]);
    }
    std::sort(now.begin(), now.end(), ByProcessId);
    ULONGLONG qwBusy = 0;
    for (const ProcessCpuTime& p : now) {
        auto it = std::lower_bound(previous.begin(), previous.end(), p, ByProcessId);
        const int bSeen = it != previous.end() && it->dwProcessId == p.dwProcessId && it->qwTime <= p.qwTime;
        qwBusy += bSeen ? p.qwTime - it->qwTime : p.qwTime;
    }
    const int bFirst = !bStarted;
    bStarted = 1;
    qwCapacity = qwCapacityNow;
    previous.swap(now);
    if (bFirst)
        return 0;
    if (qwBusy >= qwSpan)
        return 100;
    return static_cast<unsigned>(qwBusy * 100 / qwSpan);
}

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

int CanGetSessionCpuUsage()
{
    LookUp();
    WtsApi32::Load();
    return pfnGetSystemTimes && WtsApi32::pfnWTSEnumerateProcessesEx && WtsApi32::pfnWTSFreeMemoryEx;
}

unsigned GetSessionCpuUsage(DWORD dwSessionId)
{
    LookUp();
    if (!pfnGetSystemTimes)
        return 0;
    LPWSTR pRecords = nullptr;
    DWORD dwCount = 0;
    if (!WtsApi32::WTSEnumerateProcessesExW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, &pRecords, &dwCount))
        return 0;
    FILETIME ftIdle = {}, ftKernel = {}, ftUser = {};
    const BOOL bTimes = pfnGetSystemTimes(&ftIdle, &ftKernel, &ftUser);
    std::vector<ProcessCpuTime> times;
    times.reserve(dwCount);
    const KVProcessInfoEx* pInfo = reinterpret_cast<const KVProcessInfoEx*>(pRecords);
    for (DWORD i = 0; pInfo && i < dwCount; ++i) {
        ProcessCpuTime t = {pInfo[i].SessionId, pInfo[i].ProcessId,
                            static_cast<ULONGLONG>(pInfo[i].KernelTime.QuadPart) +
                                static_cast<ULONGLONG>(pInfo[i].UserTime.QuadPart)};
        times.push_back(t);
    }
    WtsApi32::WTSFreeProcessInfoEx(pRecords, dwCount);
    const ULONGLONG qwCapacity = Ticks(ftKernel) + Ticks(ftUser);
    if (!bTimes || qwCapacity == 0)
        return 0;
    // Another session's processes start a measurement of their own.
    if (dwSessionId != dwSampledSession) {
        sessionSampler = SessionCpuSampler();
        dwSampledSession = dwSessionId;
    }
    return sessionSampler.Sample(qwCapacity, dwSessionId, times.empty() ? nullptr : times.data(), times.size());
}

unsigned GetOwnSessionCpuUsage()
{
    DWORD dwSession = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &dwSession))
        return 0;
    return GetSessionCpuUsage(dwSession);
}
