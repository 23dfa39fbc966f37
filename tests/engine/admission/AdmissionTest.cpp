// Admission decisions over a table of accounts, groups and lists.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/service/admission/Admission.h"

namespace {

using Names = std::vector<std::wstring>;

// A directory: which domains have a reachable controller and which groups each account has.
struct Directory : AdmissionGroups {
    std::vector<std::wstring> reachableDomains;
    Names global;
    Names local;
    bool bGlobalFails = false;
    bool bLocalFails = false;
    const Names none;
    std::vector<const wchar_t*> ptrs;
    int nGroupQueries = 0;
    std::wstring lastGlobalUser, lastGlobalDC, lastLocalAccount;

    NameList Expose(const Names& names)
    {
        ptrs.clear();
        for (const std::wstring& s : names)
            ptrs.push_back(s.c_str());
        NameList list;
        list.ppszNames = ptrs.data();
        list.nNames = static_cast<int>(ptrs.size());
        return list;
    }
    int FindDomainController(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) override
    {
        for (const std::wstring& d : reachableDomains) {
            if (NamesEqual(d.c_str(), pszDomain)) {
                _snwprintf(pszDC, static_cast<size_t>(nDCChars), L"\\\\DC1.%s", pszDomain);
                return 1;
            }
        }
        return 0;
    }
    int GetGlobalGroups(const wchar_t* pszDC, const wchar_t* pszUser, NameList& groups) override
    {
        nGroupQueries++;
        lastGlobalDC = pszDC;
        lastGlobalUser = pszUser;
        groups = Expose(bGlobalFails ? none : global);
        return !bGlobalFails;
    }
    int GetLocalGroups(const wchar_t* pszAccount, NameList& groups) override
    {
        nGroupQueries++;
        lastLocalAccount = pszAccount;
        groups = Expose(bLocalFails ? none : local);
        return !bLocalFails;
    }
};

struct Row {
    const char* pszWhat;
    const wchar_t* pszDomain;
    const wchar_t* pszUser;
    Names global;
    Names local;
    Names applyTo;
    Names exclude;
    bool bDomainReachable;
    AdmissionVerdict verdict;
    DWORD dwEventId;
    const wchar_t* pszAccount;
    const wchar_t* pszGroup;  // %2, or null for a single insertion string
    bool bGlobalFails = false;  // the controller answers, the group query fails
    bool bLocalFails = false;
};

const Names kDefaultApply = {L"Users", L"Guests", L"Remote Desktop Users"};
const Names kDefaultExclude = {L"Administrators"};

NameList ListOf(const Names& names, std::vector<const wchar_t*>& ptrs)
{
    for (const std::wstring& s : names)
        ptrs.push_back(s.c_str());
    NameList list;
    list.ppszNames = ptrs.data();
    list.nNames = static_cast<int>(ptrs.size());
    return list;
}

const Row kRows[] = {
    {"local user in Users, default lists", L"PC1", L"anna", {}, {L"Users"}, kDefaultApply, kDefaultExclude, false,
     AdmissionVerdict::Admit, MSG_MONITORING_USER, L"anna", nullptr},
    {"local administrator", L"PC1", L"boss", {}, {L"Users", L"Administrators"}, kDefaultApply, kDefaultExclude, false,
     AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP, L"boss", L"Administrators"},
    {"group names compare without case; %2 is the entry as stored", L"pc1", L"boss", {}, {L"ADMINISTRATORS"},
     kDefaultApply, kDefaultExclude, false, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP, L"boss", L"Administrators"},
    {"local user in no listed group", L"PC1", L"carl", {}, {L"Backup Operators"}, kDefaultApply, kDefaultExclude,
     false, AdmissionVerdict::Skip, MSG_SKIPPED_NOT_INCLUDED, L"carl", nullptr},
    {"domain user excluded by full name", L"CORP", L"dora", {L"Domain Users"}, {L"Users"}, kDefaultApply,
     {L"corp\\DORA"}, true, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_USER, L"CORP\\dora", nullptr},
    {"a bare user name does not match a domain account", L"CORP", L"dora", {}, {L"Users"}, kDefaultApply,
     {L"dora"}, true, AdmissionVerdict::Admit, MSG_MONITORING_USER, L"CORP\\dora", nullptr},
    {"exclusion by name wins over inclusion by name", L"PC1", L"anna", {}, {}, {L"anna"}, {L"Anna"}, false,
     AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_USER, L"anna", nullptr},
    {"domain user in a global group of ApplyTo", L"CORP", L"eric", {L"Domain Users"}, {}, {L"Domain Users"}, {},
     true, AdmissionVerdict::Admit, MSG_MONITORING_USER, L"CORP\\eric", nullptr},
    {"global group exclusion wins over a local group in ApplyTo", L"CORP", L"fay", {L"Domain Users", L"Sales"},
     {L"Users"}, kDefaultApply, {L"Sales", L"Domain Users"}, true, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP,
     L"CORP\\fay", L"Domain Users"},
    {"local group exclusion wins over a global group in ApplyTo", L"CORP", L"gil", {L"Domain Users"},
     {L"Administrators"}, {L"Domain Users"}, kDefaultExclude, true, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP,
     L"CORP\\gil", L"Administrators"},
    // A domain controller that cannot be reached, or a group query that fails, says nothing
    // about the groups: the session waits for them unless no group could change the outcome.
    {"unreachable domain controller, ApplyTo only a global group: not yet decided", L"CORP", L"hal",
     {L"Domain Users"}, {}, {L"Domain Users"}, {}, false, AdmissionVerdict::Retry, 0, L"CORP\\hal", nullptr},
    {"unreachable domain controller: a global group may still exclude a user of a local group", L"CORP", L"ida",
     {L"Domain Users"}, {L"Users"}, kDefaultApply, {L"Domain Admins"}, false, AdmissionVerdict::Retry, 0,
     L"CORP\\ida", nullptr},
    {"unreachable domain controller: an excluded local group decides at once", L"CORP", L"ivy", {},
     {L"Administrators"}, kDefaultApply, kDefaultExclude, false, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP,
     L"CORP\\ivy", L"Administrators"},
    {"unreachable domain controller: included by name with Exclude empty decides at once", L"CORP", L"jay", {}, {},
     {L"CORP\\jay"}, {}, false, AdmissionVerdict::Admit, MSG_MONITORING_USER, L"CORP\\jay", nullptr},
    {"unreachable domain controller: both lists empty admit at once", L"CORP", L"joe", {}, {}, {}, {}, false,
     AdmissionVerdict::Admit, MSG_MONITORING_USER, L"CORP\\joe", nullptr},
    {"controller found but its group query fails", L"CORP", L"kai", {L"Sales"}, {}, {L"Sales"}, {}, true,
     AdmissionVerdict::Retry, 0, L"CORP\\kai", nullptr, true, false},
    {"local group query fails for a local account", L"PC1", L"liz", {}, {L"Users"}, kDefaultApply, kDefaultExclude,
     false, AdmissionVerdict::Retry, 0, L"liz", nullptr, false, true},
    {"local group query fails, the global groups exclude", L"CORP", L"mo", {L"Domain Admins"}, {}, kDefaultApply,
     {L"Domain Admins"}, true, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP, L"CORP\\mo", L"Domain Admins",
     false, true},
    {"both lists empty admit everyone", L"CORP", L"jon", {L"Domain Admins"}, {L"Administrators"}, {}, {}, true,
     AdmissionVerdict::Admit, MSG_MONITORING_USER, L"CORP\\jon", nullptr},
    {"empty ApplyTo still honours Exclude", L"PC1", L"kim", {}, {L"Administrators"}, {}, kDefaultExclude, false,
     AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP, L"kim", L"Administrators"},
    {"included by account name", L"CORP", L"lea", {}, {}, {L"CORP\\LEA"}, {}, true, AdmissionVerdict::Admit,
     MSG_MONITORING_USER, L"CORP\\lea", nullptr},
    {"no domain at all: the user alone", L"", L"max", {}, {L"Users"}, kDefaultApply, kDefaultExclude, false,
     AdmissionVerdict::Admit, MSG_MONITORING_USER, L"max", nullptr},
    {"nobody logged on yet: retry, no event", L"CORP", L"", {}, {}, {}, {}, true, AdmissionVerdict::Retry, 0, L"",
     nullptr},
};

TEST(Admission, DecidesEveryAccountOfTheTable)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.pszWhat);
        Directory dir;
        dir.global = row.global;
        dir.local = row.local;
        dir.bGlobalFails = row.bGlobalFails;
        dir.bLocalFails = row.bLocalFails;
        if (row.bDomainReachable)
            dir.reachableDomains.push_back(row.pszDomain);
        std::vector<const wchar_t*> applyPtrs, excludePtrs;
        AdmissionInput in;
        in.pszDomain = row.pszDomain;
        in.pszUser = row.pszUser;
        in.pszComputerName = L"PC1";
        in.applyTo = ListOf(row.applyTo, applyPtrs);
        in.exclude = ListOf(row.exclude, excludePtrs);

        AdmissionDecision out;
        DecideAdmission(in, dir, out);
        EXPECT_EQ(row.verdict, out.verdict);
        EXPECT_EQ(row.dwEventId, out.dwEventId);
        EXPECT_STREQ(row.pszAccount, out.szAccount);
        if (row.verdict != AdmissionVerdict::Retry) {
            EXPECT_EQ(row.pszGroup ? 2 : 1, out.nInserts);
        }
        EXPECT_EQ(row.verdict == AdmissionVerdict::Retry && *row.pszUser, out.bGroupsUnknown != 0)
            << "a retry for unknown groups says so";
        if (row.pszGroup) {
            EXPECT_STREQ(row.pszGroup, out.szGroup);
        }
        if (row.dwEventId == MSG_SKIPPED_EXCLUDED_USER || !*row.pszUser) {
            EXPECT_EQ(0, dir.nGroupQueries) << "decided before any group query";
        }
    }
}

