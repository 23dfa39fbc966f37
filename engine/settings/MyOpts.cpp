// The option set: defaults, copying and comparison, the power-action queries.
#include "engine/settings/MyOpts.h"
#include "engine/settings/SettingsLock.h"
#include "foundation/RegKey.h"
#include "foundation/WellKnownSid.h"
#include <wchar.h>

const wchar_t* const MyOpts::pszNotConfigured = L"NotConfigured";
const wchar_t* const MyOpts::pszEnable = L"Enable";
const wchar_t* const MyOpts::pszIdleTimeout = L"Timeout";
const wchar_t* const MyOpts::pszMsgTimeout = L"MessageTimeout";
const wchar_t* const MyOpts::pszMsgText = L"MessageText";
const wchar_t* const MyOpts::pszMsgTextLocked = L"MessageTextIfLocked";
const wchar_t* const MyOpts::pszFullScreen = L"FullScreen";
const wchar_t* const MyOpts::pszMonitorKB = L"MonitorKB";
const wchar_t* const MyOpts::pszMonitorMouse = L"MonitorMouse";
const wchar_t* const MyOpts::pszMonitorCPU = L"MonitorCPU";
const wchar_t* const MyOpts::pszPercentCPU = L"PercentCPU";
const wchar_t* const MyOpts::pszInclude = L"ApplyTo";
const wchar_t* const MyOpts::pszExclude = L"Exclude";
const wchar_t* const MyOpts::pszShutdown = L"Shutdown";
const wchar_t* const MyOpts::pszShutdownTimeout = L"ShutdownTimeout";
const wchar_t* const MyOpts::pszShutdownAction = L"ShutdownAction";

namespace {

void CopyText(wchar_t* pszDest, const wchar_t* pszSrc)
{
    wcsncpy(pszDest, pszSrc, MyOpts::nTextChars - 1);
    pszDest[MyOpts::nTextChars - 1] = 0;
}

void AddGroupName(StrList& list, WELL_KNOWN_SID_TYPE type, PFN_WELL_KNOWN_NAME pfnGetName)
{
    wchar_t szName[256] = {};
    if (pfnGetName(type, szName, 256) && szName[0])
        list.Add(szName);
}

} // namespace

void FillDefaultGroups(StrList& listInclude, StrList& listExclude, PFN_WELL_KNOWN_NAME pfnGetName)
{
    listInclude.RemoveAll();
    listExclude.RemoveAll();
    AddGroupName(listInclude, WinBuiltinUsersSid, pfnGetName);
    AddGroupName(listInclude, WinBuiltinGuestsSid, pfnGetName);
    AddGroupName(listInclude, WinBuiltinRemoteDesktopUsersSid, pfnGetName);
    AddGroupName(listExclude, WinBuiltinAdministratorsSid, pfnGetName);
}

MyOpts::MyOpts() : BoolOpts(L"Options")
{
}

void MyOpts::Reset()
{
    BoolOpts::Reset();
    nConfigured = 0;
    bEnable = 0;
    nIdleTimeout = 10;
    nMsgTimeout = 5;
    bFullScreen = 0;
    bMonitorKB = 1;
    bMonitorMouse = 1;
    bMonitorCPU = 0;
    nPercentCPU = 25;
    bShutdown = 0;
    nShutdownTimeout = 10;
    nShutdownAction = ActionSleep;
    szMsgText[0] = 0;
    szMsgTextLocked[0] = 0;
    FillDefaultGroups(listInclude, listExclude, GetDisplayNameForWellKnownSid);
}

void MyOpts::CopyFrom(const CSOptsLoader* pOther)
{
    BoolOpts::CopyFrom(pOther);
    const MyOpts* p = dynamic_cast<const MyOpts*>(pOther);
    if (!p || p == this)
        return;
    nConfigured = p->nConfigured;
    bEnable = p->bEnable;
    nIdleTimeout = p->nIdleTimeout;
    nMsgTimeout = p->nMsgTimeout;
    bFullScreen = p->bFullScreen;
    bMonitorKB = p->bMonitorKB;
    bMonitorMouse = p->bMonitorMouse;
    bMonitorCPU = p->bMonitorCPU;
    nPercentCPU = p->nPercentCPU;
    CopyText(szMsgText, p->szMsgText);
    CopyText(szMsgTextLocked, p->szMsgTextLocked);
    listInclude.CopyFrom(p->listInclude);
    listExclude.CopyFrom(p->listExclude);
    bShutdown = p->bShutdown;
    nShutdownTimeout = p->nShutdownTimeout;
    nShutdownAction = p->nShutdownAction;
}

