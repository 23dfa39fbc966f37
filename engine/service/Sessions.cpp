// Counting the active sessions of this computer.
#include "engine/service/ServiceHost.h"
#include <wtsapi32.h>

int CountActiveSessions()
{
    WTS_SESSION_INFOW* pSessions = nullptr;
    DWORD dwCount = 0;
    if (!WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &pSessions, &dwCount))
        return 0;
    int nActive = 0;
    for (DWORD i = 0; i < dwCount; ++i) {
        if (pSessions[i].State == WTSActive)
            ++nActive;
    }
    WTSFreeMemory(pSessions);
    return nActive;
}
