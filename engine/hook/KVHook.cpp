// The activity hook library: low-level keyboard and mouse hooks that report input to the
// session monitor, on the thread that installed them.
#include "engine/hook/ActivityHook.h"

// Calls received by the two hook procedures since the library was loaded; read from outside
// the process by the monitor's benchmark (the export's offset in the image gives its place).
extern "C" {
__declspec(dllexport) volatile LONG nHookCalls = 0;
}

namespace {

HINSTANCE hLibrary = nullptr;
HHOOK hKeyboardHook = nullptr;
HHOOK hMouseHook = nullptr;
ActivityCallback pfnReport = nullptr;
void* pReportContext = nullptr;

void Report(int nKind)
{
    if (pfnReport)
        pfnReport(nKind, pReportContext);
}

LRESULT CALLBACK KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    nHookCalls = nHookCalls + 1;
    if (nCode == HC_ACTION)
        Report(ACTIVITY_KEYBOARD);
    return CallNextHookEx(hKeyboardHook, nCode, wParam, lParam);
}

LRESULT CALLBACK MouseProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    nHookCalls = nHookCalls + 1;
    if (nCode == HC_ACTION)
        Report(ACTIVITY_MOUSE);
    return CallNextHookEx(hMouseHook, nCode, wParam, lParam);
}

void Unhook()
{
    pfnReport = nullptr;
    pReportContext = nullptr;
    if (hKeyboardHook)
        UnhookWindowsHookEx(hKeyboardHook);
    if (hMouseHook)
        UnhookWindowsHookEx(hMouseHook);
    hKeyboardHook = nullptr;
    hMouseHook = nullptr;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        hLibrary = hInstance;
        DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}

// Low-level hooks run on the installing thread, during its message retrieval: that is the
// thread the callback is promised to.
extern "C" __declspec(dllexport) int WINAPI DoDllHook(ActivityCallback pfnCallback, void* pContext)
{
    if (!pfnCallback) {
        Unhook();
        return 1;
    }
    if (!hKeyboardHook)
        hKeyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProc, hLibrary, 0);
    if (!hMouseHook)
        hMouseHook = SetWindowsHookExW(WH_MOUSE_LL, MouseProc, hLibrary, 0);
    if (!hKeyboardHook || !hMouseHook) {
        DWORD dwError = GetLastError();
        Unhook();
        SetLastError(dwError);
        return 0;
    }
    pfnReport = pfnCallback;
    pReportContext = pContext;
    return 1;
}
