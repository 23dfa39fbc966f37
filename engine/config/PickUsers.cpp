// Picking users and groups with the directory object picker (see PickUsers.h).
#include "engine/config/PickUsers.h"
#include "foundation/SystemApi.h"
#include <lmjoin.h>
#include <stddef.h>
#include <wchar.h>

namespace {

const ULONG kScopeTypes = DSOP_SCOPE_TYPE_TARGET_COMPUTER | DSOP_SCOPE_TYPE_UPLEVEL_JOINED_DOMAIN |
                          DSOP_SCOPE_TYPE_DOWNLEVEL_JOINED_DOMAIN | DSOP_SCOPE_TYPE_ENTERPRISE_DOMAIN |
                          DSOP_SCOPE_TYPE_GLOBAL_CATALOG | DSOP_SCOPE_TYPE_EXTERNAL_UPLEVEL_DOMAIN |
                          DSOP_SCOPE_TYPE_EXTERNAL_DOWNLEVEL_DOMAIN | DSOP_SCOPE_TYPE_USER_ENTERED_UPLEVEL_SCOPE |
                          DSOP_SCOPE_TYPE_USER_ENTERED_DOWNLEVEL_SCOPE;

DSOP_FILTER_FLAGS MakeFilters(int nKinds)
{
    ULONG flUp = 0;
    ULONG flDown = 0;
    if (nKinds & PickKindUsers) {
        flUp |= DSOP_FILTER_USERS;
        if (nKinds & PickKindWellKnown)
            flUp |= DSOP_FILTER_WELL_KNOWN_PRINCIPALS;
        flDown |= DSOP_DOWNLEVEL_FILTER_USERS;
    }
    if (nKinds & PickKindGroups) {
        flUp |= DSOP_FILTER_UNIVERSAL_GROUPS_SE | DSOP_FILTER_GLOBAL_GROUPS_SE | DSOP_FILTER_DOMAIN_LOCAL_GROUPS_SE;
        if (nKinds & PickKindWellKnown)
            flUp |= DSOP_FILTER_BUILTIN_GROUPS;
        flDown |= DSOP_DOWNLEVEL_FILTER_LOCAL_GROUPS | DSOP_DOWNLEVEL_FILTER_GLOBAL_GROUPS;
    }
    if (nKinds & PickKindWellKnown)
        flDown |= DSOP_DOWNLEVEL_FILTER_ALL_WELLKNOWN_SIDS;
    DSOP_FILTER_FLAGS f = {};
    f.Uplevel.flBothModes = flUp;
    f.Uplevel.flMixedModeOnly = flUp;
    f.Uplevel.flNativeModeOnly = flUp;
    f.flDownlevel = flDown;
    return f;
}

// This computer's join status; unknown when it cannot be had.
int QueryJoinStatus()
{
    LPWSTR pszName = nullptr;
    NETSETUP_JOIN_STATUS status = NetSetupUnknownStatus;
    if (SystemApi::NetGetJoinInformation(nullptr, &pszName, &status) != NERR_Success)
        status = NetSetupUnknownStatus;
    if (pszName)
        SystemApi::NetApiBufferFree(pszName);
    return static_cast<int>(status);
}

// The string at psz ends inside [pBegin, pEnd): it starts there and a terminator follows
// before the end. A null string passes.
bool StringInside(const wchar_t* psz, const BYTE* pBegin, const BYTE* pEnd)
{
    if (!psz)
        return true;
    const BYTE* p = reinterpret_cast<const BYTE*>(psz);
    if (p < pBegin || p >= pEnd)
        return false;
    for (SIZE_T cbLeft = static_cast<SIZE_T>(pEnd - p); cbLeft >= sizeof(wchar_t); cbLeft -= sizeof(wchar_t)) {
        wchar_t ch;
        memcpy(&ch, p, sizeof(ch));
        if (ch == 0)
            return true;
        p += sizeof(wchar_t);
    }
    return false;
}

// The last "/" segment of the path and the one before it (either may be empty).
void SplitPath(const wchar_t* pszPath, const wchar_t** ppName, size_t* pnName, const wchar_t** ppContainer,
               size_t* pnContainer)
{
    const wchar_t* pszLast = wcsrchr(pszPath, L'/');
    *ppName = pszLast ? pszLast + 1 : pszPath;
    *pnName = wcslen(*ppName);
    *ppContainer = pszPath;
    *pnContainer = 0;
    if (!pszLast)
        return;
    const wchar_t* pszStart = pszLast;
    while (pszStart > pszPath && pszStart[-1] != L'/')
        --pszStart;
    *ppContainer = pszStart;
    *pnContainer = static_cast<size_t>(pszLast - pszStart);
}

// Copies n characters, as many as fit with the terminator.
void CopyPart(wchar_t* pszOut, int nChars, size_t* pnAt, const wchar_t* psz, size_t n)
{
    for (size_t i = 0; i < n; ++i, ++*pnAt)
        if (*pnAt + 1 < static_cast<size_t>(nChars))
            pszOut[*pnAt] = psz[i];
    pszOut[*pnAt + 1 < static_cast<size_t>(nChars) ? *pnAt : nChars - 1] = 0;
}

} // namespace

