// HookWatch: keeps the activity hook of the session monitor alive. The system removes a
// low-level hook without notice when its callback is too slow too often, and installing it
// may fail; once a minute, on a timer of its own, the watch compares the session's last
// input (GetLastInputInfo) with the last input the hook delivered. Input that the hook missed
// is reported, and the hook is installed again.
#pragma once
#include "engine/hook/ActivityHook.h"
#include "engine/monitor/ActivityPacer.h"
#include "engine/monitor/CSTimer.h"

// What one check does.
struct HookCheck {
    int bMissed = 0;     // the session had input that the hook did not deliver: report it
    int bReinstall = 0;  // install the hook again
};

// The decision, without the OS. dwLastInput: tick of the session's last input;
// dwLastHookInput: tick of the last input the hook delivered, or of its installation;
// bHooked: the last installation succeeded. Input counts as missed when it came more than
// kHookSlackMs after the hook's last (unsigned tick difference, so the wrap is harmless).
const DWORD kHookSlackMs = 1000;
HookCheck DecideHookCheck(DWORD dwLastInput, DWORD dwLastHookInput, int bHooked);
// The kind that missed input is reported as: keyboard when MonitorKB is on, else mouse when
// MonitorMouse is on; 0 when input is not monitored (Enable off, or neither).
int MissedInputKind(const ActivityFilter& filter);

// Lives in the monitor's window object; runs on the monitor's one thread.
class HookWatch {
public:
    static const UINT_PTR kTimerId = 2;
    // Seams: the period of the check (60000 ms) and the session's last input.
    static UINT nCheckPeriodMs;
    static BOOL(WINAPI* pfnGetLastInputInfo)(PLASTINPUTINFO);

    int bHooked = 0;
    DWORD dwLastHookInput = 0;  // GetTickCount of the hook's last input or installation
    CSTimer timer;

    // Installs the hook through the library's entry and remembers the call for the checks.
    // Nonzero when it is installed; a failure is retried by the next check.
    int Install(PfnDoDllHook pfnDoDllHook, ActivityCallback pfnCallback, void* pContext);
    // Removes the hook (DoDllHook with two nulls) when one was installed through Install.
    void Remove();
    // Every input the hook delivers, at the tick it came.
    void OnHookInput(DWORD dwTick) { dwLastHookInput = dwTick; }
    // The check's timer on the monitor's window; stopped by Stop and by the destructor.
    int Start(HWND hWnd) { return timer.Start(hWnd, nCheckPeriodMs, nullptr, kTimerId); }
    void Stop() { timer.Stop(); }
    // One check, at the timer: installs the hook again when it is gone or missing. Nonzero
    // when input was missed (the caller reports it).
    int OnCheck();

private:
    PfnDoDllHook pfnHook = nullptr;
    ActivityCallback pfnReport = nullptr;
    void* pReportContext = nullptr;
    int Reinstall();
};
