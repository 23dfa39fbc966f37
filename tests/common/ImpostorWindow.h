// A window of the session monitor's class made by another program than the product: a test
// thread's, which takes no message until it is released.
#pragma once
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/session/Signals.h"
#include "toolkit/CompanyMsg.h"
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

// The settings utility's reload while the impostor's thread takes no message: sent from a
// thread of its own, so that a send that waits for the impostor fails the caller's check of
// dwWait instead of hanging the test (the guard is generous). The impostor is released after.
struct ReloadPastImpostor {
    DWORD dwWait;     // WAIT_OBJECT_0 when the reload returned within the guard
    int nAnswered;    // windows that answered it
};
inline ReloadPastImpostor SendReloadPastImpostor(ImpostorWindow& impostor)
{
    ReloadPastImpostor result = {WAIT_TIMEOUT, -1};
    HANDLE hSent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread apply([&] {
        result.nAnswered = SendToMonitorWindows(KVMSG_MONITOR_RELOAD, 0);
        SetEvent(hSent);
    });
    result.dwWait = WaitForSingleObject(hSent, 60000);
    impostor.Release();
    apply.join();
    CloseHandle(hSent);
    return result;
}
