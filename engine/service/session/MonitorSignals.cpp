// Unnamed signal events of the service and its quit event.
#include "engine/service/session/MonitorSignals.h"
#include "engine/service/session/Signals.h"
#include "foundation/CritSec.h"
#include <sddl.h>

namespace {

CritSec csQuit;
HANDLE hQuit = nullptr;

}  // namespace

HANDLE CreateSignalEvent(int bManualReset)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSignalAccessList, SDDL_REVISION_1, &pSD, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSD, FALSE};
    HANDLE h = CreateEventW(&sa, bManualReset ? TRUE : FALSE, FALSE, nullptr);
    DWORD dwError = GetLastError();
    LocalFree(pSD);
    SetLastError(dwError);
    return h;
}

int CreateQuitEvent()
{
    return GetQuitEvent() != nullptr;
}

HANDLE GetQuitEvent()
{
    CritSecLock lock(csQuit);
    if (!hQuit)
        hQuit = CreateSignalEvent(1);
    return hQuit;
}

void SetQuitEvent(int bSet)
{
    CritSecLock lock(csQuit);
    if (!hQuit)
        return;
    if (bSet)
        SetEvent(hQuit);
    else
        ResetEvent(hQuit);
}
