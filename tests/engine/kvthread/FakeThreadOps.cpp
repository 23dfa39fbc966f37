// A scripted system for per-session threads, and a recording event sink.
#include "FakeThreadOps.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/KVThread.h"
#include <sddl.h>
#include <winternl.h>

namespace {

CritSec eventLock;
std::vector<RecordedEvent> recorded;

void RecordEvent(DWORD dwEventId, WORD, WORD nStrings, const wchar_t* const* ppszStrings)
{
    RecordedEvent e{dwEventId, {}};
    for (WORD i = 0; i < nStrings; i++)
        e.inserts.push_back(ppszStrings[i] ? ppszStrings[i] : L"(null)");
    CritSecLock lock(eventLock);
    recorded.push_back(e);
}

}  // namespace

EventRecorder::EventRecorder()
{
    CritSecLock lock(eventLock);
    recorded.clear();
    EventLog::SetSink(RecordEvent);
}

EventRecorder::~EventRecorder()
{
    EventLog::SetSink(nullptr);
}

std::vector<RecordedEvent> EventRecorder::Events()
{
    CritSecLock lock(eventLock);
    return recorded;
}

void FakeThreadOps::Record(const std::wstring& call)
{
    CritSecLock lock(critSec);
    calls.push_back(call);
}

std::vector<std::wstring> FakeThreadOps::Calls()
{
    CritSecLock lock(critSec);
    return calls;
}

int FakeThreadOps::CountCalls(const std::wstring& prefix)
{
    int n = 0;
    for (const std::wstring& c : Calls())
        n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

void FakeThreadOps::WaitPolls(int nMore)
{
    const LONG nTarget = nPolls + nMore;
    WaitUntil([&] { return nPolls >= nTarget || KVThread::GetThreadCount() == 0; });
}

FakeThreadOps::~FakeThreadOps()
{
    for (auto& entry : given) {
        for (HANDLE h : entry.second.ah) {
            if (h)
                CloseHandle(h);
        }
    }
    for (HANDLE h : processes)
        CloseHandle(h);
    CloseHandle(hQuit);
}

bool FakeThreadOps::EndMonitor(DWORD dwSessionId)
{
    CritSecLock lock(critSec);
    auto it = lastProcess.find(dwSessionId);
    return it != lastProcess.end() && SetEvent(it->second);
}

bool FakeThreadOps::EndMonitorNumber(size_t n)
{
    CritSecLock lock(critSec);
    return n < processes.size() && SetEvent(processes[n]);
}

int FakeThreadOps::MonitorProcessesHeld()
{
    typedef NTSTATUS(NTAPI * QueryObject)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    static const QueryObject pfnQuery =
        reinterpret_cast<QueryObject>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject"));
    CritSecLock lock(critSec);
    int nHeld = 0;
    for (HANDLE h : processes) {
        PUBLIC_OBJECT_BASIC_INFORMATION info = {};
        if (!pfnQuery || pfnQuery(h, ObjectBasicInformation, &info, sizeof(info), nullptr) < 0)
            return -1;
        nHeld += static_cast<int>(info.HandleCount) - 1;
    }
    return nHeld;
}

bool FakeThreadOps::SetSignal(DWORD dwSessionId, int nSlot)
{
    KVMonitorSignals signals = Signals(dwSessionId);
    return signals.ah[nSlot] && SetEvent(signals.ah[nSlot]);
}

KVMonitorSignals FakeThreadOps::Signals(DWORD dwSessionId)
{
    CritSecLock lock(critSec);
    auto it = given.find(dwSessionId);
    return it == given.end() ? KVMonitorSignals() : it->second;
}

std::vector<DWORD> FakeThreadOps::Waits()
{
    CritSecLock lock(critSec);
    return waits;
}

DWORD FakeThreadOps::WaitForSignals(DWORD nCount, const HANDLE* phWait, DWORD dwMs)
{
    {
        CritSecLock lock(critSec);
        waits.push_back(dwMs);
    }
    InterlockedIncrement(&nPolls);
    const DWORD dwWait = WaitForMultipleObjects(nCount, phWait, FALSE, bRealWaits ? dwMs : (dwMs < 5 ? dwMs : 5));
    if (dwWait == WAIT_TIMEOUT)
        InterlockedIncrement(&nWaitsTimedOut);
    if (dwWait == WAIT_TIMEOUT && bVirtualTime && !bRealWaits)
        Advance(bEarlyWaits && dwMs > 1 ? dwMs / 2 : dwMs);
    return dwWait;
}

void FakeThreadOps::ReadTimeouts(long* pnTimeout, long* pnMessageTimeout)
{
    *pnTimeout = nTimeout;
    *pnMessageTimeout = nMessageTimeout;
}

int FakeThreadOps::CreateSessionEvents(HANDLE* phIdle, HANDLE* phCancel)
{
    if (nEventFailures > 0) {
        InterlockedDecrement(&nEventFailures);
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    return GetSystemThreadOps().CreateSessionEvents(phIdle, phCancel);
}

HANDLE FakeThreadOps::GetQuitEvent()
{
    if (bNoQuit) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
    }
    return hQuit;
}

int FakeThreadOps::StartInSession(DWORD dwSessionId, const wchar_t* pszCmdLine, const KVMonitorSignals* pSignals,
                                  DWORD* pdwProcessId, HANDLE* phProcess)
{
    // Under the lock, so that a test that sees the start also finds its process.
    CritSecLock lock(critSec);
    Record(L"start " + std::wstring(pszCmdLine));
    if (!bHasToken) {
        SetLastError(ERROR_NO_TOKEN);
        return 0;
    }
    if (nStartFailures < 0 || nAttempts++ < nStartFailures) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return 0;
    }
    if (pSignals) {
        // What the monitor would hold: each handle with the right it is handed over with (and
        // READ_CONTROL, for the tests).
        KVMonitorSignals& held = given[dwSessionId];
        for (int i = 0; i < KV_SIGNAL_COUNT; ++i) {
            if (held.ah[i])
                CloseHandle(held.ah[i]);
            held.ah[i] = nullptr;
            DuplicateHandle(GetCurrentProcess(), pSignals->ah[i], GetCurrentProcess(), &held.ah[i],
                            MonitorSignalAccess(i) | READ_CONTROL, FALSE, 0);
        }
    }
    if (phProcess) {
        HANDLE hOwn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!hOwn || !DuplicateHandle(GetCurrentProcess(), hOwn, GetCurrentProcess(), phProcess, SYNCHRONIZE, FALSE,
                                      0)) {
            if (hOwn)
                CloseHandle(hOwn);
            return 0;
        }
        processes.push_back(hOwn);
        lastProcess[dwSessionId] = hOwn;
    }
    *pdwProcessId = ++dwLastPid;
    return 1;
}

