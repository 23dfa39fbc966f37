// CSTimer: one window timer, stopped by its destructor.
#pragma once
#include <windows.h>

class CSTimer {
public:
    HWND hWnd = nullptr;
    UINT_PTR uTimer = 0;  // SetTimer's result; nonzero while the timer runs
    UINT_PTR uId = 0;
    unsigned nStarts = 0;  // SetTimer calls that succeeded, for the one who arms it

    CSTimer() {}
    ~CSTimer() { Stop(); }
    CSTimer(const CSTimer&) = delete;
    CSTimer& operator=(const CSTimer&) = delete;

    // Adopts uIdTimer only when no id is set yet. Nonzero when the timer runs.
    int Start(HWND hWndTimer, UINT uPeriod, TIMERPROC pfnTimer, UINT_PTR uIdTimer);
    void Stop();
    int IsRunning() const { return uTimer != 0; }
};
