// The option set inside a Group Policy Object, and the GPO cache file that keeps the
// administrator's last settings of a GPO that is disabled or not configured.
#include "engine/settings/DataFolder.h"
#include "engine/settings/GPObj.h"
#include "engine/settings/MyOpts.h"
#include <wchar.h>

wchar_t MyOpts::szGPOStoragePath[MyOpts::nPathChars];

namespace {

void ReadNumber(GPObj& gpo, const wchar_t* pszName, int* pn)
{
    int n = gpo.GetInt(pszName);
    if (n != -1)
        *pn = n;
}

// Appends "\" (unless present) and pszPart to the buffer; false when it does not fit.
bool AppendPart(wchar_t* pszBuf, const wchar_t* pszPart)
{
    size_t n = wcslen(pszBuf);
    const wchar_t* pszSep = n && pszBuf[n - 1] == L'\\' ? L"" : L"\\";
    if (n + wcslen(pszSep) + wcslen(pszPart) >= static_cast<size_t>(MyOpts::nPathChars))
        return false;
    wcscat(pszBuf, pszSep);
    wcscat(pszBuf, pszPart);
    return true;
}

// A GPO name is used as a file name only when it is one: no folder parts, no device.
bool IsPlainFileName(const wchar_t* pszName)
{
    return pszName[0] && !wcspbrk(pszName, L"\\/:*?\"<>|") && wcscmp(pszName, L".") && wcscmp(pszName, L"..");
}

// The folder is usable: safe, or created safe when bCreate.
bool UseFolder(const wchar_t* pszPath, int bCreate)
{
    if (GetFileAttributesW(pszPath) == INVALID_FILE_ATTRIBUTES)
        return bCreate && CreateSafeFolder(pszPath);
    return IsSafeFolder(pszPath) != 0;
}

} // namespace

const wchar_t* MyOpts::GetGPOStoragePath(GPObj* pGPO, int bCreate)
{
    wchar_t* psz = szGPOStoragePath;
    wchar_t szName[nPathChars] = L"";
    if (!pGPO || !pGPO->GetName(szName, nPathChars) || !IsPlainFileName(szName) || !GetDataFolder(psz) ||
        !UseFolder(psz, bCreate) || !AppendPart(psz, L"GPOcache") || !UseFolder(psz, bCreate) ||
        !AppendPart(psz, szName))
        psz[0] = 0;
    return psz;
}

int MyOpts::ReadGPO()
{
    GPObj gpo;
    if (!gpo.Open(szGPOPath, GPObj::ScopeMachine, 0)) {
        hrGPO = gpo.hrLast;
        szGPOName[0] = 0;
        return 1;
    }
    hrGPO = 0;
    if (gpo.HasPolicyKey()) {
        ReadNumber(gpo, pszEnable, &bEnable);
        if (bEnable) {
            nConfigured = 1;
            ReadNumber(gpo, pszFullScreen, &bFullScreen);
            ReadNumber(gpo, pszMonitorKB, &bMonitorKB);
            ReadNumber(gpo, pszMonitorMouse, &bMonitorMouse);
            ReadNumber(gpo, pszMonitorCPU, &bMonitorCPU);
            ReadNumber(gpo, pszPercentCPU, &nPercentCPU);
            ReadNumber(gpo, pszIdleTimeout, &nIdleTimeout);
            ReadNumber(gpo, pszMsgTimeout, &nMsgTimeout);
            ReadNumber(gpo, pszShutdown, &bShutdown);
            ReadNumber(gpo, pszShutdownTimeout, &nShutdownTimeout);
            ReadNumber(gpo, pszShutdownAction, &nShutdownAction);
            if (nShutdownAction < ActionSleep || nShutdownAction > ActionShutdown)
                nShutdownAction = ActionSleep;
            gpo.GetStr(szMsgText, nTextChars, pszMsgText);
            if (!bReducedLoad) {
                gpo.GetStr(szMsgTextLocked, nTextChars, pszMsgTextLocked);
                gpo.GetStrList(listInclude, pszInclude);
                gpo.GetStrList(listExclude, pszExclude);
            }
        } else {
            // "Enable" 0 is Disabled. Without the value itself (only its "**del." marker, as
            // a store in the state Not Configured leaves it, or nothing at all) the GPO is not
            // configured; shown as Disabled, it would be written back as Disabled by the next
            // Apply and switch the product off on every computer the GPO manages.
            const int bDisabled = gpo.HasInt(pszEnable);
            Import(nullptr, GetGPOStoragePath(&gpo, 0));
            nConfigured = bDisabled ? 2 : 0;
            if (!bDisabled)
                bEnable = 0;
        }
    } else {
        nConfigured = 0;
        bEnable = 0;
        Import(nullptr, GetGPOStoragePath(&gpo, 0));
    }
    gpo.GetDisplayName(szGPOName, nPathChars);
    bPolicy = 0;
    return 1;
}

int MyOpts::WriteGPO()
{
    GPObj gpo;
    if (!gpo.Open(szGPOPath, GPObj::ScopeMachine, 1)) {
        hrGPO = gpo.hrLast;
        szGPOName[0] = 0;
        return 0;
    }
    gpo.GetDisplayName(szGPOName, nPathChars);
    int bConfigured = nConfigured != 0;
    gpo.SetInt(bEnable, pszEnable, bConfigured);
    gpo.SetInt(nIdleTimeout, pszIdleTimeout, bConfigured);
    gpo.SetInt(nMsgTimeout, pszMsgTimeout, bConfigured);
    gpo.SetInt(bFullScreen, pszFullScreen, bConfigured);
    gpo.SetInt(bMonitorKB, pszMonitorKB, bConfigured);
    gpo.SetInt(bMonitorMouse, pszMonitorMouse, bConfigured);
    gpo.SetInt(bMonitorCPU, pszMonitorCPU, bConfigured);
    gpo.SetInt(nPercentCPU, pszPercentCPU, bConfigured);
    gpo.SetInt(bShutdown, pszShutdown, bConfigured);
    gpo.SetInt(nShutdownTimeout, pszShutdownTimeout, bConfigured);
    gpo.SetInt(nShutdownAction, pszShutdownAction, bConfigured);
    gpo.SetStr(szMsgText, pszMsgText, bConfigured);
    gpo.SetStr(szMsgTextLocked, pszMsgTextLocked, bConfigured);
    gpo.SetStrList(listInclude, pszInclude, bConfigured);
    gpo.SetStrList(listExclude, pszExclude, bConfigured);
    if (!gpo.Save(GPObj::ScopeMachine)) {
        // The cache is left as it was, so that reading the GPO back shows what it holds.
        hrGPO = gpo.hrLast ? gpo.hrLast : E_FAIL;
        return 0;
    }
    hrGPO = 0;
    // Written only after the GPO is saved; the cache is what a disabled GPO loads from.
    const wchar_t* pszCache = GetGPOStoragePath(&gpo, 1);
    if (*pszCache)
        Export(nullptr, pszCache);
    return 1;
}
