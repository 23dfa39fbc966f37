// Registry access through text paths.
#include "foundation/RegKey.h"
#include <wchar.h>
#include <vector>

namespace {

const DWORD kReadAccess = KEY_READ;
const DWORD kWriteAccess = KEY_ALL_ACCESS;
const int kMaxKeyName = 255;

struct RootName {
    const wchar_t* pszShort;
    const wchar_t* pszLong;
    HKEY hRoot;
};

const RootName kRoots[] = {
    {L"HKCLS", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKU", L"HKEY_USERS", HKEY_USERS},
};

HKEY RootFromName(const wchar_t* psz, size_t n)
{
    for (const RootName& r : kRoots) {
        if ((wcslen(r.pszShort) == n && _wcsnicmp(psz, r.pszShort, n) == 0) ||
            (wcslen(r.pszLong) == n && _wcsnicmp(psz, r.pszLong, n) == 0))
            return r.hRoot;
    }
    return nullptr;
}

void CloseIfOwned(HKEY h)
{
    if (h && !RegKey::IsPredefinedRoot(h))
        RegCloseKey(h);
}

// Reads a value whole; false when it is missing.
bool QueryWhole(HKEY hKey, const wchar_t* pszName, std::vector<BYTE>& data, DWORD* pdwType)
{
    DWORD cb = 0;
    DWORD dwType = 0;
    for (int nTry = 0; nTry < 4; ++nTry) {
        LONG r = RegQueryValueExW(hKey, pszName, nullptr, &dwType, data.empty() ? nullptr : data.data(), &cb);
        if (r == ERROR_SUCCESS && (!data.empty() || cb == 0)) {
            data.resize(cb);
            if (pdwType)
                *pdwType = dwType;
            return true;
        }
        if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)
            return false;
        data.resize(cb ? cb : 1);
    }
    return false;
}

} // namespace

RegKey::~RegKey()
{
    Close();
}

int RegKey::IsPredefinedRoot(HKEY h)
{
    for (const RootName& r : kRoots)
        if (h == r.hRoot)
            return 1;
    return 0;
}

void RegKey::Close()
{
    CloseIfOwned(hKey);
    hKey = nullptr;
}

HKEY RegKey::OpenKey(const wchar_t* pszPath, int bCreate)
{
    if (!pszPath)
        return nullptr;
    HKEY hCur = nullptr;
    const wchar_t* p = pszPath;
    wchar_t szComponent[kMaxKeyName + 1];
    while (*p) {
        if (*p == L'\\') {
            ++p;
            continue;
        }
        const wchar_t* pEnd = p;
        while (*pEnd && *pEnd != L'\\')
            ++pEnd;
        size_t n = static_cast<size_t>(pEnd - p);
        if (!hCur) {
            hCur = RootFromName(p, n);
        } else {
            if (n > static_cast<size_t>(kMaxKeyName)) {
                CloseIfOwned(hCur);
                SetLastError(ERROR_INVALID_NAME);
                return nullptr;
            }
            wmemcpy(szComponent, p, n);
            szComponent[n] = 0;
            HKEY hNext = OpenKey(hCur, szComponent, bCreate);
            DWORD dwErr = GetLastError();
            CloseIfOwned(hCur);
            if (!hNext) {
                SetLastError(dwErr);
                return nullptr;
            }
            hCur = hNext;
        }
        p = pEnd;
    }
    if (!hCur)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return hCur;
}

HKEY RegKey::OpenKey(HKEY hParent, const wchar_t* pszSubPath, int bCreate)
{
    if (!hParent || !pszSubPath)
        return nullptr;
    HKEY hKey = nullptr;
    LONG r;
    if (bCreate)
        r = RegCreateKeyExW(hParent, pszSubPath, 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, &hKey, nullptr);
    else
        r = RegOpenKeyExW(hParent, pszSubPath, 0, kReadAccess, &hKey);
    if (r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return nullptr;
    }
    return hKey;
}

int RegKey::Open(const wchar_t* pszPath, const wchar_t* pszPath2, int bCreate)
{
    wchar_t szPath[kMaxKeyName + 1];
    int n = pszPath2 && *pszPath2 ? _snwprintf(szPath, kMaxKeyName + 1, L"%s\\%s", pszPath ? pszPath : L"", pszPath2)
                                  : _snwprintf(szPath, kMaxKeyName + 1, L"%s", pszPath ? pszPath : L"");
    if (n < 0 || n > kMaxKeyName) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    Close();
    hKey = OpenKey(szPath, bCreate);
    return hKey != nullptr;
}

