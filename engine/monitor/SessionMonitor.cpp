// RunSessionMonitor: the "/monitor" role, one per desktop: hook library, hidden window,
// message loop until the quit event, code 301 or a quit message.
#include "engine/entry/Roles.h"
#include "engine/hook/ActivityHook.h"
#include "engine/monitor/DLL_Loader.h"
#include "engine/monitor/Monitor_Wnd.h"
#include "engine/service/Signals.h"
#include "toolkit/Msg.h"

namespace {

// Returns when WM_QUIT is taken or the wait fails; the quit event destroys the window and
// posts the quit message.
void RunMessageLoop(Monitor_Wnd& wnd)
{
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        HANDLE hQuit = wnd.quit;
        DWORD nHandles = hQuit ? 1 : 0;
        DWORD dwWait = MsgWaitForMultipleObjects(nHandles, nHandles ? &hQuit : nullptr, FALSE, INFINITE, QS_ALLINPUT);
        if (dwWait == WAIT_FAILED)
            return;
        if (nHandles && dwWait == WAIT_OBJECT_0)
            wnd.End();
    }
}

} // namespace

int RunSessionMonitor(long nSessionId)
{
    if (FindWindowW(kMonitorWndClass, nullptr))
        return 0;
    HWND hDesktop = GetDesktopWindow();

    DLL_Loader hookLibrary;
    if (!hookLibrary.Load(KV_HOOK_LIBRARY, 1)) {
        MsgFmt(hDesktop, MB_ICONHAND, L"Cannot load %s", KV_HOOK_LIBRARY);
        return 1;
    }
    PfnDoDllHook pfnDoDllHook = reinterpret_cast<PfnDoDllHook>(reinterpret_cast<void*>(hookLibrary.GetAPI("DoDllHook")));
    if (!pfnDoDllHook) {
        MsgFmt(hDesktop, MB_ICONHAND, L"Cannot use %s (corrupted file?)", KV_HOOK_LIBRARY);
        hookLibrary.Unload();
        return 2;
    }

    Monitor_Wnd wnd(static_cast<DWORD>(nSessionId));
    wnd.LoadOptions();
    CSWnd::RegisterClassExW(0, kMonitorWndClass);
    // A hook that cannot be installed now is installed again by the window's hook check.
    wnd.hookWatch.Install(pfnDoDllHook, ActivityHook_CallBack, &wnd);
    if (wnd.Create(kMonitorWndClass, kMonitorWndClass, 0, 300, 300, 1, 1, hDesktop, nullptr)) {
        wnd.quit.Open(kQuitEventName, 1, SYNCHRONIZE, FALSE);
        RunMessageLoop(wnd);
    }
    wnd.quit.Close();
    CSWnd::UnregisterClassW(kMonitorWndClass);
    wnd.hookWatch.Remove();
    if (wnd.hWnd && IsWindow(wnd.hWnd))
        DestroyWindow(wnd.hWnd);
    return 0;
}
