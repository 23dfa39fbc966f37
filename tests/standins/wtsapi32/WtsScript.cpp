// WtsScript: the test side of the terminal-services stand-in.
#include "tests/standins/wtsapi32/WtsScript.h"
#include "tests/standins/wtsapi32/WtsStore.h"
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>

namespace {

WtsStore::Session ToStore(const WtsSession& s, size_t nIndex)
{
    WtsStore::Session out;
    out.dwId = s.dwId;
    out.nState = s.nState;
    out.sUser = s.sUser;
    out.sDomain = s.sDomain;
    out.sStation = s.sStation;
    out.llLogonTime = s.llLogonTime;
    if (!out.llLogonTime) {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        out.llLogonTime = static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) |
                                                 ft.dwLowDateTime);
    }
    if (out.sStation.empty()) {
        wchar_t sz[32];
        _snwprintf(sz, 32, L"RDP-Tcp#%lu", s.dwId);
        out.sStation = nIndex == 0 ? L"Console" : sz;
    }
    return out;
}

WtsSession FromStore(const WtsStore::Session& s)
{
    return WtsSession{ s.dwId, s.nState, s.sUser, s.sDomain, s.sStation, s.llLogonTime };
}

int WriteMulti(const wchar_t* pszName, const std::vector<std::wstring>& values)
{
    HKEY hKey = WtsStore::OpenKey(WtsStore::pszKey, 1);
    if (!hKey)
        return 0;
    LONG lResult;
    if (values.empty()) {
        lResult = RegDeleteValueW(hKey, pszName);
        if (lResult == ERROR_FILE_NOT_FOUND)
            lResult = ERROR_SUCCESS;
    } else {
        std::wstring sMulti;
        for (const std::wstring& s : values) {
            sMulti += s;
            sMulti.push_back(L'\0');
        }
        sMulti.push_back(L'\0');
        lResult = RegSetValueExW(hKey, pszName, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(sMulti.data()),
                                 static_cast<DWORD>(sMulti.size() * sizeof(wchar_t)));
    }
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

int ChangeSessions(DWORD dwId, const WtsSession* pAdd, const int* pnState)
{
    WtsStore::Lock lock;
    std::vector<WtsStore::Session> sessions;
    WtsStore::ReadSessions(sessions);
    int bFound = 0;
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i].dwId != dwId)
            continue;
        bFound = 1;
        if (pnState)
            sessions[i].nState = *pnState;
        else
            sessions.erase(sessions.begin() + static_cast<long>(i));
        break;
    }
    if (pAdd) {
        if (bFound)
            return 0;
        sessions.push_back(ToStore(*pAdd, sessions.size()));
    } else if (!bFound) {
        return 0;
    }
    return WtsStore::WriteSessions(sessions);
}

} // namespace

std::wstring WtsRecord::Get(const wchar_t* pszName) const
{
    for (const auto& f : fields)
        if (f.first == pszName)
            return f.second;
    return L"";
}

DWORD WtsRecord::Session() const
{
    return wcstoul(Get(L"session").c_str(), nullptr, 10);
}

DWORD WtsRecord::Pid() const
{
    return wcstoul(Get(L"pid").c_str(), nullptr, 10);
}

