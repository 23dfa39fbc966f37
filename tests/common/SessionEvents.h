// A session's idle and cancel events, created as the per-session thread creates them, for
// tests that play the service.
#pragma once
#include "engine/service/Signals.h"
#include "foundation/Event.h"
#include <gtest/gtest.h>

class SessionEvents {
public:
    explicit SessionEvents(DWORD dwSessionId)
    {
        wchar_t szName[MAX_PATH];
        FormatSessionEventName(szName, MAX_PATH, kIdleEventFmt, dwSessionId);
        EXPECT_TRUE(idle.CreateNew(szName, 1, FALSE, FALSE, nullptr));
        FormatSessionEventName(szName, MAX_PATH, kCancelEventFmt, dwSessionId);
        EXPECT_TRUE(cancel.CreateNew(szName, 1, FALSE, FALSE, nullptr));
    }
    Event idle, cancel;
};
