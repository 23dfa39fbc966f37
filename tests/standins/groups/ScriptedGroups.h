// ScriptedGroups: a group source for tests that gives accounts local and domain groups.
//
// Constructing one installs it as the process's current GroupSource, so GetUserLocalGroups,
// GetUserGroups and GetAnyDCName answer from the script; destroying it restores the source
// that was current before. Link the static library kvstandin_groups.
//
//   ScriptedGroups groups;
//   groups.SetDomainController(L"CORP", L"\\\\DC1");        // NetGetAnyDCName answer
//   groups.SetGlobalGroups(L"\\\\DC1", L"bob", { L"Domain Users", L"Sales" });
//   groups.SetLocalGroups(L"CORP\\bob", { L"Users" });       // asked with the account name
//   groups.SetLocalGroups(L"alice", { L"Administrators" });
//   ... run the code under test ...
//   groups.Calls()  ->  { L"dc CORP", L"global \\\\DC1 bob", L"local CORP\\bob" }
//
// Names are matched without regard to case. A domain without a controller, or an account
// the script does not know, fails its query (NERR_DCNotFound, NERR_UserNotFound). The script
// may change while threads query it (a controller that becomes reachable), and a domain
// can be held: its controller lookups wait until Release, as a slow network would make
// them wait.
//
//   groups.Hold(L"CORP");
//   ... the code under test asks for a controller of CORP and waits ...
//   ASSERT_TRUE(groups.WaitForHeldLookup(5000));
//   groups.Release();
#pragma once
#include "foundation/Groups.h"
#include <initializer_list>
#include <string>
#include <vector>

class ScriptedGroups : public GroupSource {
public:
    ScriptedGroups();
    ~ScriptedGroups() override;
    ScriptedGroups(const ScriptedGroups&) = delete;
    ScriptedGroups& operator=(const ScriptedGroups&) = delete;

    // pszDC null: the domain has no reachable controller (the default for every domain).
    void SetDomainController(const wchar_t* pszDomain, const wchar_t* pszDC);
    // Local groups of an account on this computer, direct and indirect, in answer order.
    void SetLocalGroups(const wchar_t* pszAccount, std::initializer_list<const wchar_t*> groups);
    // Global groups of a plain user name on a server (a domain controller).
    void SetGlobalGroups(const wchar_t* pszServer, const wchar_t* pszUser, std::initializer_list<const wchar_t*> groups);

    // Controller lookups of pszDomain wait until Release (or the object ends).
    void Hold(const wchar_t* pszDomain);
    void Release();
    // Nonzero once a lookup is waiting in Hold, within dwMs.
    int WaitForHeldLookup(DWORD dwMs);
    // Number of lookups waiting in Hold right now.
    int HeldLookups();

    // Every query in order: "dc <domain>", "local <user>" (with " @<server>" when a server
    // was given) and "global <server> <user>".
    std::vector<std::wstring> Calls();

    int QueryLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) override;
    int QueryGlobalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) override;
    int QueryAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) override;

private:
    struct Entry {
        std::wstring sKey;
        std::vector<std::wstring> values;
    };
    std::vector<Entry> entries;
    std::vector<std::wstring> calls;
    GroupSource* pPrevious;
    CRITICAL_SECTION cs;
    std::wstring sHeldDomain;
    HANDLE hReleased;  // manual-reset
    HANDLE hHeld;      // manual-reset: a lookup waits
    volatile LONG nHeld = 0;

    void Record(const std::wstring& sCall);

    void Put(const std::wstring& sKey, std::vector<std::wstring> values);
    const Entry* Find(const std::wstring& sKey) const;
    int Answer(StrList& list, const std::wstring& sKey);
};
