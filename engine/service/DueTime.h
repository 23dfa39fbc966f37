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

private:
    DWORD dwStart = 0;
    unsigned long long qwDelay = 0;
    int bSet = 0;
};
