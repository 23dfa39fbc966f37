// Monitor_Wnd: the session monitor's hidden window; turns input, processor load and session
// returns into activity reports for the service, and ends on code 301, the quit event or the
// end of the service's process.
#pragma once
#include "engine/monitor/ActivityPacer.h"
#include "engine/monitor/CSTimer.h"
#include "engine/monitor/HookWatch.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
#include "foundation/Event.h"
#include "toolkit/CSWnd.h"

// Lives on RunSessionMonitor's stack; everything runs on the monitor's one thread.
class Monitor_Wnd : public CSWnd {
public:
    // The window's tick: runs only while it has something to do (ArmTimer).
    static const UINT_PTR kTimerId = 1;
    static const UINT kTimerPeriod = 1000;  // ms

    UINT uMyCompanyMsg;
    DWORD dwSessionId;
    CSTimer timer;
    MyOpts opts;
    ActivityPacer pacer;  // bSessionEnding, nPendingActivity, dwLastSignalTick
    // The signals of the service that started this monitor (AdoptSignals); each may stay
    // closed, for a monitor started by hand. Set: idle and cancel; waited on: quit and the
    // service's process, either of which ends the monitor.
    Event idle;
    Event cancel;
    Event quit;
    HANDLE hService = nullptr;
    HookWatch hookWatch;  // installs the hook (RunSessionMonitor) and checks it once a minute

    // Seams: the processor load read on a tick (of this session's processes), the clock of
    // the pacing, and the warning shown for codes 304 and 305 with its minutes (nonzero when
    // the user answered it).
    static unsigned (*pfnCpuUsage)();
    static DWORD(WINAPI* pfnTickCount)();
    static int (*pfnShowWarning)(MyOpts* pOpts, int nMinutes);

    explicit Monitor_Wnd(DWORD dwSession);
    // Stops the timer, unregisters the window class and closes the signals.
    ~Monitor_Wnd() override;

    // Takes over the handles of signals (any of them may be null).
    void AdoptSignals(const KVMonitorSignals& signals);
    // Nonzero once the quit event is set or the service's process has ended.
    int IsServiceDone();

    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // The reduced load of the monitor (MessageText included); the defaults stay on failure.
    int LoadOptions();
    ActivityFilter GetFilter() const;
    // Sets the session's activity event and tells an open settings dialog of this session.
    // 1 when the event was set, 0 otherwise (nothing is retried or shown).
    int SignalActivity(int nKind);
    // Input from the hook library; may run before the window exists.
    void OnHookInput(int nKind);
    // Destroys the window when it still is one and posts the quit message.
    void End();
    // Starts, times or stops the tick: while a warning box is open it runs every kTimerPeriod
    // (the box's loop does not wait on the quit event); otherwise as the pacer asks
    // (GetTickDelay), and not at all when nothing waits and "MonitorCPU" is off. bRestart
    // starts a running tick again from now; otherwise a running tick is only brought forward.
    // A waiting kind whose tick cannot be started is reported at once.
    void ArmTimer(int bRestart);

private:
    int nWarningsOpen = 0;
    DWORD dwTimerDue = 0;  // tick at which the running tick comes (pfnTickCount)

    void OnTimer();
    void OnHookCheck();
    void OnEndSession();
    // Shows the warning for WarningMinutes(opts, dwMinutes): 0 when the request named none.
    void OnShowWarning(DWORD dwMinutes);
    void NotifySettingsDialog(int nKind);
};

// Callback given to the hook library; pContext is the Monitor_Wnd.
void CALLBACK ActivityHook_CallBack(int nKind, void* pContext);

// The monitor's message loop: returns when WM_QUIT is taken, when the wait fails, or once the
// window is gone, however it went (a monitor without its window ends, and its service starts
// a new one). The quit event or the end of the service's process ends the monitor.
void RunMonitorLoop(Monitor_Wnd& wnd);

// Nonzero when this monitor may make its window. Without a service (signals missing): when no
// window of the class exists. With one: when none of this product's host executable is left,
// waited for up to 5 s while the previous service's monitor ends; windows of other programs
// are ignored and reported once (MSG_FOREIGN_MONITOR_WINDOW).
int WaitForNoMonitor(const KVMonitorSignals& signals);