int RegKey::Flush()
{
    return hKey && RegFlushKey(hKey) == ERROR_SUCCESS;
}

int RegKey::GetStr(const wchar_t* pszName, wchar_t* pszBuf, int nBufChars, const wchar_t* pszDefault)
{
    if (!pszBuf || nBufChars <= 0)
        return 0;
    if (hKey) {
        // Read into a scratch copy so that a failed read leaves a default equal to the buffer intact.
        std::vector<wchar_t> tmp(static_cast<size_t>(nBufChars) + 1, 0);
        DWORD cb = static_cast<DWORD>(nBufChars) * sizeof(wchar_t);
        if (RegQueryValueExW(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(tmp.data()), &cb) == ERROR_SUCCESS) {
            size_t nChars = cb / sizeof(wchar_t);
            if (nChars >= static_cast<size_t>(nBufChars))
                nChars = static_cast<size_t>(nBufChars) - 1;
            tmp[nChars] = 0;
            size_t nLen = wcslen(tmp.data());
            wmemcpy(pszBuf, tmp.data(), nLen + 1);
            return static_cast<int>(nLen);
        }
    }
    if (!pszDefault) {
        pszBuf[0] = 0;
        return 0;
    }
    if (pszDefault != pszBuf) {
        size_t n = wcslen(pszDefault);
        if (n >= static_cast<size_t>(nBufChars))
            n = static_cast<size_t>(nBufChars) - 1;
        wmemmove(pszBuf, pszDefault, n);
        pszBuf[n] = 0;
    } else {
        pszBuf[nBufChars - 1] = 0;
    }
    return static_cast<int>(wcslen(pszBuf));
}

int RegKey::GetBin(const wchar_t* pszName, void* pBuf, DWORD cbBuf, DWORD* pdwType)
{
    if (!hKey)
        return 0;
    std::vector<BYTE> data;
    DWORD dwType = 0;
    if (!QueryWhole(hKey, pszName, data, &dwType))
        return 0;
    if (cbBuf && data.size() > cbBuf)
        return 0;
    if (pBuf && !data.empty())
        memcpy(pBuf, data.data(), data.size());
    if (pdwType)
        *pdwType = dwType;
    return 1;
}

int RegKey::PutDword(const wchar_t* pszName, DWORD dwValue, int bOnlyIfChanged)
{
    if (!hKey)
        return 0;
    if (bOnlyIfChanged) {
        std::vector<BYTE> data;
        if (QueryWhole(hKey, pszName, data, nullptr) && data.size() == sizeof(DWORD) &&
            memcmp(data.data(), &dwValue, sizeof(DWORD)) == 0)
            return 1;
    }
    return RegSetValueExW(hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(DWORD)) == ERROR_SUCCESS;
}

int RegKey::PutStr(const wchar_t* pszName, const wchar_t* pszText, int bOnlyIfChanged)
{
    if (!hKey)
        return 0;
    if (!pszText)
        pszText = L"";
    DWORD cb = static_cast<DWORD>((wcslen(pszText) + 1) * sizeof(wchar_t));
    if (bOnlyIfChanged) {
        std::vector<BYTE> data;
        if (QueryWhole(hKey, pszName, data, nullptr)) {
            // Compare as text: the stored data up to its first terminator.
            std::vector<wchar_t> stored(data.size() / sizeof(wchar_t) + 1, 0);
            memcpy(stored.data(), data.data(), (data.size() / sizeof(wchar_t)) * sizeof(wchar_t));
            if (wcscmp(stored.data(), pszText) == 0)
                return 1;
        }
    }
    return RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszText), cb) == ERROR_SUCCESS;
}

int RegKey::PutBin(const wchar_t* pszName, const void* pData, DWORD cbData, DWORD dwType)
{
    if (!hKey)
        return 0;
    std::vector<BYTE> data;
    if (QueryWhole(hKey, pszName, data, nullptr) && data.size() == cbData &&
        (cbData == 0 || memcmp(data.data(), pData, cbData) == 0))
        return 1;
    return RegSetValueExW(hKey, pszName, 0, dwType, static_cast<const BYTE*>(pData), cbData) == ERROR_SUCCESS;
}

