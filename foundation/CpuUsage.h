// Processor load of the whole computer, in percent between two calls.
#pragma once
#include <windows.h>

// The measurement between two samples of the system's idle, kernel and user times (100 ns
// units; the kernel time includes the idle time). Starts from zero times, so its first
// sample gives the average since the computer started.
class CpuLoadSampler {
public:
    ULONGLONG qwIdle = 0;
    ULONGLONG qwKernel = 0;
    ULONGLONG qwUser = 0;

    // Load in percent (0 to 100) since the previous sample, truncated. A sample of all
    // zeros, or one without elapsed time, reads 0 and keeps the previous times; more idle
    // than elapsed time reads 0.
    unsigned Sample(ULONGLONG qwIdleNow, ULONGLONG qwKernelNow, ULONGLONG qwUserNow);
};

// Nonzero when the system offers GetSystemTimes (looked up once per process).
int CanGetCpuUsage();
// Load in percent since the previous call by any caller in this process; 0 when it cannot
// be measured. The first call gives the average since the computer started. Not locked:
// one caller thread per process.
unsigned GetCpuUsage();
