// The idle clock of one monitored session, driven by tick counts: warning, log-off, overdue.
#include "engine/service/session/IdleClock.h"

IdleClock::IdleClock(long long nTimeoutMinutes, long long nMessageTimeoutMinutes, DWORD dwNow)
    : qwTimeout(MinutesToTicks(nTimeoutMinutes)),
      qwMessageTimeout(MinutesToTicks(nMessageTimeoutMinutes)),
      dwLastActivity(dwNow)
{
}

DWORD NextIdleWaitMs(DWORD dwNow, DWORD dwLastActivity, unsigned long long qwTimeout,
                     unsigned long long qwMessageTimeout, int bWarned)
{
    return WaitUntilDue(dwNow, dwLastActivity, bWarned ? qwMessageTimeout : qwTimeout, kMaxWaitMs);
}

DWORD IdleClock::GetWaitMs(DWORD dwNow) const
{
    return NextIdleWaitMs(dwNow, dwLastActivity, qwTimeout, qwMessageTimeout, bWarned);
}

void IdleClock::OnActivity(DWORD dwNow)
{
    dwLastActivity = dwNow;
    bWarned = 0;
}

IdleStep IdleClock::OnTimeout(DWORD dwNow, int bEnable)
{
    const unsigned long long qwElapsed = static_cast<DWORD>(dwNow - dwLastActivity);
    const unsigned long long qwOverdue =
        qwTimeout > ~0ULL - qwMessageTimeout ? ~0ULL : qwTimeout + qwMessageTimeout;

    if (!bWarned && qwElapsed >= qwOverdue) {
        if (bEnable)
            return IdleStep::Logoff;
        dwLastActivity = dwNow;
        return IdleStep::DisabledOverdue;
    }
    if (qwElapsed < (bWarned ? qwMessageTimeout : qwTimeout))
        return IdleStep::Wait;
    if (!bEnable) {
        dwLastActivity = dwNow;
        return IdleStep::Disabled;
    }
    if (bWarned)
        return IdleStep::Logoff;
    return IdleStep::Threshold;
}

IdleStep IdleClock::OnThreshold(DWORD dwNow, int bActive)
{
    if (!bActive)
        return IdleStep::Logoff;
    bWarned = 1;
    dwLastActivity = dwNow;
    return IdleStep::Wait;
}
