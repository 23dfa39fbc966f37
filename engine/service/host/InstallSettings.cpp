// Settings given to the installer: checked by the option set's table and written.
#include "engine/service/host/InstallSettings.h"
#include "engine/service/host/ServiceControl.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
#include "engine/settings/Policy.h"
#include "engine/entry/RunDoWinMain.h"
#include "foundation/StrList.h"
#include <stdio.h>
#include <wchar.h>

const InstallProperty kInstallProperties[] = {
    {L"ENABLE", L"Enable"},           {L"TIMEOUT", L"Timeout"},           {L"MESSAGETIMEOUT", L"MessageTimeout"},
    {L"FULLSCREEN", L"FullScreen"},   {L"MONITORKB", L"MonitorKB"},       {L"MONITORMOUSE", L"MonitorMouse"},
    {L"MONITORCPU", L"MonitorCPU"},   {L"PERCENTCPU", L"PercentCPU"},     {L"MESSAGETEXT", L"MessageText"},
    {L"APPLYTO", L"ApplyTo"},         {L"EXCLUDE", L"Exclude"},           {nullptr, nullptr},
};

namespace {

const wchar_t kUnit = 0x1F;
const wchar_t kRecord = 0x1E;
const int kValueChars = 4096;

void Why(wchar_t* pszWhy, int nWhy, const wchar_t* pszFormat, const wchar_t* pszProperty, int nMin, int nMax)
{
    if (pszWhy && nWhy > 0) {
        _snwprintf(pszWhy, static_cast<size_t>(nWhy), pszFormat, pszProperty, nMin, nMax);
        pszWhy[nWhy - 1] = 0;
    }
}

const InstallProperty* PropertyOfSetting(const wchar_t* pszSetting, size_t nLen)
{
    for (const InstallProperty* p = kInstallProperties; p->pszProperty; ++p) {
        if (wcslen(p->pszSetting) == nLen && _wcsnicmp(p->pszSetting, pszSetting, nLen) == 0)
            return p;
    }
    return nullptr;
}

// Calls onEntry(setting, value) for each record of a collected text; false when one is
// malformed or names no property.
template <typename F>
bool ForEachRecord(const wchar_t* pszData, F onEntry)
{
    const wchar_t* p = pszData;
    while (*p) {
        const wchar_t* pszUnit = wcschr(p, kUnit);
        const wchar_t* pszEnd = pszUnit ? wcschr(pszUnit, kRecord) : nullptr;
        if (!pszEnd)
            return false;
        const InstallProperty* pProperty = PropertyOfSetting(p, static_cast<size_t>(pszUnit - p));
        size_t nValue = static_cast<size_t>(pszEnd - pszUnit - 1);
        if (!pProperty || nValue >= static_cast<size_t>(kValueChars))
            return false;
        wchar_t szValue[kValueChars];
        wcsncpy(szValue, pszUnit + 1, nValue);
        szValue[nValue] = 0;
        if (!onEntry(*pProperty, szValue))
            return false;
        p = pszEnd + 1;
    }
    return true;
}

void SplitList(const wchar_t* pszValue, StrList& list)
{
    wchar_t szEntry[kValueChars];
    const wchar_t* p = pszValue;
    for (;;) {
        const wchar_t* pszSemi = wcschr(p, L';');
        size_t n = pszSemi ? static_cast<size_t>(pszSemi - p) : wcslen(p);
        wcsncpy(szEntry, p, n);
        szEntry[n] = 0;
        list.Add(szEntry);
        if (!pszSemi)
            break;
        p = pszSemi + 1;
    }
}

} // namespace

