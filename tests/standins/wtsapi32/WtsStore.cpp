// Storage of the terminal-services stand-in: the scripted sessions and the records of calls.
#include "tests/standins/wtsapi32/WtsStore.h"
#include <stdio.h>
#include <stdlib.h>

namespace WtsStore {

Lock::Lock()
{
    hMutex = CreateMutexW(nullptr, FALSE, pszMutex);
    bOwned = 0;
    if (hMutex) {
        DWORD dw = WaitForSingleObject(hMutex, 10000);
        bOwned = dw == WAIT_OBJECT_0 || dw == WAIT_ABANDONED;
    }
}

Lock::~Lock()
{
    if (bOwned)
        ReleaseMutex(hMutex);
    if (hMutex)
        CloseHandle(hMutex);
}

HKEY OpenKey(const wchar_t* pszPath, int bCreate)
{
    HKEY hKey = nullptr;
    LONG lResult;
    if (bCreate)
        lResult = RegCreateKeyExW(HKEY_LOCAL_MACHINE, pszPath, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                  nullptr, &hKey, nullptr);
    else
        lResult = RegOpenKeyExW(HKEY_LOCAL_MACHINE, pszPath, 0, KEY_READ | KEY_WOW64_64KEY, &hKey);
    return lResult == ERROR_SUCCESS ? hKey : nullptr;
}

namespace {

// Strings of a REG_MULTI_SZ value; 0 when the value is absent.
int ReadMulti(const wchar_t* pszName, std::vector<std::wstring>& out)
{
    out.clear();
    HKEY hKey = OpenKey(pszKey, 0);
    if (!hKey)
        return 0;
    DWORD dwType = 0, cb = 0;
    LONG lResult = RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cb);
    if (lResult != ERROR_SUCCESS || dwType != REG_MULTI_SZ) {
        RegCloseKey(hKey);
        return 0;
    }
    std::vector<wchar_t> buf(cb / sizeof(wchar_t) + 2, L'\0');
    lResult = RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(buf.data()), &cb);
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS)
        return 0;
    for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1)
        out.push_back(p);
    return 1;
}

std::wstring Field(const std::wstring& s, size_t& nPos)
{
    size_t nEnd = s.find(L'|', nPos);
    std::wstring sField = s.substr(nPos, nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nPos);
    nPos = nEnd == std::wstring::npos ? s.size() : nEnd + 1;
    return sField;
}

} // namespace

int ReadSessions(std::vector<Session>& sessions)
{
    sessions.clear();
    std::vector<std::wstring> lines;
    if (!ReadMulti(L"Sessions", lines))
        return 0;
    for (const std::wstring& sLine : lines) {
        if (sLine == L"-")
            continue;  // the marker of an empty script
        size_t nPos = 0;
        Session s;
        s.dwId = wcstoul(Field(sLine, nPos).c_str(), nullptr, 10);
        s.nState = static_cast<int>(wcstol(Field(sLine, nPos).c_str(), nullptr, 10));
        s.sUser = Field(sLine, nPos);
        s.sDomain = Field(sLine, nPos);
        s.sStation = Field(sLine, nPos);
        s.llLogonTime = _wcstoi64(Field(sLine, nPos).c_str(), nullptr, 10);
        sessions.push_back(s);
    }
    return 1;
}

