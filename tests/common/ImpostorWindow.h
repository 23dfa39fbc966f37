// A window of the session monitor's class made by another program than the product: a test
// thread's, which takes no message until it is released.
#pragma once
#include "engine/service/session/Signals.h"
#include <windows.h>
#include <thread>

// Released and gone when the object goes.
class ImpostorWindow {
public:
    ImpostorWindow()
        : hMade(CreateEventW(nullptr, TRUE, FALSE, nullptr)), hRelease(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread([this] { Run(); })
    {
    }
    ~ImpostorWindow()
    {
        Release();
        thread.join();
        CloseHandle(hMade);
        CloseHandle(hRelease);
    }
    ImpostorWindow(const ImpostorWindow&) = delete;
    ImpostorWindow& operator=(const ImpostorWindow&) = delete;
    HWND Wait() { return WaitForSingleObject(hMade, 10000) == WAIT_OBJECT_0 ? hWnd : nullptr; }
    void Release() { SetEvent(hRelease); }

private:
    void Run()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kMonitorWndClass;
        RegisterClassW(&wc);
        hWnd = CreateWindowExW(0, kMonitorWndClass, kMonitorWndClass, 0, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        SetEvent(hMade);
        WaitForSingleObject(hRelease, INFINITE);
        DestroyWindow(hWnd);
        UnregisterClassW(kMonitorWndClass, GetModuleHandleW(nullptr));
    }
    HANDLE hMade;
    HANDLE hRelease;
    HWND hWnd = nullptr;
    std::thread thread;
};
