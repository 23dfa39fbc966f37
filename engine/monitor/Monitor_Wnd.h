// Monitor_Wnd: the session monitor's hidden window; turns input, processor load and session
// returns into activity reports for the service, and ends on code 301 or the quit event.
#pragma once
#include "engine/monitor/ActivityPacer.h"
#include "engine/monitor/CSTimer.h"
#include "engine/monitor/HookWatch.h"
#include "engine/settings/MyOpts.h"
#include "foundation/Event.h"
#include "toolkit/CSWnd.h"

// Lives on RunSessionMonitor's stack; everything runs on the monitor's one thread.
class Monitor_Wnd : public CSWnd {
public:
    static const UINT_PTR kTimerId = 1;
    static const UINT kTimerPeriod = 1000;  // ms

    UINT uMyCompanyMsg;
    DWORD dwSessionId;
    CSTimer timer;
    MyOpts opts;
    ActivityPacer pacer;  // bSessionEnding, nPendingActivity, dwLastSignalTick
    Event quit;           // "KelvaneEventQuit", opened by RunSessionMonitor; may stay closed
    HookWatch hookWatch;  // installs the hook (RunSessionMonitor) and checks it once a minute

    // Seams: the processor load read on a tick, the clock of the pacing, and the warning
    // shown for code 304.
    static unsigned (*pfnCpuUsage)();
    static DWORD(WINAPI* pfnTickCount)();
    static void (*pfnShowWarning)(MyOpts* pOpts);

    explicit Monitor_Wnd(DWORD dwSession);
    // Stops the timer and unregisters the window class.
    ~Monitor_Wnd() override;

    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // The reduced load of the monitor (MessageText included); the defaults stay on failure.
    int LoadOptions();
    ActivityFilter GetFilter() const;
    // Sets the session's activity event and tells an open settings dialog of this session.
    // 1 when the event was opened and set, 0 otherwise (nothing is retried or shown).
    int SignalActivity(int nKind);
    // Input from the hook library; may run before the window exists.
    void OnHookInput(int nKind);
    // Destroys the window when it still is one and posts the quit message.
    void End();

private:
    void OnTimer();
    void OnHookCheck();
    void OnEndSession();
    void NotifySettingsDialog(int nKind);
};

// Callback given to the hook library; pContext is the Monitor_Wnd.
void CALLBACK ActivityHook_CallBack(int nKind, void* pContext);
