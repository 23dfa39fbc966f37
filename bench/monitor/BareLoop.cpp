// The baseline for the monitor's benchmark: one hidden window and a plain message loop;
// with "/engine" it also loads the engine library (and so every system library it imports).
#include <windows.h>
#include <wchar.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR pszCmdLine, int)
{
    if (pszCmdLine && wcscmp(pszCmdLine, L"/engine") == 0 &&
        !LoadLibraryW(sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll"))
        return 1;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"KvBenchBare";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, wc.lpszClassName, 0, 300, 300, 1, 1, GetDesktopWindow(), nullptr,
                    hInstance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
