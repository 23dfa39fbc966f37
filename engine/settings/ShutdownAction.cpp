// Whether this computer can take a power action: the system's power capabilities.
#include "engine/settings/MyOpts.h"
#include "engine/settings/ShutdownAction.h"
#include "foundation/SystemLibrary.h"

int CanTakeShutdownAction(int nAction, const SYSTEM_POWER_CAPABILITIES* pCaps)
{
    switch (nAction) {
    case MyOpts::ActionShutdown:
        return 1;
    case MyOpts::ActionSleep:
        return pCaps && (pCaps->SystemS1 || pCaps->SystemS2 || pCaps->SystemS3);
    case MyOpts::ActionHibernate:
        return pCaps && pCaps->HiberFilePresent;
    default:
        return 0;
    }
}

int MyOpts::CanDoShutdownAction(int nAction)
{
    if (nAction == ActionShutdown)
        return 1;
    if (nAction != ActionSleep && nAction != ActionHibernate)
        return 0;
    HMODULE hPowrProf = LoadSystemLibrary(L"powrprof.dll");
    if (!hPowrProf)
        return 0;
    typedef BOOLEAN(WINAPI * PFN_GetPwrCapabilities)(SYSTEM_POWER_CAPABILITIES*);
    PFN_GetPwrCapabilities pfn =
        reinterpret_cast<PFN_GetPwrCapabilities>(reinterpret_cast<void*>(GetProcAddress(hPowrProf, "GetPwrCapabilities")));
    SYSTEM_POWER_CAPABILITIES caps = {};
    int bCan = pfn && pfn(&caps) ? CanTakeShutdownAction(nAction, &caps) : 0;
    FreeLibrary(hPowrProf);
    return bCan;
}
