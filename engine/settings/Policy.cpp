// Settings as values of a registry key: numbers, texts and numbered lists.
#include "engine/settings/Policy.h"
#include "foundation/StrList.h"
#include <climits>
#include <new>
#include <wchar.h>
#include <wctype.h>

const wchar_t* const Policy::pszMachinePolicyKey = L"HKLM\\SOFTWARE\\Policies\\Tessaro\\Kelvane";
const wchar_t* const Policy::pszUserPolicyKey = L"HKCU\\SOFTWARE\\Policies\\Tessaro\\Kelvane";

namespace {

const DWORD kMaxNumberTextBytes = 128;
const int kListEntryChars = 256;  // 255 characters and the terminator

// Type of a stored value; false when it is missing.
bool QueryType(HKEY hKey, const wchar_t* pszName, DWORD* pdwType, DWORD* pcb)
{
    DWORD dwType = 0;
    DWORD cb = 0;
    if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS)
        return false;
    *pdwType = dwType;
    if (pcb)
        *pcb = cb;
    return true;
}

bool IsStoredAsText(DWORD dwType)
{
    return dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType > REG_DWORD;
}

} // namespace

int ParseLeadingInt(const wchar_t* psz)
{
    if (!psz)
        return 0;
    while (*psz && iswspace(*psz))
        ++psz;
    bool bNegative = false;
    if (*psz == L'+' || *psz == L'-') {
        bNegative = *psz == L'-';
        ++psz;
    }
    long long n = 0;
    for (; *psz >= L'0' && *psz <= L'9'; ++psz) {
        n = n * 10 + (*psz - L'0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return static_cast<int>(n);
}

const wchar_t* Policy::GetScopeKey(int nScope)
{
    return nScope == ScopeMachine ? pszMachinePolicyKey : pszUserPolicyKey;
}

int Policy::EnsureKey(int nScope, int bWrite)
{
    if (key.IsOpen())
        return 1;
    return key.Open(GetScopeKey(nScope), nullptr, bWrite);
}

int Policy::GetInt(const wchar_t* pszName, int nScope)
{
    if (!EnsureKey(nScope, 0))
        return -1;
    DWORD dwType = 0;
    DWORD cb = 0;
    if (!QueryType(key.hKey, pszName, &dwType, &cb) || dwType == REG_NONE)
        return -1;
    if (dwType == REG_DWORD || dwType == REG_BINARY) {
        BYTE data[sizeof(DWORD)] = {};
        DWORD cbRead = sizeof(data);
        LONG r = RegQueryValueExW(key.hKey, pszName, nullptr, nullptr, data, &cbRead);
        if (r == ERROR_MORE_DATA) {
            BYTE* pAll = new (std::nothrow) BYTE[cb];
            if (!pAll)
                return -1;
            cbRead = cb;
            r = RegQueryValueExW(key.hKey, pszName, nullptr, nullptr, pAll, &cbRead);
            if (r == ERROR_SUCCESS)
                memcpy(data, pAll, sizeof(data));
            delete[] pAll;
        }
        if (r != ERROR_SUCCESS)
            return -1;
        int n = 0;
        memcpy(&n, data, sizeof(n));
        return n;
    }
    if (cb > kMaxNumberTextBytes)
        return 0;
    wchar_t szText[kMaxNumberTextBytes / sizeof(wchar_t) + 1] = {};
    DWORD cbRead = kMaxNumberTextBytes;
    if (RegQueryValueExW(key.hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(szText), &cbRead) != ERROR_SUCCESS)
        return 0;
    return ParseLeadingInt(szText);
}

int Policy::SetInt(int n, const wchar_t* pszName, int nScope)
{
    if (!EnsureKey(nScope, 1))
        return 0;
    DWORD dwType = 0;
    if (!QueryType(key.hKey, pszName, &dwType, nullptr))
        return key.PutDword(pszName, static_cast<DWORD>(n), 0);
    if (dwType != REG_NONE && GetInt(pszName, nScope) == n)
        return 1;
    if (IsStoredAsText(dwType)) {
        wchar_t sz[16];
        _snwprintf(sz, 16, L"%d", n);
        sz[15] = 0;
        return key.PutStr(pszName, sz, 0);
    }
    return key.PutDword(pszName, static_cast<DWORD>(n), 0);
}

int Policy::HasSubKey(const wchar_t* pszName, int nScope)
{
    if (!EnsureKey(nScope, 0))
        return 0;
    HKEY h = RegKey::OpenKey(key.hKey, pszName, 0);
    if (!h)
        return 0;
    RegCloseKey(h);
    return 1;
}

int Policy::GetStrList(StrList& list, const wchar_t* pszListName, int nScope)
{
    list.RemoveAll();
    if (!EnsureKey(nScope, 0))
        return 1;
    RegKey sub(RegKey::OpenKey(key.hKey, pszListName, 0));
    if (!sub.IsOpen())
        return 1;
    wchar_t szEntry[kListEntryChars];
    for (int i = 1;; ++i) {
        wchar_t szName[16];
        _snwprintf(szName, 16, L"%d", i);
        szName[15] = 0;
        if (sub.GetStr(szName, szEntry, kListEntryChars, nullptr) <= 0)
            break;
        if (!list.Add(szEntry))
            break;
    }
    return 1;
}

int Policy::SetStrList(const StrList& list, const wchar_t* pszListName, int nScope)
{
    if (!EnsureKey(nScope, 1))
        return 0;
    RegKey sub(RegKey::OpenKey(key.hKey, pszListName, 1));
    if (!sub.IsOpen())
        return 0;
    sub.DelAll();
    return PutNumberedEntries(sub, list);
}

int Policy::PutNumberedEntries(RegKey& sub, const StrList& list)
{
    int i = 1;
    for (const CSListNode* p = list.GetHead(); p; p = p->pNext, ++i) {
        wchar_t szName[16];
        _snwprintf(szName, 16, L"%d", i);
        szName[15] = 0;
        if (!sub.PutStr(szName, StrList::GetStr(p), 0))
            return 0;
    }
    return 1;
}