int RegKey::DelValue(const wchar_t* pszName)
{
    if (!hKey)
        return 0;
    DWORD dwType = 0;
    LONG r = RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, nullptr);
    if (r == ERROR_FILE_NOT_FOUND)
        return 1;
    if (r == ERROR_SUCCESS && dwType == REG_NONE)
        return 1;
    r = RegDeleteValueW(hKey, pszName);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

namespace {

// Deletes every subkey (recursively, through pfnDelete) and every value of hKey. An entry
// that cannot be deleted comes up again under the same index; it is then stepped over, so
// the loops never spin.
template <typename DeleteSub>
void EmptyKey(HKEY hKey, DeleteSub pfnDelete, bool bDefaultFirst)
{
    if (bDefaultFirst)
        RegDeleteValueW(hKey, nullptr);
    wchar_t szName[257];
    wchar_t szLast[257] = L"";
    bool bHaveLast = false;
    DWORD dwIndex = 0;
    for (;;) {
        DWORD cch = 257;
        LONG r = RegEnumKeyExW(hKey, dwIndex, szName, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA) {
            ++dwIndex;  // a name longer than we ever create: not ours to delete
            continue;
        }
        if (r != ERROR_SUCCESS)
            break;
        if (bHaveLast && _wcsicmp(szName, szLast) == 0) {
            ++dwIndex;
            continue;
        }
        wcscpy(szLast, szName);
        bHaveLast = true;
        pfnDelete(szName);
    }
    bHaveLast = false;
    dwIndex = 0;
    for (;;) {
        DWORD cch = 257;
        LONG r = RegEnumValueW(hKey, dwIndex, szName, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA) {
            ++dwIndex;
            continue;
        }
        if (r != ERROR_SUCCESS)
            break;
        if (bHaveLast && wcscmp(szName, szLast) == 0) {
            ++dwIndex;
            continue;
        }
        wcscpy(szLast, szName);
        bHaveLast = true;
        RegDeleteValueW(hKey, szName[0] ? szName : nullptr);
    }
}

} // namespace

int RegKey::DelSubKey(const wchar_t* pszSubKey)
{
    if (!hKey || !pszSubKey)
        return 0;
    HKEY hSub = nullptr;
    LONG r = RegOpenKeyExW(hKey, pszSubKey, 0, kReadAccess, &hSub);
    if (r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND)
        return 1;
    if (r == ERROR_SUCCESS)
        RegCloseKey(hSub);
    hSub = nullptr;
    if (RegOpenKeyExW(hKey, pszSubKey, 0, kWriteAccess, &hSub) != ERROR_SUCCESS) {
        // It exists but cannot be opened for writing: try the plain delete, and report
        // what is true afterwards.
        RegDeleteKeyW(hKey, pszSubKey);
    } else {
        RegKey sub(hSub);
        EmptyKey(hSub, [&sub](const wchar_t* pszName) { sub.DelSubKey(pszName); }, false);
        RegDeleteValueW(hSub, nullptr);
        sub.Close();
        if (RegDeleteKeyW(hKey, pszSubKey) == ERROR_SUCCESS)
            return 1;
    }
    HKEY hCheck = nullptr;
    r = RegOpenKeyExW(hKey, pszSubKey, 0, kReadAccess, &hCheck);
    if (r == ERROR_SUCCESS) {
        RegCloseKey(hCheck);
        return 0;
    }
    return r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND;
}

int RegKey::DelAll()
{
    if (!hKey)
        return 1;
    EmptyKey(hKey, [this](const wchar_t* pszName) {
        HKEY hSub = OpenKey(hKey, pszName, 1);
        if (hSub) {
            RegKey sub(hSub);
            sub.DelAll();
        }
        DelSubKey(pszName);
    }, true);
    return 1;
}

int IsPowerUser()
{
    // Probe for the right to create subkeys under HKLM\Software without writing anything:
    // the key is opened with exactly the access a write below it needs.
    HKEY h = nullptr;
    LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &h);
    if (r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return 0;
    }
    RegCloseKey(h);
    return 1;
}
