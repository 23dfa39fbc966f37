// The table of the option set's stored settings: value names, storage kinds and ranges.
#include "engine/settings/MyOpts.h"
#include <wchar.h>

const SettingInfo MyOpts::aSettings[] = {
    {pszEnable, SettingFlag, 0, 1, 0},
    {pszIdleTimeout, SettingNumber, 1, nMaxMinutes, 10},
    {pszMsgTimeout, SettingNumber, 1, nMaxMinutes, 5},
    {pszFullScreen, SettingFlag, 0, 1, 0},
    {pszMonitorKB, SettingFlag, 0, 1, 1},
    {pszMonitorMouse, SettingFlag, 0, 1, 1},
    {pszMonitorCPU, SettingFlag, 0, 1, 0},
    {pszPercentCPU, SettingNumber, 1, nMaxPercent, 25},
    {pszShutdown, SettingFlag, 0, 1, 0},
    {pszShutdownTimeout, SettingNumber, 1, nMaxMinutes, 10},
    {pszShutdownAction, SettingChoice, ActionSleep, ActionShutdown, ActionSleep},
    {pszMsgText, SettingText, 0, nTextChars - 1, 0},
    {pszMsgTextLocked, SettingText, 0, nTextChars - 1, 0},
    {pszInclude, SettingList, 0, 255, 0},
    {pszExclude, SettingList, 0, 255, 0},
    {nullptr, SettingFlag, 0, 0, 0},
};

const SettingInfo* MyOpts::FindSetting(const wchar_t* pszName)
{
    if (!pszName)
        return nullptr;
    for (const SettingInfo* p = aSettings; p->pszName; ++p)
        if (_wcsicmp(p->pszName, pszName) == 0)
            return p;
    return nullptr;
}

RangeVerdict MyOpts::CheckRange(const SettingInfo* pInfo, int n)
{
    if (!pInfo || (pInfo->kind != SettingNumber && pInfo->kind != SettingChoice))
        return RangeInside;
    if (n < pInfo->nMin)
        return RangeBelow;
    return n > pInfo->nMax ? RangeAbove : RangeInside;
}

int* MyOpts::NumberMember(const wchar_t* pszName)
{
    const SettingInfo* pInfo = FindSetting(pszName);
    if (!pInfo || (pInfo->kind != SettingNumber && pInfo->kind != SettingChoice))
        return nullptr;
    if (pInfo->pszName == pszIdleTimeout)
        return &nIdleTimeout;
    if (pInfo->pszName == pszMsgTimeout)
        return &nMsgTimeout;
    if (pInfo->pszName == pszPercentCPU)
        return &nPercentCPU;
    if (pInfo->pszName == pszShutdownTimeout)
        return &nShutdownTimeout;
    if (pInfo->pszName == pszShutdownAction)
        return &nShutdownAction;
    return nullptr;
}

int MyOpts::ClampToRanges(ClampedSetting* pOut, int nMax)
{
    int nMoved = 0;
    for (const SettingInfo* p = aSettings; p->pszName; ++p) {
        int* pn = NumberMember(p->pszName);
        if (!pn)
            continue;
        const RangeVerdict verdict = CheckRange(p, *pn);
        if (verdict == RangeInside)
            continue;
        const int nHeld = *pn;
        if (p->kind == SettingChoice)
            *pn = p->nDefault;
        else
            *pn = verdict == RangeBelow ? p->nMin : p->nMax;
        if (pOut && nMoved < nMax)
            pOut[nMoved] = ClampedSetting{p->pszName, nHeld, *pn};
        ++nMoved;
    }
    return nMoved;
}
