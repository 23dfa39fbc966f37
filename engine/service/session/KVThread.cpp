// KVThread: the per-session thread that owns a session's idle clock, warns and logs off.
#include "engine/service/session/KVThread.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/IdleClock.h"
#include "engine/service/session/ServiceThreads.h"
#include "engine/service/session/Signals.h"
#include "foundation/ProductInfo.h"

CSList KVThread::list;
CritSec KVThread::critSec;
volatile LONG KVThread::bQuit = 0;
volatile LONG KVThread::nSettingsRound = 0;
KVThreadOps* KVThread::pOps = &GetSystemThreadOps();

namespace {

const int kStartAttempts = 11;
// Address space reserved for each per-session thread's stack: small, so that a 32-bit
// service has room for the threads of hundreds of sessions.
const unsigned kSessionStackReserve = 256 * 1024;
const DWORD kStartRetryMs = 1000;
// Signals that cannot be made are tried again this many retry pauses later.
const int kSignalRetrySteps = 15;

// An owned event handle that closes itself.
struct OwnedHandle {
    HANDLE h = nullptr;
    ~OwnedHandle()
    {
        if (h)
            CloseHandle(h);
    }
};

}  // namespace

int IsSameSession(const KVSessionIdentity& admitted, const KVSessionIdentity& now)
{
    if (!admitted.szUser[0])
        return 1;
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, admitted.szUser, -1, now.szUser, -1) != CSTR_EQUAL ||
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, admitted.szDomain, -1, now.szDomain, -1) != CSTR_EQUAL)
        return 0;
    return !admitted.llLogonTime || !now.llLogonTime || admitted.llLogonTime == now.llLogonTime;
}

KVThread::KVThread(DWORD dwSession) : CSThreadEx(1), dwSessionId(dwSession)
{
    uStackReserve = kSessionStackReserve;
    hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!pOps->QuerySessionIdentity(dwSessionId, admitted))
        admitted = KVSessionIdentity();
}

int KVThread::IsAdmittedSessionNow()
{
    KVSessionIdentity now;
    return pOps->QuerySessionIdentity(dwSessionId, now) && IsSameSession(admitted, now);
}

KVThread::~KVThread()
{
    {
        CritSecLock lock(critSec);
        list.Remove(this);
    }
    if (hWake)
        CloseHandle(hWake);
    KeepMonitorProcess(nullptr, 0);
}

void KVThread::KeepMonitorProcess(HANDLE hProcess, DWORD dwPid)
{
    if (hEarlierMonitor)
        CloseHandle(hEarlierMonitor);
    hEarlierMonitor = nullptr;
    dwEarlierMonitorPid = 0;
    if (hMonitorProcess && hProcess && WaitForSingleObject(hMonitorProcess, 0) == WAIT_TIMEOUT) {
        hEarlierMonitor = hMonitorProcess;
        dwEarlierMonitorPid = dwMonitorPid;
    } else if (hMonitorProcess) {
        CloseHandle(hMonitorProcess);
    }
    hMonitorProcess = hProcess;
    dwMonitorPid = dwPid;
}

int KVThread::FallBackToEarlierMonitor()
{
    HANDLE hEarlier = hEarlierMonitor;
    const DWORD dwEarlierPid = dwEarlierMonitorPid;
    hEarlierMonitor = nullptr;
    dwEarlierMonitorPid = 0;
    KeepMonitorProcess(nullptr, 0);
    if (hEarlier && WaitForSingleObject(hEarlier, 0) == WAIT_TIMEOUT) {
        hMonitorProcess = hEarlier;
        dwMonitorPid = dwEarlierPid;
        return 1;
    }
    if (hEarlier)
        CloseHandle(hEarlier);
    return 0;
}

int KVThread::IsQuitEventSet(HANDLE hQuit)
{
    return hQuit && WaitForSingleObject(hQuit, 0) == WAIT_OBJECT_0;
}

void KVThread::Wake()
{
    if (hWake)
        SetEvent(hWake);
}

int KVThread::GetThreadCount()
{
    CritSecLock lock(critSec);
    return list.GetCount();
}

KVThread* KVThread::FindLiveLocked(DWORD dwSessionId)
{
    for (CSListNode* p = list.GetHead(); p; p = CSList::GetNext(p)) {
        KVThread* pThread = static_cast<KVThread*>(p->pItem);
        if (pThread->dwSessionId == dwSessionId && !pThread->bEnding)
            return pThread;
    }
    return nullptr;
}

void KVThread::FindThread(DWORD dwSessionId, KVThread** ppThread)
{
    CritSecLock lock(critSec);
    *ppThread = FindLiveLocked(dwSessionId);
}

int KVThread::ShouldStop() const
{
    return bQuit || bEnding;
}

