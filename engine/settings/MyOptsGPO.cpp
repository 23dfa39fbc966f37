// The option set inside a Group Policy Object, and the GPO cache file that keeps the
// administrator's last settings of a GPO that is disabled or not configured.
#include "engine/settings/DataFolder.h"
#include "engine/settings/GPObj.h"
#include "engine/settings/MyOpts.h"
#include <string>
#include <vector>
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

namespace {

// The numbers and flags of a GPO in the order they are read and written, "Enable" apart.
const wchar_t* const kGPONumbers[] = {
    MyOpts::pszIdleTimeout, MyOpts::pszMsgTimeout, MyOpts::pszFullScreen,      MyOpts::pszMonitorKB,
    MyOpts::pszMonitorMouse, MyOpts::pszMonitorCPU, MyOpts::pszPercentCPU,     MyOpts::pszShutdown,
    MyOpts::pszShutdownTimeout, MyOpts::pszShutdownAction,
};

int* IntMember(MyOpts& o, const wchar_t* pszName)
{
    if (int* pn = o.NumberMember(pszName))
        return pn;
    if (pszName == MyOpts::pszFullScreen)
        return &o.bFullScreen;
    if (pszName == MyOpts::pszMonitorKB)
        return &o.bMonitorKB;
    if (pszName == MyOpts::pszMonitorMouse)
        return &o.bMonitorMouse;
    if (pszName == MyOpts::pszMonitorCPU)
        return &o.bMonitorCPU;
    if (pszName == MyOpts::pszShutdown)
        return &o.bShutdown;
    return nullptr;
}

int IntOf(const MyOpts& o, const wchar_t* pszName)
{
    int* pn = IntMember(const_cast<MyOpts&>(o), pszName);
    return pn ? *pn : 0;
}

// The GPO holds the value itself or its "**del." marker.
bool HasValueOrMarker(GPObj& gpo, const wchar_t* pszName)
{
    if (!gpo.HasPolicyKey())
        return false;
    wchar_t szDel[MyOpts::nPathChars];
    GPObj::MakeDelName(pszName, szDel, MyOpts::nPathChars);
    for (const wchar_t* psz : {pszName, static_cast<const wchar_t*>(szDel)}) {
        DWORD dwType = REG_NONE;
        if (RegQueryValueExW(gpo.policy.key.hKey, psz, nullptr, &dwType, nullptr, nullptr) == ERROR_SUCCESS &&
            dwType != REG_NONE)
            return true;
    }
    return false;
}

void ReadTextIfPresent(GPObj& gpo, const wchar_t* pszName, wchar_t* pszText)
{
    if (HasValueOrMarker(gpo, pszName))
        gpo.GetStr(pszText, MyOpts::nTextChars, pszName);
}

// The "**delvals." text of a list that the GPO holds only in its not-configured form.
bool MarkerOnlyList(GPObj& gpo, const wchar_t* pszName, std::wstring& strText)
{
    RegKey sub(RegKey::OpenKey(gpo.policy.key.hKey, pszName, 0));
    if (!sub.IsOpen())
        return false;
    DWORD dwType = REG_NONE;
    if (RegQueryValueExW(sub.hKey, L"1", nullptr, &dwType, nullptr, nullptr) == ERROR_SUCCESS && dwType != REG_NONE)
        return false;
    std::vector<wchar_t> buf(64 * 1024, L'\0');
    if (!sub.GetStr(L"**delvals.", buf.data(), static_cast<int>(buf.size()), nullptr))
        return false;
    strText = buf.data();
    return true;
}

std::wstring Joined(const StrList& list)
{
    std::wstring str;
    for (CSListNode* p = list.GetHead(); p; p = p->pNext) {
        if (p != list.GetHead())
            str += L'|';
        str += StrList::GetStr(p);
    }
    return str;
}

// The GPO's list when it holds one. Its not-configured form cannot keep an entry with a
// "|"; when it joins to the list already shown (the cache's), that list stays whole.
void ReadListIfPresent(GPObj& gpo, const wchar_t* pszName, StrList& list)
{
    StrList read;
    if (!gpo.GetStrList(read, pszName))
        return;
    std::wstring strMarker;
    if (MarkerOnlyList(gpo, pszName, strMarker) && strMarker == Joined(list))
        return;
    list.CopyFrom(read);
}

} // namespace