void MyOpts::CopyGPOFrom(const MyOpts* pOther)
{
    if (!pOther || pOther == this)
        return;
    wcsncpy(szGPOPath, pOther->szGPOPath, nPathChars - 1);
    szGPOPath[nPathChars - 1] = 0;
    wcsncpy(szGPOName, pOther->szGPOName, nPathChars - 1);
    szGPOName[nPathChars - 1] = 0;
    bPolicy = pOther->bPolicy;
}

int MyOpts::IsDifferent(const CSOptsLoader* pOther) const
{
    if (BoolOpts::IsDifferent(pOther))
        return 1;
    const MyOpts* p = dynamic_cast<const MyOpts*>(pOther);
    if (!p)
        return 1;
    if (nConfigured != p->nConfigured || bEnable != p->bEnable || nIdleTimeout != p->nIdleTimeout ||
        nMsgTimeout != p->nMsgTimeout || bFullScreen != p->bFullScreen || bMonitorKB != p->bMonitorKB ||
        bMonitorMouse != p->bMonitorMouse || bMonitorCPU != p->bMonitorCPU || nPercentCPU != p->nPercentCPU ||
        bShutdown != p->bShutdown || nShutdownTimeout != p->nShutdownTimeout || nShutdownAction != p->nShutdownAction)
        return 1;
    if (wcscmp(szMsgText, p->szMsgText) != 0 || wcscmp(szMsgTextLocked, p->szMsgTextLocked) != 0)
        return 1;
    return listInclude.IsDifferent(p->listInclude) || listExclude.IsDifferent(p->listExclude);
}

const wchar_t* MyOpts::GetShutdownActionText(int nAction)
{
    switch (nAction) {
    case ActionSleep:
        return L"Sleep";
    case ActionHibernate:
        return L"Hibernate";
    case ActionShutdown:
        return L"Shutdown";
    default:
        return L"";
    }
}

int MyOpts::DoLoad(RegKey& key)
{
    if (bReducedLoad)
        return BoolOpts::DoLoad(key);
    SettingsLock lock;
    if (lock.Acquire(SettingsLock::dwLoadWaitMs))
        return BoolOpts::DoLoad(key);
    // Without the lock a store may be halfway: a set counts once a second read agrees.
    int nResult = BoolOpts::DoLoad(key);
    for (int i = 1; i < kStableReads; ++i) {
        MyOpts again;
        again.bTemp = bTemp;
        again.bReducedLoad = bReducedLoad;
        again.CopyGPOFrom(this);
        again.Reset();
        int nAgain = again.BoolOpts::DoLoad(key);
        if (!again.IsDifferent(this))
            break;
        CopyFrom(&again);
        CopyGPOFrom(&again);
        hrGPO = again.hrGPO;
        nResult = nAgain;
    }
    return nResult;
}

int MyOpts::DoStore(RegKey& key)
{
    // Waited for, but not for good: a store goes on without the lock rather than never.
    SettingsLock lock;
    lock.Acquire(SettingsLock::dwStoreWaitMs);
    return BoolOpts::DoStore(key);
}

int MyOpts::OnLoad(RegKey&)
{
    if (szGPOPath[0] && !bTemp)
        return ReadGPO();
    return ReadPolicy();
}

int MyOpts::OnStore(RegKey&)
{
    if (szGPOPath[0] && !bTemp)
        return WriteGPO();
    return WritePolicy();
}

int MyOpts::OnLoadWithoutRootKey()
{
    const DWORD dwError = GetLastError();
    RegKey none;
    if (OnLoad(none) && (bPolicy || (szGPOPath[0] && !bTemp)))
        return 1;
    SetLastError(dwError);
    return 0;
}
