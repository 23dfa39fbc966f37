// A due time on the 32-bit millisecond tick counter, safe across its 49.7-day wrap.
#pragma once
#include <windows.h>

// Millisecond span of a minute count: computed in 64 bits, a negative count is 0.
inline unsigned long long MinutesToTicks(long long nMinutes)
{
    if (nMinutes <= 0)
        return 0;
    const unsigned long long qwMinutes = static_cast<unsigned long long>(nMinutes);
    return qwMinutes > ~0ULL / 60000ULL ? ~0ULL : qwMinutes * 60000ULL;
}

// The longest a service thread waits before it looks at its due times again: a resume from
// sleep (which some waits do not count) or a setting read at a due time is noticed this soon.
const DWORD kMaxWaitMs = 60000;

// Milliseconds from dwNow until qwSpan has passed since dwStart, at most dwCap; 0 once it
// has. Elapsed time is the unsigned 32-bit tick difference, so the wrap is harmless; a span
// beyond the range of the counter always gives dwCap.
inline DWORD WaitUntilDue(DWORD dwNow, DWORD dwStart, unsigned long long qwSpan, DWORD dwCap)
{
    const unsigned long long qwElapsed = static_cast<DWORD>(dwNow - dwStart);
    if (qwElapsed >= qwSpan)
        return 0;
    const unsigned long long qwLeft = qwSpan - qwElapsed;
    return qwLeft < dwCap ? static_cast<DWORD>(qwLeft) : dwCap;
}

// Kept as the start tick and the span, so a due time never reads as "none" by landing on
// tick 0 and is compared by elapsed time, which the wrap does not disturb. A span beyond
// the range of the counter is never reached. Not locked: its owner guards it.
class DueTime {
public:
    void Set(DWORD dwNow, unsigned long long qwSpan)
    {
        dwStart = dwNow;
        qwDelay = qwSpan;
        bSet = 1;
    }
    void Clear() { bSet = 0; }
    int IsSet() const { return bSet; }
    int IsReached(DWORD dwNow) const { return bSet && static_cast<DWORD>(dwNow - dwStart) >= qwDelay; }
    // Milliseconds until it is reached, at most dwCap; dwCap while it is not set.
    DWORD GetWaitMs(DWORD dwNow, DWORD dwCap) const { return bSet ? WaitUntilDue(dwNow, dwStart, qwDelay, dwCap) : dwCap; }

private:
    DWORD dwStart = 0;
    unsigned long long qwDelay = 0;
    int bSet = 0;
};
