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

// The first of a run of writes that failed, with its last error.
class FirstFailure {
public:
    void Note(int bWritten)
    {
        if (bWritten || bFailed)
            return;
        bFailed = 1;
        dwError = GetLastError();
        if (dwError == 0)
            dwError = ERROR_WRITE_FAULT;
    }
    int Result() const
    {
        if (!bFailed)
            return 1;
        SetLastError(dwError);
        return 0;
    }

private:
    int bFailed = 0;
    DWORD dwError = 0;
};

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
    FirstFailure failure;
    if (bTemp)
        failure.Note(pol.SetInt(nConfigured == 0 ? 1 : 0, pszNotConfigured, kScope));

    const struct {
        int n;
        const wchar_t* pszName;
    } numbers[] = {
        {bEnable, pszEnable},           {nIdleTimeout, pszIdleTimeout},         {nMsgTimeout, pszMsgTimeout},
        {bFullScreen, pszFullScreen},   {bMonitorKB, pszMonitorKB},             {bMonitorMouse, pszMonitorMouse},
        {bMonitorCPU, pszMonitorCPU},   {nPercentCPU, pszPercentCPU},           {bShutdown, pszShutdown},
        {nShutdownTimeout, pszShutdownTimeout}, {nShutdownAction, pszShutdownAction},
    };
    for (const auto& number : numbers)
        failure.Note(pol.SetInt(number.n, number.pszName, kScope));

    failure.Note(pol.key.PutStr(pszMsgText, szMsgText, 1));
    failure.Note(pol.key.PutStr(pszMsgTextLocked, szMsgTextLocked, 1));

    failure.Note(pol.SetStrList(listInclude, pszInclude, kScope));
    failure.Note(pol.SetStrList(listExclude, pszExclude, kScope));
    return failure.Result();
}
