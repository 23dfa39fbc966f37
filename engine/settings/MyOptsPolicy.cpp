// The option set in the registry: the product key, the machine policy key and "Temp".
#include "engine/settings/MyOpts.h"
#include "engine/settings/Policy.h"

namespace {

const int kScope = Policy::ScopeMachine;

void ReadNumber(Policy& pol, const wchar_t* pszName, int* pn)
{
    int n = pol.GetInt(pszName, kScope);
    if (n != -1)
        *pn = n;
}

void ReadText(Policy& pol, const wchar_t* pszName, wchar_t* pszText)
{
    pszText[0] = 0;
    pol.key.GetStr(pszName, pszText, MyOpts::nTextChars, pszText);
}

void ReadListIfPresent(Policy& pol, const wchar_t* pszName, StrList& list)
{
    if (pol.HasSubKey(pszName, kScope))
        pol.GetStrList(list, pszName, kScope);
}

} // namespace

int MyOpts::ReadPolicy()
{
    Policy pol;
    const wchar_t* pszRoot = GetRegKeyName();
    if (bTemp) {
        if (!pszRoot || !pol.key.Open(pszRoot, pszRegTempKeyName, 0))
            return 0;
    } else {
        if (pol.key.Open(Policy::pszMachinePolicyKey, nullptr, 0) && pol.GetInt(pszEnable, kScope) != -1) {
            bPolicy = 1;
        } else {
            pol.key.Close();
            bPolicy = 0;
            if (!pszRoot || !pol.key.Open(pszRoot, nullptr, 0))
                return 0;
        }
    }

    ReadNumber(pol, pszEnable, &bEnable);
    if (bTemp)
        nConfigured = pol.GetInt(pszNotConfigured, kScope) == 1 ? 0 : (bEnable ? 1 : 2);

    ReadNumber(pol, pszFullScreen, &bFullScreen);
    ReadNumber(pol, pszMonitorKB, &bMonitorKB);
    ReadNumber(pol, pszMonitorMouse, &bMonitorMouse);
    ReadNumber(pol, pszMonitorCPU, &bMonitorCPU);
    ReadNumber(pol, pszPercentCPU, &nPercentCPU);
    ReadNumber(pol, pszIdleTimeout, &nIdleTimeout);
    ReadNumber(pol, pszMsgTimeout, &nMsgTimeout);
    ReadNumber(pol, pszShutdown, &bShutdown);
    ReadNumber(pol, pszShutdownTimeout, &nShutdownTimeout);
    ReadNumber(pol, pszShutdownAction, &nShutdownAction);
    if (nShutdownAction < ActionSleep || nShutdownAction > ActionShutdown)
        nShutdownAction = ActionSleep;

    ReadText(pol, pszMsgText, szMsgText);
    if (!bReducedLoad) {
        ReadText(pol, pszMsgTextLocked, szMsgTextLocked);
        ReadListIfPresent(pol, pszInclude, listInclude);
        ReadListIfPresent(pol, pszExclude, listExclude);
    }
    return 1;
}

int MyOpts::WritePolicy()
{
    Policy pol;
    const wchar_t* pszRoot = GetRegKeyName();
    if (!pszRoot || !pol.key.Open(pszRoot, bTemp ? pszRegTempKeyName : nullptr, 1))
        return 0;
    if (bTemp)
        pol.SetInt(nConfigured == 0 ? 1 : 0, pszNotConfigured, kScope);

    pol.SetInt(bEnable, pszEnable, kScope);
    pol.SetInt(nIdleTimeout, pszIdleTimeout, kScope);
    pol.SetInt(nMsgTimeout, pszMsgTimeout, kScope);
    pol.SetInt(bFullScreen, pszFullScreen, kScope);
    pol.SetInt(bMonitorKB, pszMonitorKB, kScope);
    pol.SetInt(bMonitorMouse, pszMonitorMouse, kScope);
    pol.SetInt(bMonitorCPU, pszMonitorCPU, kScope);
    pol.SetInt(nPercentCPU, pszPercentCPU, kScope);
    pol.SetInt(bShutdown, pszShutdown, kScope);
    pol.SetInt(nShutdownTimeout, pszShutdownTimeout, kScope);
    pol.SetInt(nShutdownAction, pszShutdownAction, kScope);

    pol.key.PutStr(pszMsgText, szMsgText, 1);
    pol.key.PutStr(pszMsgTextLocked, szMsgTextLocked, 1);

    pol.SetStrList(listInclude, pszInclude, kScope);
    pol.SetStrList(listExclude, pszExclude, kScope);
    return 1;
}
