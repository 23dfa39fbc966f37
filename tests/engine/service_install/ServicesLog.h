// The events the service wrote, read from the event-log trace of the prefix's service
// processes ($KV_SERVICES_LOG, written with the eventlog and advapi fixme channels on).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct TracedEvent {
    DWORD dwId = 0;
    WORD wType = 0;
    std::vector<std::wstring> strings;
};

class ServicesLog {
public:
    // Nonzero when the trace file could be found and opened.
    int Open();
    // Size of the trace now; events after this mark are the ones of what follows.
    long long Mark();
    // The events written after nMark.
    std::vector<TracedEvent> EventsSince(long long nMark);

private:
    std::wstring path;
};
