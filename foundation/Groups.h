// Group queries of user accounts (network layer), behind a replaceable source.
#pragma once
#include <windows.h>

class StrList;

// Where the group queries get their answers. The process has one current source: by
// default the network layer of this computer (NetUserGetLocalGroups, NetUserGetGroups,
// NetGetAnyDCName). A test installs its own with SetCurrent to give users local and
// domain groups, and null restores the default. Not locked: install a source before the
// threads that query start, remove it after they ended. The source is not owned.
class GroupSource {
public:
    virtual ~GroupSource() = default;

    // Appends the local groups of pszUser on pszServer (null: this computer), direct and
    // indirect, to list. 0 on failure (the list may hold part of the answer; callers empty it).
    virtual int QueryLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) = 0;
    // Appends the global groups of pszUser on pszServer (for example a domain controller).
    virtual int QueryGlobalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) = 0;
    // Output becomes the name of any domain controller of pszDomain, as the system gives it
    // (with its leading backslashes). 0 with an empty output when none is found.
    virtual int QueryAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) = 0;

    static GroupSource& Current();
    // Installs pSource as the current source (null: the network layer again); returns the
    // source that was current before.
    static GroupSource* SetCurrent(GroupSource* pSource);
};

// Empties list and fills it with the local groups of pszUser, direct and indirect (groups
// reached through other groups count), in the order given. 0 with an empty list on failure.
int GetUserLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer);
// The same for the global groups of pszUser on pszServer.
int GetUserGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer);
// Any domain controller of pszDomain, asked on this computer; see GroupSource::QueryAnyDCName.
int GetAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars);
