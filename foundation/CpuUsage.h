// Processor load in percent between two calls: of the whole computer, and of the processes of
// one session as a share of the computer's capacity.
#pragma once
#include <windows.h>
#include <vector>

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

// Processor time of one process: kernel + user, 100 ns units.
struct ProcessCpuTime {
    DWORD dwSessionId;
    DWORD dwProcessId;
    ULONGLONG qwTime;
};

// The measurement of one session's processes between two samples (of a list that may hold
// other sessions' processes too, which never count), as a share of the computer's capacity
// in the same span (the span of kernel + user of GetSystemTimes, whose
// kernel time includes the idle time: every processor's time). A process counts with the
// time it used since the previous sample; one not seen then (new since, or its id taken by a
// new process, whose time is below the old one's) with all its time; one that ended between
// the samples no more. The first sample only sets the start.
class SessionCpuSampler {
public:
    // Load in percent (0 to 100, truncated) since the previous sample; 0 for the first, and 0
    // keeping the previous sample when no capacity elapsed (unsigned arithmetic: a wrap of the
    // counter is a span like any other).
    unsigned Sample(ULONGLONG qwCapacityNow, DWORD dwSessionId, const ProcessCpuTime* pProcesses, size_t nProcesses);

private:
    int bStarted = 0;
    ULONGLONG qwCapacity = 0;
    std::vector<ProcessCpuTime> previous;  // the session's, by process id
};

// Nonzero when the system can list a session's processes with their times in one call
// (WTSEnumerateProcessesExW, Windows 7 and later).
int CanGetSessionCpuUsage();
// Load of the processes of session dwSessionId since the previous call in this process for
// the same session (a call for another session starts again: its first reads 0), as a share
// of the computer's capacity: one list of the session's processes per call. 0 when it
// cannot be measured (the list or the system times fail: another session's load never
// counts). Not locked: one caller thread per process.
unsigned GetSessionCpuUsage(DWORD dwSessionId);
// The same for the session of this process.
unsigned GetOwnSessionCpuUsage();