int WtsScript::Reset()
{
    WtsStore::Lock lock;
    // Opened in the 64-bit view, so 32-bit callers empty the same key.
    HKEY hKey = WtsStore::OpenKey(WtsStore::pszKey, 1);
    if (!hKey)
        return 0;
    LONG lResult = RegDeleteTreeW(hKey, nullptr);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

int WtsScript::SetSessions(const std::vector<WtsSession>& sessions)
{
    std::vector<WtsStore::Session> out;
    for (size_t i = 0; i < sessions.size(); ++i)
        out.push_back(ToStore(sessions[i], i));
    WtsStore::Lock lock;
    return WtsStore::WriteSessions(out);
}

std::vector<WtsSession> WtsScript::GetSessions()
{
    std::vector<WtsStore::Session> sessions;
    WtsStore::ReadSessions(sessions);
    std::vector<WtsSession> out;
    for (const WtsStore::Session& s : sessions)
        out.push_back(FromStore(s));
    return out;
}

int WtsScript::SetState(DWORD dwId, int nState)
{
    return ChangeSessions(dwId, nullptr, &nState);
}

int WtsScript::AddSession(const WtsSession& session)
{
    return ChangeSessions(session.dwId, &session, nullptr);
}

int WtsScript::RemoveSession(DWORD dwId)
{
    return ChangeSessions(dwId, nullptr, nullptr);
}

int WtsScript::SetFailures(const std::vector<std::wstring>& functions)
{
    return WriteMulti(L"Fail", functions);
}

int WtsScript::SetResponse(DWORD dwResponse)
{
    HKEY hKey = WtsStore::OpenKey(WtsStore::pszKey, 1);
    if (!hKey)
        return 0;
    LONG lResult = RegSetValueExW(hKey, L"Response", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwResponse),
                                  sizeof(dwResponse));
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

int WtsScript::SetProcessSession(DWORD dwProcessId, DWORD dwSession)
{
    WtsStore::Lock lock;
    std::vector<std::pair<DWORD, DWORD>> moved = WtsStore::ReadProcessSessions();
    for (size_t i = 0; i < moved.size();) {
        if (moved[i].first == dwProcessId)
            moved.erase(moved.begin() + static_cast<long>(i));
        else
            ++i;
    }
    if (dwSession != 0xFFFFFFFF)
        moved.push_back({dwProcessId, dwSession});
    return WtsStore::WriteProcessSessions(moved);
}

std::vector<WtsRecord> WtsScript::GetRecords(const wchar_t* pszKind)
{
    std::vector<WtsRecord> records;
    HKEY hKey = WtsStore::OpenKey(WtsStore::pszRecordsKey, 0);
    if (!hKey)
        return records;
    for (DWORD i = 0;; ++i) {
        wchar_t szName[64];
        DWORD cchName = 64, dwType = 0, cb = 0;
        LONG lResult = RegEnumValueW(hKey, i, szName, &cchName, nullptr, &dwType, nullptr, &cb);
        if (lResult == ERROR_NO_MORE_ITEMS)
            break;
        if (lResult != ERROR_SUCCESS || dwType != REG_SZ)
            continue;
        std::vector<wchar_t> buf(cb / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(hKey, szName, nullptr, &dwType, reinterpret_cast<BYTE*>(buf.data()), &cb) != ERROR_SUCCESS)
            continue;
        WtsRecord r;
        r.dwSeq = wcstoul(szName, nullptr, 10);
        r.fields = WtsStore::DecodeFields(buf.data());
        if (!pszKind || r.Kind() == pszKind)
            records.push_back(r);
    }
    RegCloseKey(hKey);
    std::sort(records.begin(), records.end(), [](const WtsRecord& a, const WtsRecord& b) { return a.dwSeq < b.dwSeq; });
    return records;
}

int WtsScript::ClearRecords()
{
    WtsStore::Lock lock;
    HKEY hKey = WtsStore::OpenKey(WtsStore::pszRecordsKey, 1);
    if (!hKey)
        return 0;
    LONG lResult = RegDeleteTreeW(hKey, nullptr);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

int WtsScript::WaitForRecord(const wchar_t* pszKind, DWORD dwSession, DWORD dwTimeout, WtsRecord* pOut)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        for (const WtsRecord& r : GetRecords(pszKind)) {
            if (dwSession == 0xFFFFFFFF || r.Session() == dwSession) {
                if (pOut)
                    *pOut = r;
                return 1;
            }
        }
        if (GetTickCount() - dwStart >= dwTimeout)
            return 0;
        Sleep(50);
    }
}

int WtsScript::PostSessionChange(WPARAM nCode, DWORD dwSession)
{
    std::vector<std::wstring> live;
    for (const WtsRecord& r : GetRecords(nullptr)) {
        if (r.Get(L"ok") != L"1")
            continue;
        std::wstring sWnd = r.Get(L"hwnd");
        if (r.Kind() == L"register") {
            if (std::find(live.begin(), live.end(), sWnd) == live.end())
                live.push_back(sWnd);
        } else if (r.Kind() == L"unregister") {
            live.erase(std::remove(live.begin(), live.end(), sWnd), live.end());
        }
    }
    int nPosted = 0;
    for (const std::wstring& s : live) {
        HWND hWnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoull(s.c_str(), nullptr, 16)));
        if (PostMessageW(hWnd, WM_WTSSESSION_CHANGE, nCode, static_cast<LPARAM>(dwSession)))
            ++nPosted;
    }
    return nPosted;
}
