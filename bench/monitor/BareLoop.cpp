// The baseline for the monitor's benchmark: one hidden window and a plain message loop.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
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
