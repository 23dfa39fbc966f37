// Admission of a session: the account and its groups checked against "ApplyTo" and "Exclude".
#pragma once
#include <windows.h>
#include "engine/res/EventMessages.h"
#include "engine/service/session/AccountName.h"

const int kAccountPartChars = 260;

// An ordered list of names, not owned.
struct NameList {
    const wchar_t* const* ppszNames = nullptr;
    int nNames = 0;
};

// Where the decision learns the groups of an account. Lists returned stay valid until the
// next call on the same object. A lookup that fails says nothing about the account: it is
// not the same as an account in no group.
class AdmissionGroups {
public:
    virtual ~AdmissionGroups() = default;
    // Any domain controller of pszDomain, as returned (with its leading backslashes);
    // 0 when none is found.
    virtual int FindDomainController(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) = 0;
    // Global groups of the plain user name on the domain controller; 0 (and an empty list)
    // when the query failed.
    virtual int GetGlobalGroups(const wchar_t* pszDC, const wchar_t* pszUser, NameList& groups) = 0;
    // Local groups of the account on this computer, direct and indirect; 0 (and an empty
    // list) when the query failed.
    virtual int GetLocalGroups(const wchar_t* pszAccount, NameList& groups) = 0;
};

struct AdmissionInput {
    const wchar_t* pszDomain = L"";        // as the session reports it
    const wchar_t* pszUser = L"";          // empty while nobody is known
    const wchar_t* pszComputerName = L"";  // a domain equal to it is local
    NameList applyTo;
    NameList exclude;
};

enum class AdmissionVerdict {
    Retry,  // nobody known yet, or groups that could change the outcome are not known:
            // ask again later, no event
    Skip,   // report the event, start nothing
    Admit,  // report the event, start the per-session thread
};

struct AdmissionDecision {
    AdmissionVerdict verdict = AdmissionVerdict::Retry;
    DWORD dwEventId = 0;                    // 0 with Retry
    int nInserts = 0;                       // 1, or 2 for a group exclusion
    wchar_t szAccount[kAccountNameChars] = {};  // %1, and the thread's szUserName
    wchar_t szGroup[kAccountNameChars] = {};    // %2: the "Exclude" entry that matched
    int bGroupsUnknown = 0;  // Retry because a group lookup failed (szAccount is filled)
};

// Names of accounts and groups are equal when they match as whole strings, ignoring case.
int NamesEqual(const wchar_t* pszA, const wchar_t* pszB);

// The account name compared with the lists: the user alone for a local account or one
// without a domain, else domain, backslash and user.
void FormAccountName(const wchar_t* pszDomain, const wchar_t* pszUser, const wchar_t* pszComputerName,
                     wchar_t* pszAccount, int nAccountChars);

// Decides for one session. "Exclude" wins over "ApplyTo" in every case; an empty "ApplyTo"
// admits everyone who is not excluded. Groups are asked for only when the name alone does
// not decide. When a lookup fails (no domain controller, a failed group query) the outcome
// is decided only if no group the lookup could have returned can change it: an exclusion
// by a known group, or an admission while "Exclude" is empty. Anything else is Retry.
void DecideAdmission(const AdmissionInput& in, AdmissionGroups& groups, AdmissionDecision& out);

// Sessions a scan admits: those with a user logged on, whether its client is connected
// (WTSActive) or not (WTSDisconnected). A session at the logon screen has nobody to watch;
// its logon notification admits it.
int IsAdmissibleSessionState(int nConnectState);