int KVThread::HasEarlierTwin()
{
    CritSecLock lock(critSec);
    KVThread* pFirst = FindLiveLocked(dwSessionId);
    return pFirst && pFirst != this;
}

int KVThread::MakeSignals(HANDLE* phIdle, HANDLE* phCancel, HANDLE* phQuit)
{
    int bReported = 0;
    while (!ShouldStop()) {
        if (!hWake) {
            HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            CritSecLock lock(critSec);
            hWake = h;
        }
        *phQuit = hWake ? pOps->GetQuitEvent() : nullptr;
        if (*phQuit && pOps->CreateSessionEvents(phIdle, phCancel))
            return 1;
        if (!bReported) {
            ReportEventWithError(MSG_MONITOR_START_FAILED, szUserName);
            bReported = 1;
        }
        for (int i = 0; i < kSignalRetrySteps && !ShouldStop(); ++i)
            pOps->PauseBeforeRetry(kStartRetryMs, hWake);
    }
    return 0;
}

int KVThread::StartRole(const wchar_t* pszSwitch, const KVMonitorSignals* pSignals, long nMinutes)
{
    wchar_t szExe[MAX_PATH], szCmdLine[kRoleCmdLineChars];
    if (!pOps->GetExePath(szExe, MAX_PATH) ||
        !BuildRoleCmdLine(szCmdLine, kRoleCmdLineChars, szExe, pszSwitch, dwSessionId))
        return 0;
    const int bMonitor = pszSwitch == kMonitorSwitch;
    if (!bMonitor && dwMonitorPid) {
        const size_t nLen = wcslen(szCmdLine);
        if (!FormatMonitorPid(szCmdLine + nLen, static_cast<int>(kRoleCmdLineChars - nLen), dwMonitorPid))
            return 0;
    }
    if (!bMonitor) {
        const size_t nLen = wcslen(szCmdLine);
        if (!FormatWarningMinutes(szCmdLine + nLen, static_cast<int>(kRoleCmdLineChars - nLen), nMinutes))
            return 0;
    }
    for (int nAttempt = 1;; nAttempt++) {
        DWORD dwProcessId = 0;
        HANDLE hProcess = nullptr;
        if (pOps->StartInSession(dwSessionId, szCmdLine, pSignals, &dwProcessId, bMonitor ? &hProcess : nullptr)) {
            if (bMonitor)
                KeepMonitorProcess(hProcess, dwProcessId);
            return 1;
        }
        if (nAttempt >= kStartAttempts || ShouldStop())
            return 0;
        DWORD dwError = GetLastError();
        pOps->PauseBeforeRetry(kStartRetryMs, hWake);
        SetLastError(dwError);
    }
}

void KVThread::Warn(long nMessageTimeout)
{
    KVWarningOptions opts;
    pOps->ReadWarningOptions(opts);
    opts.nMessageTimeout = nMessageTimeout;
    const int bLockedNow = bLocked != 0;

    int nStringId = 0;
    const wchar_t* pszTemplate =
        PickWarningTemplate(bLockedNow, opts.szMessageText, opts.szMessageTextIfLocked, &nStringId);
    wchar_t szBuiltIn[kWarningTextChars] = {};
    if (!pszTemplate) {
        LoadStringW(KVModule::Engine(), static_cast<UINT>(nStringId), szBuiltIn, kWarningTextChars);
        pszTemplate = szBuiltIn;
    }
    wchar_t szText[kWarningTextChars];
    FormatWarningText(pszTemplate, opts.nMessageTimeout, szText, kWarningTextChars);

    if (WarnThroughWarningProcess(bLockedNow, opts.bFullScreen) &&
        StartRole(kWarningSwitch, nullptr, opts.nMessageTimeout))
        return;
    const unsigned long long qwSeconds = opts.nMessageTimeout > 0 ? 60ULL * opts.nMessageTimeout : 0;
    pOps->SendSessionMessage(dwSessionId, kServiceName, szText,
                             qwSeconds > 0xFFFFFFFFULL ? 0xFFFFFFFF : static_cast<DWORD>(qwSeconds));
}

int KVThread::DoLogoffSession()
{
    if (!pOps->LogoffSession(dwSessionId)) {
        ReportEventWithError(MSG_LOGOFF_FAILED, szUserName);
        return 0;
    }
    ReportServiceEvent(MSG_LOGGED_OFF, szUserName);
    return 1;
}

