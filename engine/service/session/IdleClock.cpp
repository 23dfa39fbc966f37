// The idle clock of one monitored session, driven by tick counts: warning, log-off, overdue.
#include "engine/service/session/IdleClock.h"

IdleClock::IdleClock(long long nTimeoutMinutes, long long nMessageTimeoutMinutes, DWORD dwNow)
    : qwTimeout(MinutesToTicks(nTimeoutMinutes)),
      qwMessageTimeout(MinutesToTicks(nMessageTimeoutMinutes)),
      nWarnMinutes(nMessageTimeoutMinutes > 0 ? nMessageTimeoutMinutes : 0),
      dwLastActivity(dwNow)
{
}

void IdleClock::Retime(long long nTimeoutMinutes, long long nNewMessageTimeoutMinutes, DWORD dwNow)
{
    qwTimeout = MinutesToTicks(nTimeoutMinutes);
    qwMessageTimeout = MinutesToTicks(nNewMessageTimeoutMinutes);
    nWarnMinutes = nNewMessageTimeoutMinutes > 0 ? nNewMessageTimeoutMinutes : 0;
    if (!bWarned && static_cast<DWORD>(dwNow - dwLastActivity) >= qwTimeout)
        bWarnDue = 1;
}

DWORD NextIdleWaitMs(DWORD dwNow, DWORD dwLastActivity, unsigned long long qwTimeout,
                     unsigned long long qwMessageTimeout, int bWarned)
{
    return WaitUntilDue(dwNow, dwLastActivity, bWarned ? qwMessageTimeout : qwTimeout, kMaxWaitMs);
}

DWORD IdleClock::GetWaitMs(DWORD dwNow) const
{
    if (bWarnDue)
        return 0;
    return NextIdleWaitMs(dwNow, dwLastActivity, qwTimeout, qwWarnedSpan, bWarned);
}

void IdleClock::OnActivity(DWORD dwNow)
{
    dwLastActivity = dwNow;
    bWarned = 0;
    bWarnDue = 0;
}

IdleStep IdleClock::OnTimeout(DWORD dwNow, int bEnable)
{
    const unsigned long long qwElapsed = static_cast<DWORD>(dwNow - dwLastActivity);
    if (bWarnDue) {
        bWarnDue = 0;
        if (!bEnable) {
            dwLastActivity = dwNow;
            return IdleStep::Disabled;
        }
        return IdleStep::Threshold;
    }
    const unsigned long long qwOverdue =
        qwTimeout > ~0ULL - qwMessageTimeout ? ~0ULL : qwTimeout + qwMessageTimeout;

    if (!bWarned && qwElapsed >= qwOverdue) {
        if (bEnable)
            return IdleStep::Logoff;
        dwLastActivity = dwNow;
        return IdleStep::DisabledOverdue;
    }
    if (qwElapsed < (bWarned ? qwWarnedSpan : qwTimeout))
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
    qwWarnedSpan = qwMessageTimeout;
    dwLastActivity = dwNow;
    return IdleStep::Wait;
}