int MakePickerPlan(int nKinds, int nJoinStatus, PickerPlan* pPlan)
{
    *pPlan = PickerPlan();
    if (nJoinStatus == PickJoinUnknown)
        return 0;
    const DSOP_FILTER_FLAGS filters = MakeFilters(nKinds);
    DSOP_SCOPE_INIT_INFO& first = pPlan->aScopes[0];
    first.cbSize = sizeof(DSOP_SCOPE_INIT_INFO);
    first.flType = kScopeTypes;
    first.flScope = DSOP_SCOPE_FLAG_WANT_PROVIDER_WINNT | DSOP_SCOPE_FLAG_WANT_DOWNLEVEL_BUILTIN_PATH;
    if (nKinds & PickKindUsers)
        first.flScope |= DSOP_SCOPE_FLAG_DEFAULT_FILTER_USERS;
    if (nKinds & PickKindGroups)
        first.flScope |= DSOP_SCOPE_FLAG_DEFAULT_FILTER_GROUPS;
    first.FilterFlags = filters;
    pPlan->nScopes = 1;
    if (nJoinStatus == PickJoinDomain) {
        DSOP_SCOPE_INIT_INFO& second = pPlan->aScopes[1];
        second.cbSize = sizeof(DSOP_SCOPE_INIT_INFO);
        second.flType = DSOP_SCOPE_TYPE_UPLEVEL_JOINED_DOMAIN;
        second.flScope = DSOP_SCOPE_FLAG_STARTING_SCOPE;
        second.FilterFlags = filters;
        pPlan->nScopes = 2;
        pPlan->flOptions = DSOP_FLAG_MULTISELECT;
    } else {
        pPlan->flOptions = DSOP_FLAG_MULTISELECT | DSOP_FLAG_SKIP_TARGET_COMPUTER_DC_CHECK;
    }
    return 1;
}

int PickUsersGroups(HWND hOwner, int nKinds, IDataObject** ppSelection, int nJoinStatus)
{
    *ppSelection = nullptr;
    if (nJoinStatus == PickJoinUnknown)
        nJoinStatus = QueryJoinStatus();
    PickerPlan plan;
    if (!MakePickerPlan(nKinds, nJoinStatus, &plan))
        return 0;
    IDsObjectPicker* pPicker = nullptr;
    if (FAILED(SystemApi::CoCreateInstance(CLSID_DsObjectPicker, nullptr, CLSCTX_INPROC_SERVER, IID_IDsObjectPicker,
                                           reinterpret_cast<void**>(&pPicker))) ||
        !pPicker)
        return 0;
    DSOP_INIT_INFO init = {};
    init.cbSize = sizeof(init);
    init.pwzTargetComputer = nullptr;
    init.cDsScopeInfos = plan.nScopes;
    init.aDsScopeInfos = plan.aScopes;
    init.flOptions = plan.flOptions;
    int bPicked = 0;
    if (SUCCEEDED(pPicker->Initialize(&init))) {
        IDataObject* pSelection = nullptr;
        // S_FALSE is the administrator's cancel.
        if (pPicker->InvokeDialog(hOwner, &pSelection) == S_OK && pSelection) {
            *ppSelection = pSelection;
            bPicked = 1;
        } else if (pSelection) {
            pSelection->Release();
        }
    }
    pPicker->Release();
    return bPicked;
}