void FakeThreadOps::PauseBeforeRetry(DWORD dwMs, HANDLE)
{
    Record(L"pause " + std::to_wstring(dwMs));
    Sleep(1);
}

int FakeThreadOps::SendSessionMessage(DWORD, const wchar_t* pszTitle, const wchar_t* pszText, DWORD dwTimeoutSeconds)
{
    dwMessageTick = GetTickCount();
    Record(L"message " + std::wstring(pszTitle) + L"|" + pszText + L"|" + std::to_wstring(dwTimeoutSeconds));
    return 1;
}

int FakeThreadOps::LogoffSession(DWORD dwSessionId)
{
    dwLogoffTick = GetTickCount();
    Record(L"logoff " + std::to_wstring(dwSessionId));
    if (!bLogoffWorks) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return 1;
}

int FakeThreadOps::GetExePath(wchar_t* pszPath, int nPathChars)
{
    wcsncpy(pszPath, L"C:\\Program Files\\Kelvane\\KV64.EXE", static_cast<size_t>(nPathChars));
    return 1;
}

int FakeThreadOps::QuerySessionIdentity(DWORD dwSessionId, KVSessionIdentity& id)
{
    if (bSystemIdentity)
        return GetSystemThreadOps().QuerySessionIdentity(dwSessionId, id);
    id = KVSessionIdentity();
    CritSecLock lock(critSec);
    if (bSessionGone)
        return 0;
    wcsncpy(id.szUser, sUser.c_str(), kSessionNameChars - 1);
    wcscpy(id.szDomain, L"CORP");
    id.llLogonTime = llLogonTime;
    return 1;
}

void FakeThreadOps::SetIdentity(const std::wstring& user, long long llLogon)
{
    CritSecLock lock(critSec);
    sUser = user;
    llLogonTime = llLogon;
}