int CheckInstallSetting(const InstallProperty& property, const wchar_t* pszValue, wchar_t* pszWhy, int nWhy)
{
    const SettingInfo* pInfo = MyOpts::FindSetting(property.pszSetting);
    if (!pInfo || !pszValue) {
        Why(pszWhy, nWhy, L"%s is no setting of this version.", property.pszProperty, 0, 0);
        return 0;
    }
    switch (pInfo->kind) {
    case SettingFlag:
    case SettingNumber:
    case SettingChoice: {
        size_t nLen = wcslen(pszValue);
        bool bDigits = nLen > 0 && nLen <= 9;
        long n = 0;
        for (size_t i = 0; bDigits && i < nLen; ++i) {
            bDigits = pszValue[i] >= L'0' && pszValue[i] <= L'9';
            n = n * 10 + (pszValue[i] - L'0');
        }
        if (!bDigits || n < pInfo->nMin || n > pInfo->nMax) {
            Why(pszWhy, nWhy, L"%s must be a whole number from %d to %d.", property.pszProperty, pInfo->nMin,
                pInfo->nMax);
            return 0;
        }
        return 1;
    }
    case SettingText:
        if (static_cast<int>(wcslen(pszValue)) > pInfo->nMax) {
            Why(pszWhy, nWhy, L"%s must be a text of %d to %d characters.", property.pszProperty, 0, pInfo->nMax);
            return 0;
        }
        return 1;
    case SettingList: {
        const wchar_t* p = pszValue;
        for (;;) {
            const wchar_t* pszSemi = wcschr(p, L';');
            int n = static_cast<int>(pszSemi ? pszSemi - p : static_cast<long long>(wcslen(p)));
            if (n < 1 || n > pInfo->nMax) {
                Why(pszWhy, nWhy, L"%s must be names of %d to %d characters separated by semicolons.",
                    property.pszProperty, 1, pInfo->nMax);
                return 0;
            }
            if (!pszSemi)
                return 1;
            p = pszSemi + 1;
        }
    }
    }
    return 0;
}

int CollectInstallSettings(PFN_GET_PROPERTY pfnGet, void* pContext, wchar_t* pszData, int nData, wchar_t* pszWhy,
                           int nWhy)
{
    pszData[0] = 0;
    if (pszWhy && nWhy > 0)
        pszWhy[0] = 0;
    int nUsed = 0;
    for (const InstallProperty* p = kInstallProperties; p->pszProperty; ++p) {
        wchar_t szValue[kValueChars] = L"";
        if (!pfnGet(pContext, p->pszProperty, szValue, kValueChars) || !szValue[0])
            continue;
        if (!CheckInstallSetting(*p, szValue, pszWhy, nWhy)) {
            pszData[0] = 0;
            return 0;
        }
        int n = _snwprintf(pszData + nUsed, static_cast<size_t>(nData - nUsed), L"%s%c%s%c", p->pszSetting, kUnit,
                           szValue, kRecord);
        if (n < 0 || n >= nData - nUsed) {
            Why(pszWhy, nWhy, L"%s is too long.", p->pszProperty, 0, 0);
            pszData[0] = 0;
            return 0;
        }
        nUsed += n;
    }
    return 1;
}

int WriteInstallSettings(const wchar_t* pszData, wchar_t* pszWhy, int nWhy)
{
    if (pszWhy && nWhy > 0)
        pszWhy[0] = 0;
    bool bValid = ForEachRecord(pszData, [&](const InstallProperty& property, const wchar_t* pszValue) {
        return CheckInstallSetting(property, pszValue, pszWhy, nWhy) != 0;
    });
    if (!bValid) {
        if (pszWhy && nWhy > 0 && !pszWhy[0])
            Why(pszWhy, nWhy, L"%s: the settings to write are malformed.", L"Kelvane", 0, 0);
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    Policy pol;
    if (!pol.key.Open(kProductRootKey, nullptr, 1)) {
        Why(pszWhy, nWhy, L"%s: the product key cannot be opened.", L"Kelvane", 0, 0);
        return 0;
    }
    int bAll = 1;
    DWORD dwFirstError = 0;
    ForEachRecord(pszData, [&](const InstallProperty& property, const wchar_t* pszValue) {
        const SettingInfo* pInfo = MyOpts::FindSetting(property.pszSetting);
        int bDone = 0;
        if (pInfo->kind == SettingText) {
            bDone = pol.key.PutStr(pInfo->pszName, pszValue, 1);
        } else if (pInfo->kind == SettingList) {
            StrList list;
            SplitList(pszValue, list);
            bDone = pol.SetStrList(list, pInfo->pszName, Policy::ScopeMachine);
        } else {
            bDone = pol.SetInt(_wtoi(pszValue), pInfo->pszName, Policy::ScopeMachine);
        }
        if (!bDone && bAll) {
            bAll = 0;
            dwFirstError = GetLastError();
            Why(pszWhy, nWhy, L"%s cannot be written.", property.pszProperty, 0, 0);
        }
        return true;
    });
    if (bAll && IsServiceRunning())
        SendServiceControl(KV_CONTROL_RELOAD);
    SetLastError(bAll ? 0 : dwFirstError);
    return bAll;
}