TEST(Admission, AsksTheControllerForThePlainUserAndLocalGroupsForTheAccount)
{
    Directory dir;
    dir.reachableDomains.push_back(L"CORP");
    std::vector<const wchar_t*> applyPtrs, excludePtrs;
    Names apply = {L"Users"}, exclude;
    AdmissionInput in;
    in.pszDomain = L"CORP";
    in.pszUser = L"nina";
    in.pszComputerName = L"PC1";
    in.applyTo = ListOf(apply, applyPtrs);
    in.exclude = ListOf(exclude, excludePtrs);
    AdmissionDecision out;
    DecideAdmission(in, dir, out);
    EXPECT_EQ(L"\\\\DC1.CORP", dir.lastGlobalDC);
    EXPECT_EQ(L"nina", dir.lastGlobalUser);
    EXPECT_EQ(L"CORP\\nina", dir.lastLocalAccount);

    Directory localDir;
    in.pszDomain = L"pc1";
    DecideAdmission(in, localDir, out);
    EXPECT_EQ(L"nina", localDir.lastLocalAccount);
    EXPECT_TRUE(localDir.lastGlobalUser.empty()) << "a local account has no domain controller";
}

TEST(Admission, AccountNameIsCutToItsBufferAndStaysTerminated)
{
    std::wstring longUser(400, L'u');
    wchar_t szAccount[kAccountNameChars];
    FormAccountName(L"CORP", longUser.c_str(), L"PC1", szAccount, kAccountNameChars);
    EXPECT_EQ(static_cast<size_t>(kAccountNameChars - 1), wcslen(szAccount));
    EXPECT_EQ(0, wcsncmp(szAccount, L"CORP\\uuu", 8));
}

}  // namespace