int WalkSelectionBlock(const void* pBlock, SIZE_T cbBlock, PFN_PICKED pfnPicked, void* pContext)
{
    const SIZE_T cbHeader = offsetof(DS_SELECTION_LIST, aDsSelection);
    if (!pBlock || cbBlock < cbHeader)
        return 0;
    const BYTE* pBegin = static_cast<const BYTE*>(pBlock);
    const BYTE* pEnd = pBegin + cbBlock;
    ULONG nItems = 0;
    memcpy(&nItems, pBegin + offsetof(DS_SELECTION_LIST, cItems), sizeof(nItems));
    if (nItems > (cbBlock - cbHeader) / sizeof(DS_SELECTION))
        return 0;
    const DS_SELECTION* pItems = reinterpret_cast<const DS_SELECTION*>(pBegin + cbHeader);
    for (ULONG i = 0; i < nItems; ++i) {
        const DS_SELECTION& item = pItems[i];
        if (!StringInside(item.pwzName, pBegin, pEnd) || !StringInside(item.pwzADsPath, pBegin, pEnd) ||
            !StringInside(item.pwzClass, pBegin, pEnd) || !StringInside(item.pwzUPN, pBegin, pEnd))
            return 0;
    }
    if (!pfnPicked(pContext, nullptr, static_cast<int>(nItems)))
        return 1;
    for (ULONG i = 0; i < nItems; ++i) {
        // No attributes were asked for: whatever the block says of them is not passed on.
        DS_SELECTION item = pItems[i];
        item.pvarFetchedAttributes = nullptr;
        if (!pfnPicked(pContext, &item, static_cast<int>(i)))
            break;
    }
    return 1;
}

int ProcessSelectedObjects(IDataObject* pSelection, PFN_PICKED pfnPicked, void* pContext)
{
    if (!pSelection)
        return 0;
    const UINT nFormat = RegisterClipboardFormatW(CFSTR_DSOP_DS_SELECTION_LIST);
    if (!nFormat)
        return 0;
    FORMATETC fmt = {static_cast<CLIPFORMAT>(nFormat), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(pSelection->GetData(&fmt, &medium)))
        return 0;
    int bRead = 0;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const SIZE_T cbBlock = GlobalSize(medium.hGlobal);
        if (const void* pBlock = GlobalLock(medium.hGlobal)) {
            bRead = WalkSelectionBlock(pBlock, cbBlock, pfnPicked, pContext);
            GlobalUnlock(medium.hGlobal);
        }
    }
    SystemApi::ReleaseStgMedium(&medium);
    return bRead;
}

PickedEntryKind MakePickedEntry(const wchar_t* pszClass, const wchar_t* pszPath, const wchar_t* pszComputer,
                                wchar_t* pszEntry, int nChars)
{
    if (nChars > 0)
        pszEntry[0] = 0;
    if (!pszClass || !pszPath || nChars <= 0)
        return PickedNone;
    const bool bUser = _wcsicmp(pszClass, L"User") == 0;
    if (!bUser && _wcsicmp(pszClass, L"Group") != 0)
        return PickedNone;
    const wchar_t* pName;
    const wchar_t* pContainer;
    size_t nName, nContainer;
    SplitPath(pszPath, &pName, &nName, &pContainer, &nContainer);
    if (nName == 0)
        return PickedNone;
    size_t nAt = 0;
    if (bUser && nContainer &&
        !(pszComputer && wcslen(pszComputer) == nContainer && _wcsnicmp(pContainer, pszComputer, nContainer) == 0)) {
        CopyPart(pszEntry, nChars, &nAt, pContainer, nContainer);
        CopyPart(pszEntry, nChars, &nAt, L"\\", 1);
    }
    CopyPart(pszEntry, nChars, &nAt, pName, nName);
    if (nAt > kPickedEntryMaxChars || nAt >= static_cast<size_t>(nChars))
        return PickedTooLong;
    return PickedEntry;
}

int AddPickedEntry(PickedList& list, const DS_SELECTION* pItem, const wchar_t* pszComputer)
{
    if (!pItem)
        return 0;
    wchar_t szEntry[kPickedEntryMaxChars + 1];
    switch (MakePickedEntry(pItem->pwzClass, pItem->pwzADsPath, pszComputer, szEntry, kPickedEntryMaxChars + 1)) {
    case PickedEntry:
        if (list.Contains(szEntry))
            return 0;
        list.Add(szEntry);
        return 1;
    case PickedTooLong:
        list.RefuseTooLong(szEntry);
        return 0;
    default:
        return 0;
    }
}

int IndexAfterRemoval(int nCountBefore, int nRemoved)
{
    const int nLeft = nCountBefore - 1;
    if (nLeft <= 0 || nRemoved < 0)
        return -1;
    return nRemoved < nLeft ? nRemoved : nLeft - 1;
}