int WriteSessions(const std::vector<Session>& sessions)
{
    std::wstring sMulti;
    for (const Session& s : sessions) {
        wchar_t szHead[32];
        _snwprintf(szHead, 32, L"%lu|%d|", s.dwId, s.nState);
        wchar_t szLogon[32];
        _snwprintf(szLogon, 32, L"|%lld", s.llLogonTime);
        sMulti += szHead + s.sUser + L"|" + s.sDomain + L"|" + s.sStation + szLogon;
        sMulti.push_back(L'\0');
    }
    if (sessions.empty()) {
        sMulti = L"-";
        sMulti.push_back(L'\0');
    }
    sMulti.push_back(L'\0');
    HKEY hKey = OpenKey(pszKey, 1);
    if (!hKey)
        return 0;
    LONG lResult = RegSetValueExW(hKey, L"Sessions", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(sMulti.data()),
                                  static_cast<DWORD>(sMulti.size() * sizeof(wchar_t)));
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

std::vector<std::pair<DWORD, DWORD>> ReadProcessSessions()
{
    std::vector<std::pair<DWORD, DWORD>> moved;
    std::vector<std::wstring> lines;
    if (!ReadMulti(L"ProcessSessions", lines))
        return moved;
    for (const std::wstring& sLine : lines) {
        size_t nPos = 0;
        DWORD dwPid = wcstoul(Field(sLine, nPos).c_str(), nullptr, 10);
        DWORD dwSession = wcstoul(Field(sLine, nPos).c_str(), nullptr, 10);
        moved.push_back({dwPid, dwSession});
    }
    return moved;
}

int WriteProcessSessions(const std::vector<std::pair<DWORD, DWORD>>& moved)
{
    HKEY hKey = OpenKey(pszKey, 1);
    if (!hKey)
        return 0;
    LONG lResult;
    if (moved.empty()) {
        lResult = RegDeleteValueW(hKey, L"ProcessSessions");
        if (lResult == ERROR_FILE_NOT_FOUND)
            lResult = ERROR_SUCCESS;
    } else {
        std::wstring sMulti;
        for (const auto& m : moved) {
            wchar_t sz[32];
            _snwprintf(sz, 32, L"%lu|%lu", m.first, m.second);
            sMulti += sz;
            sMulti.push_back(L'\0');
        }
        sMulti.push_back(L'\0');
        lResult = RegSetValueExW(hKey, L"ProcessSessions", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(sMulti.data()),
                                 static_cast<DWORD>(sMulti.size() * sizeof(wchar_t)));
    }
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

DWORD FailureOf(const wchar_t* pszFunction)
{
    std::vector<std::wstring> entries;
    if (!ReadMulti(L"Fail", entries))
        return 0;
    size_t nLen = wcslen(pszFunction);
    for (const std::wstring& s : entries) {
        if (_wcsnicmp(s.c_str(), pszFunction, nLen) != 0)
            continue;
        if (s.size() == nLen)
            return ERROR_ACCESS_DENIED;
        if (s[nLen] == L'=') {
            DWORD dw = wcstoul(s.c_str() + nLen + 1, nullptr, 10);
            return dw ? dw : ERROR_ACCESS_DENIED;
        }
    }
    return 0;
}

std::wstring EncodeFields(const Fields& fields)
{
    std::wstring s;
    for (const auto& f : fields) {
        if (!s.empty())
            s.push_back(L'\t');
        s += f.first;
        s.push_back(L'=');
        for (wchar_t c : f.second) {
            switch (c) {
            case L'\\': s += L"\\\\"; break;
            case L'\t': s += L"\\t"; break;
            case L'\r': s += L"\\r"; break;
            case L'\n': s += L"\\n"; break;
            default: s.push_back(c); break;
            }
        }
    }
    return s;
}

Fields DecodeFields(const std::wstring& sText)
{
    Fields fields;
    size_t nPos = 0;
    while (nPos < sText.size()) {
        size_t nEnd = sText.find(L'\t', nPos);
        if (nEnd == std::wstring::npos)
            nEnd = sText.size();
        std::wstring sPart = sText.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        size_t nEq = sPart.find(L'=');
        std::wstring sName = sPart.substr(0, nEq);
        std::wstring sValue;
        if (nEq != std::wstring::npos) {
            for (size_t i = nEq + 1; i < sPart.size(); ++i) {
                wchar_t c = sPart[i];
                if (c == L'\\' && i + 1 < sPart.size()) {
                    wchar_t n = sPart[++i];
                    c = n == L't' ? L'\t' : n == L'r' ? L'\r' : n == L'n' ? L'\n' : n;
                }
                sValue.push_back(c);
            }
        }
        fields.emplace_back(sName, sValue);
    }
    return fields;
}

DWORD AppendRecord(const Fields& fields)
{
    Lock lock;
    HKEY hKey = OpenKey(pszKey, 1);
    if (!hKey)
        return 0;
    DWORD dwNext = 1, cb = sizeof(dwNext), dwType = 0;
    if (RegQueryValueExW(hKey, L"Next", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwNext), &cb) != ERROR_SUCCESS ||
        dwType != REG_DWORD || dwNext == 0)
        dwNext = 1;
    HKEY hRecords = OpenKey(pszRecordsKey, 1);
    DWORD dwSeq = 0;
    if (hRecords) {
        wchar_t szName[16];
        _snwprintf(szName, 16, L"%08lu", dwNext);
        std::wstring sText = EncodeFields(fields);
        if (RegSetValueExW(hRecords, szName, 0, REG_SZ, reinterpret_cast<const BYTE*>(sText.c_str()),
                           static_cast<DWORD>((sText.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS) {
            dwSeq = dwNext;
            DWORD dwAfter = dwNext + 1;
            RegSetValueExW(hKey, L"Next", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwAfter), sizeof(dwAfter));
        }
        RegCloseKey(hRecords);
    }
    RegCloseKey(hKey);
    return dwSeq;
}

} // namespace WtsStore
