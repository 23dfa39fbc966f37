// Monitor_Wnd: activity reports, session returns, the end of the session, codes 301-305.
#include "engine/monitor/Monitor_Wnd.h"
#include "engine/monitor/LogoffWarning.h"
#include "engine/service/session/Signals.h"
#include "foundation/CpuUsage.h"
#include "foundation/WtsApi32.h"
#include "toolkit/CompanyMsg.h"

unsigned (*Monitor_Wnd::pfnCpuUsage)() = GetOwnSessionCpuUsage;
DWORD(WINAPI* Monitor_Wnd::pfnTickCount)() = GetTickCount;
int (*Monitor_Wnd::pfnShowWarning)(MyOpts* pOpts, int nMinutes) = ShowLogoffWarning;

Monitor_Wnd::Monitor_Wnd(DWORD dwSession) : uMyCompanyMsg(GetMyCompanyMsg()), dwSessionId(dwSession)
{
    opts.bReducedLoad = 1;
}

Monitor_Wnd::~Monitor_Wnd()
{
    timer.Stop();
    CSWnd::UnregisterClassW(kMonitorWndClass);
    if (hService)
        CloseHandle(hService);
}

void Monitor_Wnd::AdoptSignals(const KVMonitorSignals& signals)
{
    idle.Close();
    cancel.Close();
    quit.Close();
    if (hService)
        CloseHandle(hService);
    idle.hObject = signals.ah[KV_SIGNAL_IDLE];
    cancel.hObject = signals.ah[KV_SIGNAL_CANCEL];
    quit.hObject = signals.ah[KV_SIGNAL_QUIT];
    hService = signals.ah[KV_SIGNAL_SERVICE];
}

int Monitor_Wnd::IsServiceDone()
{
    if (quit.IsReady() && quit.IsSet())
        return 1;
    return hService && WaitForSingleObject(hService, 0) == WAIT_OBJECT_0;
}

int Monitor_Wnd::LoadOptions()
{
    const int nResult = opts.Load();
    opts.ClampToRanges(nullptr, 0);  // as the service uses them; the service reports them
    return nResult;
}

ActivityFilter Monitor_Wnd::GetFilter() const
{
    ActivityFilter filter;
    filter.bEnable = opts.bEnable;
    filter.bMonitorKB = opts.bMonitorKB;
    filter.bMonitorMouse = opts.bMonitorMouse;
    filter.bMonitorCPU = opts.bMonitorCPU;
    filter.nPercentCPU = opts.nPercentCPU;
    return filter;
}

int Monitor_Wnd::SignalActivity(int nKind)
{
    if (!idle.IsReady() || !SetEvent(idle.hObject))
        return 0;
    NotifySettingsDialog(nKind);
    return 1;
}

// The shared handle can be written by any process that loads the engine library: post (a
// hung or foreign window never holds the monitor up), and only to a window of this session.
void Monitor_Wnd::NotifySettingsDialog(int nKind)
{
    HWND hDlg = GetSharedDlgMainWnd();
    if (!hDlg || !IsWindow(hDlg))
        return;
    DWORD dwDlgProcess = 0, dwDlgSession = 0, dwOwnSession = 0;
    if (!GetWindowThreadProcessId(hDlg, &dwDlgProcess) || !ProcessIdToSessionId(dwDlgProcess, &dwDlgSession) ||
        !ProcessIdToSessionId(GetCurrentProcessId(), &dwOwnSession) || dwDlgSession != dwOwnSession)
        return;
    PostMyCompanyMsg(hDlg, KVMSG_ACTIVITY, nKind);
}

// The common case of a burst: a report already waits for the tick, which is armed for it,
// so the input costs the tick read for the hook check and one compare.
void Monitor_Wnd::OnHookInput(int nKind)
{
    hookWatch.OnHookInput(GetTickCount());
    if (pacer.nPendingActivity)
        return;
    int nReport = pacer.OnInput(GetFilter(), nKind, pfnTickCount());
    if (nReport)
        SignalActivity(nReport);
    else if (pacer.nPendingActivity)
        ArmTimer(0);
}

