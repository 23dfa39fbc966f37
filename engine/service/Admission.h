// Admission of a session: the account and its groups checked against "ApplyTo" and "Exclude".
#pragma once
#include <windows.h>
#include "engine/res/EventMessages.h"

const int kAccountNameChars = 256;
const int kAccountPartChars = 260;

// An ordered list of names, not owned.
struct NameList {
    const wchar_t* const* ppszNames = nullptr;
    int nNames = 0;
};

// Where the decision learns the groups of an account. Lists returned stay valid until the
// next call on the same object.
class AdmissionGroups {
public:
    virtual ~AdmissionGroups() = default;
    // Any domain controller of pszDomain, as returned (with its leading backslashes);
    // 0 when none is found.
    virtual int FindDomainController(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) = 0;
    // Global groups of the plain user name on the domain controller; empty on failure.
    virtual NameList GetGlobalGroups(const wchar_t* pszDC, const wchar_t* pszUser) = 0;
    // Local groups of the account on this computer, direct and indirect; empty on failure.
    virtual NameList GetLocalGroups(const wchar_t* pszAccount) = 0;
};

struct AdmissionInput {
    const wchar_t* pszDomain = L"";        // as the session reports it
    const wchar_t* pszUser = L"";          // empty while nobody is known
    const wchar_t* pszComputerName = L"";  // a domain equal to it is local
    NameList applyTo;
    NameList exclude;
};

enum class AdmissionVerdict {
    Retry,  // nobody known yet: rescan later, no event
    Skip,   // report the event, start nothing
    Admit,  // report the event, start the per-session thread
};

struct AdmissionDecision {
    AdmissionVerdict verdict = AdmissionVerdict::Retry;
    DWORD dwEventId = 0;                    // 0 with Retry
    int nInserts = 0;                       // 1, or 2 for a group exclusion
    wchar_t szAccount[kAccountNameChars] = {};  // %1, and the thread's szUserName
    wchar_t szGroup[kAccountNameChars] = {};    // %2: the "Exclude" entry that matched
};

// Names of accounts and groups are equal when they match as whole strings, ignoring case.
int NamesEqual(const wchar_t* pszA, const wchar_t* pszB);

// The account name compared with the lists: the user alone for a local account or one
// without a domain, else domain, backslash and user.
void FormAccountName(const wchar_t* pszDomain, const wchar_t* pszUser, const wchar_t* pszComputerName,
                     wchar_t* pszAccount, int nAccountChars);

// Decides for one session. "Exclude" wins over "ApplyTo" in every case; an empty "ApplyTo"
// admits everyone who is not excluded. Groups are asked for only when the name alone does
// not decide.
void DecideAdmission(const AdmissionInput& in, AdmissionGroups& groups, AdmissionDecision& out);
