// A session's signals as the service makes them, for tests that play the service: unnamed
// idle, cancel and quit events, handed to a monitor window or, as inheritable duplicates
// named on the command line, to a monitor process.
#pragma once
#include "engine/service/session/Signals.h"
#include "foundation/Event.h"
#include <gtest/gtest.h>
#include <string>

class SessionEvents {
public:
    explicit SessionEvents(DWORD)
    {
        EXPECT_TRUE(idle.CreateOrOpen(nullptr, 0, FALSE, FALSE, nullptr));
        EXPECT_TRUE(cancel.CreateOrOpen(nullptr, 0, FALSE, FALSE, nullptr));
        EXPECT_TRUE(quit.CreateOrOpen(nullptr, 0, TRUE, FALSE, nullptr));
    }
    ~SessionEvents() { CloseGiven(); }
    SessionEvents(const SessionEvents&) = delete;
    SessionEvents& operator=(const SessionEvents&) = delete;

    // Duplicates with the monitor's rights, for a window in this process; the service slot
    // is this process (it outlives the test).
    KVMonitorSignals Duplicates(BOOL bInherit = FALSE)
    {
        KVMonitorSignals signals;
        HANDLE ahSource[KV_SIGNAL_COUNT] = {idle.hObject, cancel.hObject, quit.hObject, hServiceSource};
        for (int i = 0; i < KV_SIGNAL_COUNT; ++i)
            EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), ahSource[i], GetCurrentProcess(), &signals.ah[i],
                                        MonitorSignalAccess(i), bInherit, 0));
        return signals;
    }
    // " /signals:..." for a monitor process started with inheritance; the duplicates stay
    // open until the object goes (or the next call).
    std::wstring Args()
    {
        CloseGiven();
        given = Duplicates(TRUE);
        wchar_t sz[64];
        EXPECT_TRUE(FormatMonitorSignals(sz, 64, given));
        return sz;
    }

    Event idle, cancel, quit;
    // What plays the service's process: anything that is signalled when it ends.
    HANDLE hServiceSource = GetCurrentProcess();

private:
    void CloseGiven()
    {
        for (HANDLE& h : given.ah) {
            if (h)
                CloseHandle(h);
            h = nullptr;
        }
    }
    KVMonitorSignals given;
};
