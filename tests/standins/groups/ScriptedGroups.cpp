// ScriptedGroups: a group source for tests that gives accounts local and domain groups.
#include "tests/standins/groups/ScriptedGroups.h"
#include "foundation/StrList.h"
#include <lmerr.h>
#include <wchar.h>

namespace {

std::wstring Lower(const wchar_t* psz)
{
    std::wstring s = psz ? psz : L"";
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(towlower(c));
    return s;
}

std::wstring Text(const wchar_t* psz)
{
    return psz ? psz : L"(null)";
}

} // namespace

// Holds the object's lock for a scope.
class ScriptLock {
public:
    explicit ScriptLock(CRITICAL_SECTION& c) : cs(c) { EnterCriticalSection(&cs); }
    ~ScriptLock() { LeaveCriticalSection(&cs); }

private:
    CRITICAL_SECTION& cs;
};

ScriptedGroups::ScriptedGroups()
{
    InitializeCriticalSection(&cs);
    hReleased = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    hHeld = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    pPrevious = GroupSource::SetCurrent(this);
}

ScriptedGroups::~ScriptedGroups()
{
    GroupSource::SetCurrent(pPrevious);
    Release();
    while (nHeld > 0)
        Sleep(5);
    CloseHandle(hReleased);
    CloseHandle(hHeld);
    DeleteCriticalSection(&cs);
}

void ScriptedGroups::Hold(const wchar_t* pszDomain)
{
    ScriptLock lock(cs);
    sHeldDomain = Lower(pszDomain);
    ResetEvent(hHeld);
    ResetEvent(hReleased);
}

void ScriptedGroups::Release()
{
    ScriptLock lock(cs);
    sHeldDomain.clear();
    SetEvent(hReleased);
}

int ScriptedGroups::WaitForHeldLookup(DWORD dwMs)
{
    return WaitForSingleObject(hHeld, dwMs) == WAIT_OBJECT_0;
}

int ScriptedGroups::HeldLookups()
{
    return nHeld;
}

void ScriptedGroups::Record(const std::wstring& sCall)
{
    ScriptLock lock(cs);
    calls.push_back(sCall);
}

std::vector<std::wstring> ScriptedGroups::Calls()
{
    ScriptLock lock(cs);
    return calls;
}

void ScriptedGroups::Put(const std::wstring& sKey, std::vector<std::wstring> values)
{
    ScriptLock lock(cs);
    for (Entry& e : entries) {
        if (e.sKey == sKey) {
            e.values = std::move(values);
            return;
        }
    }
    entries.push_back(Entry{ sKey, std::move(values) });
}

const ScriptedGroups::Entry* ScriptedGroups::Find(const std::wstring& sKey) const
{
    for (const Entry& e : entries)
        if (e.sKey == sKey)
            return &e;
    return nullptr;
}

void ScriptedGroups::SetDomainController(const wchar_t* pszDomain, const wchar_t* pszDC)
{
    std::vector<std::wstring> v;
    if (pszDC)
        v.push_back(pszDC);
    Put(L"dc|" + Lower(pszDomain), v);
}

void ScriptedGroups::SetLocalGroups(const wchar_t* pszAccount, std::initializer_list<const wchar_t*> groups)
{
    Put(L"local||" + Lower(pszAccount), std::vector<std::wstring>(groups.begin(), groups.end()));
}

void ScriptedGroups::SetGlobalGroups(const wchar_t* pszServer, const wchar_t* pszUser,
                                     std::initializer_list<const wchar_t*> groups)
{
    Put(L"global|" + Lower(pszServer) + L"|" + Lower(pszUser), std::vector<std::wstring>(groups.begin(), groups.end()));
}

int ScriptedGroups::Answer(StrList& list, const std::wstring& sKey)
{
    ScriptLock lock(cs);
    const Entry* p = Find(sKey);
    if (!p) {
        SetLastError(NERR_UserNotFound);
        return 0;
    }
    for (const std::wstring& s : p->values)
        if (!list.Add(s.c_str()))
            return 0;
    return 1;
}

int ScriptedGroups::QueryLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer)
{
    Record(L"local " + Text(pszUser) + (pszServer ? L" @" + Text(pszServer) : L""));
    return Answer(list, L"local|" + Lower(pszServer) + L"|" + Lower(pszUser));
}

int ScriptedGroups::QueryGlobalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer)
{
    Record(L"global " + Text(pszServer) + L" " + Text(pszUser));
    return Answer(list, L"global|" + Lower(pszServer) + L"|" + Lower(pszUser));
}

int ScriptedGroups::QueryAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars)
{
    Record(L"dc " + Text(pszDomain));
    int bHold = 0;
    {
        ScriptLock lock(cs);
        bHold = !sHeldDomain.empty() && sHeldDomain == Lower(pszDomain);
        if (bHold) {
            InterlockedIncrement(&nHeld);
            SetEvent(hHeld);
        }
    }
    if (bHold) {
        WaitForSingleObject(hReleased, INFINITE);
        InterlockedDecrement(&nHeld);
    }
    ScriptLock lock(cs);
    const Entry* p = Find(L"dc|" + Lower(pszDomain));
    if (!p || p->values.empty() || p->values[0].size() >= static_cast<size_t>(nDCChars)) {
        SetLastError(NERR_DCNotFound);
        return 0;
    }
    wcscpy(pszDC, p->values[0].c_str());
    return 1;
}
