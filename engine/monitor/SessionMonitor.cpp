// RunSessionMonitor: the "/monitor" role, one per desktop: hook library, hidden window,
// message loop until the quit event, the end of the service's process, code 301 or a quit
// message.
#include "engine/entry/Roles.h"
#include "engine/hook/ActivityHook.h"
#include "engine/monitor/DLL_Loader.h"
#include "engine/monitor/MonitorWindows.h"
#include "engine/monitor/Monitor_Wnd.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/session/AccountName.h"
#include "engine/service/session/Signals.h"
#include "toolkit/Msg.h"
#include <stdio.h>

namespace {

// A monitor of a service that has just been started again may find the monitor of the
// service's previous process still on the desktop, about to end with it: it waits this long
// for that window to go before it leaves the session to it.
const DWORD kPredecessorWaitMs = 5000;

// The signals named on the command line, when each is a handle of this process.
KVMonitorSignals TakeSignals(const wchar_t* pszArgs)
{
    KVMonitorSignals signals;
    if (!ParseMonitorSignals(pszArgs, &signals))
        return signals;
    for (HANDLE h : signals.ah) {
        DWORD dwFlags = 0;
        if (!GetHandleInformation(h, &dwFlags))
            return KVMonitorSignals();
    }
    // Nothing this process starts may inherit them.
    for (HANDLE h : signals.ah)
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    return signals;
}

// Writes, once per monitor, that another program made a window of the monitor's class.
void ReportForeignWindow(HWND hForeign)
{
    wchar_t szUser[kAccountNameChars] = L"";
    DWORD nUser = kAccountNameChars;
    if (!GetUserNameW(szUser, &nUser))
        szUser[0] = 0;
    wchar_t szProgram[MAX_PATH * 2];
    if (!GetWindowProgram(hForeign, szProgram, MAX_PATH * 2)) {
        DWORD dwProcess = 0;
        GetWindowThreadProcessId(hForeign, &dwProcess);
        _snwprintf(szProgram, MAX_PATH * 2, L"process %lu", static_cast<unsigned long>(dwProcess));
        szProgram[MAX_PATH * 2 - 1] = 0;
    }
    const int bOpened = !EventLog::hEventLog && EventLog::Open();
    ReportServiceEvent(MSG_FOREIGN_MONITOR_WINDOW, szUser, szProgram);
    if (bOpened)
        EventLog::Close();
}

} // namespace

int WaitForNoMonitor(const KVMonitorSignals& signals)
{
    if (!signals.ah[KV_SIGNAL_SERVICE])
        return !FindWindowW(kMonitorWndClass, nullptr);
    HANDLE ahDone[2] = {signals.ah[KV_SIGNAL_QUIT], signals.ah[KV_SIGNAL_SERVICE]};
    const DWORD dwStart = GetTickCount();
    int bReported = 0;
    for (;;) {
        const MonitorWindowCensus census = CountMonitorWindows();
        if (census.nForeign && !bReported) {
            ReportForeignWindow(census.hForeign);
            bReported = 1;
        }
        if (!census.nOwn)
            return 1;
        if (GetTickCount() - dwStart >= kPredecessorWaitMs)
            return 0;
        if (WaitForMultipleObjects(2, ahDone, FALSE, 100) != WAIT_TIMEOUT)
            return 0;
    }
}

namespace {

void CloseSignals(const KVMonitorSignals& signals)
{
    for (HANDLE h : signals.ah) {
        if (h)
            CloseHandle(h);
    }
}

} // namespace

int RunSessionMonitor(long nSessionId, const wchar_t* pszArgs)
{
    const KVMonitorSignals signals = TakeSignals(pszArgs);
    if (!WaitForNoMonitor(signals)) {
        CloseSignals(signals);
        return static_cast<int>(kMonitorExitYielded);
    }
    HWND hDesktop = GetDesktopWindow();

    DLL_Loader hookLibrary;
    if (!hookLibrary.Load(KV_HOOK_LIBRARY, 1)) {
        CloseSignals(signals);
        MsgFmt(hDesktop, MB_ICONHAND, L"Cannot load %s", KV_HOOK_LIBRARY);
        return 1;
    }
    PfnDoDllHook pfnDoDllHook = reinterpret_cast<PfnDoDllHook>(reinterpret_cast<void*>(hookLibrary.GetAPI("DoDllHook")));
    if (!pfnDoDllHook) {
        CloseSignals(signals);
        MsgFmt(hDesktop, MB_ICONHAND, L"Cannot use %s (corrupted file?)", KV_HOOK_LIBRARY);
        hookLibrary.Unload();
        return 2;
    }

    Monitor_Wnd wnd(static_cast<DWORD>(nSessionId));
    wnd.AdoptSignals(signals);
    wnd.LoadOptions();
    CSWnd::RegisterClassExW(0, kMonitorWndClass);
    // A hook that cannot be installed now is installed again by the window's hook check.
    wnd.hookWatch.Install(pfnDoDllHook, ActivityHook_CallBack, &wnd);
    if (wnd.Create(kMonitorWndClass, kMonitorWndClass, 0, 300, 300, 1, 1, hDesktop, nullptr))
        RunMonitorLoop(wnd);
    wnd.quit.Close();
    CSWnd::UnregisterClassW(kMonitorWndClass);
    wnd.hookWatch.Remove();
    if (wnd.hWnd && IsWindow(wnd.hWnd))
        DestroyWindow(wnd.hWnd);
    return 0;
}

void RunMonitorLoop(Monitor_Wnd& wnd)
{
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!wnd.hWnd || !IsWindow(wnd.hWnd))
            return;
        HANDLE ahDone[2];
        DWORD nHandles = 0;
        if (wnd.quit.IsReady())
            ahDone[nHandles++] = wnd.quit;
        if (wnd.hService)
            ahDone[nHandles++] = wnd.hService;
        DWORD dwWait = MsgWaitForMultipleObjects(nHandles, nHandles ? ahDone : nullptr, FALSE, INFINITE, QS_ALLINPUT);
        if (dwWait == WAIT_FAILED)
            return;
        if (dwWait < WAIT_OBJECT_0 + nHandles)
            wnd.End();
    }
}