void Monitor_Wnd::ArmTimer(int bRestart)
{
    if (!hWnd)
        return;
    const DWORD dwNow = pfnTickCount();
    const DWORD dwDelay = nWarningsOpen ? kTimerPeriod : pacer.GetTickDelay(GetFilter(), dwNow);
    if (!dwDelay) {
        timer.Stop();
        return;
    }
    // Compared as due ticks: the delay left shrinks as time passes, the due tick does not.
    const DWORD dwDue = dwNow + dwDelay;
    if (timer.IsRunning() && !bRestart && static_cast<LONG>(dwTimerDue - dwDue) <= 0)
        return;
    if (timer.Start(hWnd, dwDelay, nullptr, kTimerId)) {
        dwTimerDue = dwDue;
        return;
    }
    // Without a tick a waiting kind would wait for good.
    int bReadCpu = 0;
    int nReport = pacer.OnTick(GetFilter(), pfnTickCount(), &bReadCpu);
    if (nReport)
        SignalActivity(nReport);
}

void Monitor_Wnd::End()
{
    if (hWnd && IsWindow(hWnd))
        DestroyWindow(hWnd);
    PostQuitMessage(0);
}

// Also while a warning box runs its own loop on this thread: a set quit event or a service
// that has gone ends the monitor (the box goes with its owner) instead of waiting for the box to close.
void Monitor_Wnd::OnTimer()
{
    if (IsServiceDone()) {
        End();
        return;
    }
    ActivityFilter filter = GetFilter();
    int bReadCpu = 0;
    int nReport = pacer.OnTick(filter, pfnTickCount(), &bReadCpu);
    if (nReport)
        SignalActivity(nReport);
    else if (bReadCpu && ActivityPacer::IsCpuActivity(filter, pfnCpuUsage()))
        SignalActivity(ACTIVITY_CPU);
    ArmTimer(1);
}

// Input the hook missed counts as input of the session, paced like the hook's.
void Monitor_Wnd::OnHookCheck()
{
    if (!hookWatch.OnCheck())
        return;
    int nKind = MissedInputKind(GetFilter());
    if (nKind)
        OnHookInput(nKind);
}

// The user's answer to the warning keeps the session, like an unlock, whatever input is
// monitored. A box that went with the window is no answer.
void Monitor_Wnd::OnShowWarning(DWORD dwMinutes)
{
    ++nWarningsOpen;
    ArmTimer(1);
    const int bAnswered = pfnShowWarning(&opts, WarningMinutes(opts, dwMinutes));
    --nWarningsOpen;
    if (bAnswered && hWnd) {
        const int nReport = pacer.OnWarningAnswered(pfnTickCount());
        if (nReport)
            SignalActivity(nReport);
    }
    ArmTimer(1);
}

void Monitor_Wnd::OnEndSession()
{
    pacer.bSessionEnding = 1;
    cancel.Set();
}

LRESULT Monitor_Wnd::OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == uMyCompanyMsg && uMyCompanyMsg) {
        switch (wParam) {
        case KVMSG_MONITOR_QUIT:
            End();
            break;
        case KVMSG_MONITOR_RELOAD:
            LoadOptions();
            ArmTimer(0);
            break;
        case KVMSG_SHOW_WARNING:
            OnShowWarning(0);
            break;
        case KVMSG_SHOW_WARNING_MINUTES:
            OnShowWarning(static_cast<DWORD>(lParam));
            break;
        }
    } else {
        switch (uMsg) {
        case WM_CREATE:
            WtsApi32::WTSRegisterSessionNotification(hWnd, NOTIFY_FOR_THIS_SESSION);
            ArmTimer(1);
            hookWatch.Start(hWnd);
            break;
        case WM_DESTROY:
            timer.Stop();
            hookWatch.Stop();
            WtsApi32::WTSUnRegisterSessionNotification(hWnd);
            break;
        case WM_TIMER:
            if (wParam == HookWatch::kTimerId)
                OnHookCheck();
            else
                OnTimer();
            break;
        case WM_WTSSESSION_CHANGE:
            if (pacer.OnSessionChange(wParam, lParam, dwSessionId))
                ArmTimer(0);
            break;
        case WM_ENDSESSION:
            if (wParam)
                OnEndSession();
            break;
        case WM_CLOSE:
            // Any program can send it (a plain taskkill does); the monitor ends only on its
            // service's word, so the default destruction never runs.
            return 0;
        }
    }
    return CSWnd::OnWndMessage(uMsg, wParam, lParam);
}

void CALLBACK ActivityHook_CallBack(int nKind, void* pContext)
{
    if (pContext)
        static_cast<Monitor_Wnd*>(pContext)->OnHookInput(nKind);
}