int MyOpts::ReadGPO()
{
    GPObj gpo;
    if (!gpo.Open(szGPOPath, GPObj::ScopeMachine, 0)) {
        hrGPO = gpo.hrLast;
        szGPOName[0] = 0;
        return 1;
    }
    hrGPO = 0;
    // The state is the GPO's own "Enable": a real nonzero value is Enabled, a real 0 is
    // Disabled, and a marker alone or nothing at all is Not Configured.
    const int bHasEnable = gpo.HasInt(pszEnable);
    const int nEnable = bHasEnable ? gpo.GetInt(pszEnable) : 0;
    const int nState = !bHasEnable ? 0 : (nEnable ? 1 : 2);
    // Where the GPO holds no value, an Enabled GPO gives its computers the defaults; in the
    // other states the administrator's last settings of this GPO are shown.
    if (nState != 1)
        Import(nullptr, GetGPOStoragePath(&gpo, 0));
    nConfigured = nState;
    bEnable = nState == 1;

    for (const wchar_t* pszName : kGPONumbers)
        ReadNumber(gpo, pszName, IntMember(*this, pszName));
    if (nShutdownAction < ActionSleep || nShutdownAction > ActionShutdown)
        nShutdownAction = ActionSleep;
    ReadTextIfPresent(gpo, pszMsgText, szMsgText);
    if (!bReducedLoad) {
        ReadTextIfPresent(gpo, pszMsgTextLocked, szMsgTextLocked);
        ReadListIfPresent(gpo, pszInclude, listInclude);
        ReadListIfPresent(gpo, pszExclude, listExclude);
    }
    gpo.GetDisplayName(szGPOName, nPathChars);
    bPolicy = 0;
    return 1;
}

int MyOpts::WriteGPO()
{
    const MyOpts* pBase = pStoreBase;
    const int bStateChanged = !pBase || pBase->nConfigured != nConfigured || pBase->bEnable != bEnable;
    int bNumbersChanged = 0;
    for (const wchar_t* pszName : kGPONumbers)
        bNumbersChanged |= !pBase || IntOf(*pBase, pszName) != IntOf(*this, pszName);
    const int bMsgText = !pBase || wcscmp(pBase->szMsgText, szMsgText) != 0;
    const int bMsgTextLocked = !pBase || wcscmp(pBase->szMsgTextLocked, szMsgTextLocked) != 0;
    const int bInclude = !pBase || pBase->listInclude.IsDifferent(listInclude);
    const int bExclude = !pBase || pBase->listExclude.IsDifferent(listExclude);
    if (!bStateChanged && !bNumbersChanged && !bMsgText && !bMsgTextLocked && !bInclude && !bExclude) {
        // Nothing was changed: the GPO and its cache stay exactly as they are.
        hrGPO = 0;
        return 1;
    }

    GPObj gpo;
    if (!gpo.Open(szGPOPath, GPObj::ScopeMachine, 1)) {
        hrGPO = gpo.hrLast;
        szGPOName[0] = 0;
        return 0;
    }
    gpo.GetDisplayName(szGPOName, nPathChars);
    int bConfigured = nConfigured != 0;
    if (bStateChanged)
        gpo.SetInt(bEnable, pszEnable, bConfigured);
    for (const wchar_t* pszName : kGPONumbers)
        if (!pBase || IntOf(*pBase, pszName) != IntOf(*this, pszName))
            gpo.SetInt(IntOf(*this, pszName), pszName, bConfigured);
    if (bMsgText)
        gpo.SetStr(szMsgText, pszMsgText, bConfigured);
    if (bMsgTextLocked)
        gpo.SetStr(szMsgTextLocked, pszMsgTextLocked, bConfigured);
    if (bInclude)
        gpo.SetStrList(listInclude, pszInclude, bConfigured);
    if (bExclude)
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
