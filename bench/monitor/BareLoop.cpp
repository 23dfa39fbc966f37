// The baseline for the monitor's benchmark: one hidden window and a plain message loop.
// With "/engine" it also loads the engine library (and what that imports at load time);
// with "/timer" the window also gets a one-second timer that does nothing; with "/hook" it
// installs the monitor's low-level hooks through the activity hook library, with a callback
// that does nothing, so that each input event is only passed on.
#include "engine/hook/ActivityHook.h"
#include <wchar.h>

namespace {

void CALLBACK IgnoreInput(int, void*) {}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR pszCmdLine, int)
{
    const bool bEngine = pszCmdLine && wcscmp(pszCmdLine, L"/engine") == 0;
    const bool bTimer = pszCmdLine && wcscmp(pszCmdLine, L"/timer") == 0;
    const bool bHook = pszCmdLine && wcscmp(pszCmdLine, L"/hook") == 0;
    if (bEngine && !LoadLibraryW(sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll"))
        return 1;
    if (bHook) {
        HMODULE hHook = LoadLibraryW(KV_HOOK_LIBRARY);
        PfnDoDllHook pfnHook = hHook ? reinterpret_cast<PfnDoDllHook>(GetProcAddress(hHook, "DoDllHook")) : nullptr;
        if (!pfnHook || !pfnHook(IgnoreInput, nullptr))
            return 1;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"KvBenchBare";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, wc.lpszClassName, 0, 300, 300, 1, 1, GetDesktopWindow(),
                                nullptr, hInstance, nullptr);
    if (bTimer && !SetTimer(hWnd, 1, 1000, nullptr))
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
