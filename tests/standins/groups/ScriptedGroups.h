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
//   groups.calls  ->  { L"dc CORP", L"global \\\\DC1 bob", L"local CORP\\bob" }
//
// Names are matched without regard to case. A domain without a controller, or an account
// the script does not know, fails its query (NERR_DCNotFound, NERR_UserNotFound). Not locked:
// script before the threads under test start and read the calls after they ended.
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

    // Every query in order: "dc <domain>", "local <user>" (with " @<server>" when a server
    // was given) and "global <server> <user>".
    std::vector<std::wstring> calls;

    int QueryLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) override;
    int QueryGlobalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) override;
    int QueryAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) override;

private:
    struct Entry {
        std::wstring sKey;
        std::vector<std::wstring> values;
    };
    std::vector<Entry> entries;
    GroupSource* pPrevious;

    void Put(const std::wstring& sKey, std::vector<std::wstring> values);
    const Entry* Find(const std::wstring& sKey) const;
    int Answer(StrList& list, const std::wstring& sKey);
};
