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
