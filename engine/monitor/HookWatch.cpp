// The session monitor's once-a-minute check of its activity hook.
#include "engine/monitor/HookWatch.h"

UINT HookWatch::nCheckPeriodMs = 60 * 1000;
BOOL(WINAPI* HookWatch::pfnGetLastInputInfo)(PLASTINPUTINFO) = GetLastInputInfo;

HookCheck DecideHookCheck(DWORD dwLastInput, DWORD dwLastHookInput, int bHooked)
{
    HookCheck check;
    DWORD dwLater = dwLastInput - dwLastHookInput;
    check.bMissed = dwLater > kHookSlackMs && dwLater < 0x80000000u;
    check.bReinstall = check.bMissed || !bHooked;
    return check;
}

int MissedInputKind(const ActivityFilter& filter)
{
    if (!filter.bEnable)
        return 0;
    if (filter.bMonitorKB)
        return ACTIVITY_KEYBOARD;
    if (filter.bMonitorMouse)
        return ACTIVITY_MOUSE;
    return 0;
}

int HookWatch::Install(PfnDoDllHook pfnDoDllHook, ActivityCallback pfnCallback, void* pContext)
{
    pfnHook = pfnDoDllHook;
    pfnReport = pfnCallback;
    pReportContext = pContext;
    dwLastHookInput = GetTickCount();
    bHooked = pfnHook && pfnHook(pfnReport, pReportContext) ? 1 : 0;
    return bHooked;
}

void HookWatch::Remove()
{
    if (pfnHook)
        pfnHook(nullptr, nullptr);
    bHooked = 0;
}

// The library keeps hooks it believes alive: remove them first, so that both are made anew.
int HookWatch::Reinstall()
{
    if (!pfnHook)
        return 0;
    pfnHook(nullptr, nullptr);
    bHooked = pfnHook(pfnReport, pReportContext) ? 1 : 0;
    return bHooked;
}

int HookWatch::OnCheck()
{
    LASTINPUTINFO info = {sizeof(info), 0};
    if (!pfnGetLastInputInfo(&info)) {
        if (!bHooked)
            Reinstall();
        return 0;
    }
    HookCheck check = DecideHookCheck(info.dwTime, dwLastHookInput, bHooked);
    if (check.bMissed)
        dwLastHookInput = info.dwTime;  // reported once, not again at the next check
    if (check.bReinstall)
        Reinstall();
    return check.bMissed;
}