DWORD KVThread::DoThreadEx()
{
    EnrolServiceThread();
    if (HasEarlierTwin())
        return 0;
    OwnedHandle idle, cancel;
    HANDLE hQuit = nullptr;
    if (!MakeSignals(&idle.h, &cancel.h, &hQuit))
        return 0;
    KVMonitorSignals signals;
    signals.ah[KV_SIGNAL_IDLE] = idle.h;
    signals.ah[KV_SIGNAL_CANCEL] = cancel.h;
    signals.ah[KV_SIGNAL_QUIT] = hQuit;
    signals.ah[KV_SIGNAL_SERVICE] = GetCurrentProcess();

    long nTimeout = 0, nMessageTimeout = 0;
    LONG nRound = nSettingsRound;
    pOps->ReadTimeouts(&nTimeout, &nMessageTimeout);
    IdleClock clock(nTimeout, nMessageTimeout, pOps->GetTickCount());

    int bFirstStart = 1;
    int bRunning = 1;
    while (bRunning) {
        if (!StartRole(kMonitorSwitch, &signals, 0) && bFirstStart) {
            ReportEventWithError(MSG_MONITOR_START_FAILED, szUserName);
            return 0;
        }
        bFirstStart = 0;

        // Every wait runs until the next due time (at most kMaxWaitMs) or until an event: a wait
        // that ends early only waits again for the rest, one that ends late acts at once.
        int bRestartMonitor = 0;
        DWORD dwMinWaitMs = 0;
        while (bRunning && !bRestartMonitor && !ShouldStop()) {
            if (nRound != nSettingsRound) {
                nRound = nSettingsRound;
                pOps->ReadTimeouts(&nTimeout, &nMessageTimeout);
                clock.Retime(nTimeout, nMessageTimeout, pOps->GetTickCount());
            }
            DWORD dwWaitMs = clock.GetWaitMs(pOps->GetTickCount());
            if (dwWaitMs < dwMinWaitMs)
                dwWaitMs = dwMinWaitMs;
            dwMinWaitMs = 0;
            // The monitor's process last, so that its word and its activity come first.
            const HANDLE ahWait[4] = {idle.h, cancel.h, hWake, hMonitorProcess};
            const DWORD dwWait = pOps->WaitForSignals(hMonitorProcess ? 4 : 3, ahWait, dwWaitMs);
            DWORD dwMonitorExit = 0;
            if (dwWait == WAIT_OBJECT_0 + 3 && !GetExitCodeProcess(hMonitorProcess, &dwMonitorExit))
                dwMonitorExit = 0;
            if (dwWait == WAIT_OBJECT_0 + 3 && FallBackToEarlierMonitor())
                continue;
            if (dwWait == WAIT_OBJECT_0 + 3 && dwMonitorExit == kMonitorExitYielded)
                continue;  // it left the desktop to a monitor that still runs there
            if (dwWait == WAIT_OBJECT_0) {
                ResetEvent(idle.h);
                clock.OnActivity(pOps->GetTickCount());
            } else if (dwWait == WAIT_OBJECT_0 + 3 && IsQuitEventSet(hQuit)) {
                // A monitor that the service told to quit is not started again.
                bRunning = 0;
            } else if (dwWait == WAIT_OBJECT_0 + 1 || dwWait == WAIT_OBJECT_0 + 3) {
                // The monitor's word that the session ends is only a hint, and a monitor that
                // ended (it crashed, or its user ended it) said nothing: a session that is
                // still the one admitted is watched on with a new monitor, its clock as it was.
                if (IsAdmittedSessionNow()) {
                    pOps->PauseBeforeRetry(kStartRetryMs, hWake);
                    bRestartMonitor = 1;
                } else {
                    bRunning = 0;
                }
            } else if (dwWait == WAIT_TIMEOUT) {
                const DWORD dwNow = pOps->GetTickCount();
                IdleStep step = clock.OnTimeout(dwNow, pOps->IsEnabled());
                if ((step == IdleStep::Threshold || step == IdleStep::Logoff) && !IsAdmittedSessionNow()) {
                    // The session has gone, or its id now belongs to another logon.
                    bRunning = 0;
                    break;
                }
                if (step == IdleStep::Threshold) {
                    step = clock.OnThreshold(dwNow, pOps->IsSessionActive(dwSessionId));
                    if (step == IdleStep::Wait)
                        Warn(static_cast<long>(clock.GetMessageTimeoutMinutes()));
                }
                if (step == IdleStep::Disabled || step == IdleStep::DisabledOverdue) {
                    ReportServiceEvent(MSG_NOT_ENABLED_IDLE, szUserName);
                    // A clock with nothing to count ("Timeout" 0) reports this at most once a second.
                    dwMinWaitMs = kStartRetryMs;
                }
                if (step == IdleStep::DisabledOverdue)
                    bRestartMonitor = 1;
                if (step == IdleStep::Logoff) {
                    DoLogoffSession();
                    bRunning = 0;
                }
            } else if (dwWait != WAIT_OBJECT_0 + 2) {
                pOps->PauseBeforeRetry(kStartRetryMs, hWake);
            }
        }
        if (ShouldStop())
            bRunning = 0;
    }
    return 0;
}
