// Admission of a session: the account and its groups checked against "ApplyTo" and "Exclude".
#include "engine/service/admission/Admission.h"
#include <wchar.h>
#include <wtsapi32.h>

namespace {

void CopyBounded(wchar_t* pszDst, int nDst, const wchar_t* pszSrc)
{
    if (nDst <= 0)
        return;
    _snwprintf(pszDst, static_cast<size_t>(nDst), L"%s", pszSrc ? pszSrc : L"");
    pszDst[nDst - 1] = 0;
}

// The first entry of list equal to pszName, or null.
const wchar_t* FindName(const NameList& list, const wchar_t* pszName)
{
    for (int i = 0; i < list.nNames; i++) {
        if (list.ppszNames[i] && NamesEqual(list.ppszNames[i], pszName))
            return list.ppszNames[i];
    }
    return nullptr;
}

// The first "Exclude" entry equal to any group, groups taken in order.
const wchar_t* FindExcludedGroup(const NameList& groups, const NameList& exclude)
{
    for (int i = 0; i < groups.nNames; i++) {
        if (!groups.ppszNames[i])
            continue;
        if (const wchar_t* pszEntry = FindName(exclude, groups.ppszNames[i]))
            return pszEntry;
    }
    return nullptr;
}

int AnyGroupIn(const NameList& groups, const NameList& list)
{
    for (int i = 0; i < groups.nNames; i++) {
        if (groups.ppszNames[i] && FindName(list, groups.ppszNames[i]))
            return 1;
    }
    return 0;
}

void Decide(AdmissionDecision& out, AdmissionVerdict verdict, DWORD dwEventId, const wchar_t* pszGroup)
{
    out.verdict = verdict;
    out.dwEventId = dwEventId;
    out.nInserts = pszGroup ? 2 : 1;
    CopyBounded(out.szGroup, kAccountNameChars, pszGroup);
}

}  // namespace

int NamesEqual(const wchar_t* pszA, const wchar_t* pszB)
{
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, pszA, -1, pszB, -1) == CSTR_EQUAL;
}

void FormAccountName(const wchar_t* pszDomain, const wchar_t* pszUser, const wchar_t* pszComputerName,
                     wchar_t* pszAccount, int nAccountChars)
{
    const wchar_t* pszD = pszDomain ? pszDomain : L"";
    if (!*pszD || (pszComputerName && NamesEqual(pszD, pszComputerName))) {
        CopyBounded(pszAccount, nAccountChars, pszUser);
        return;
    }
    if (nAccountChars <= 0)
        return;
    _snwprintf(pszAccount, static_cast<size_t>(nAccountChars), L"%s\\%s", pszD, pszUser ? pszUser : L"");
    pszAccount[nAccountChars - 1] = 0;
}

void DecideAdmission(const AdmissionInput& in, AdmissionGroups& groups, AdmissionDecision& out)
{
    out = AdmissionDecision();
    if (!in.pszUser || !*in.pszUser)
        return;

    wchar_t szDomain[kAccountPartChars];
    const wchar_t* pszDomain = in.pszDomain ? in.pszDomain : L"";
    if (in.pszComputerName && NamesEqual(pszDomain, in.pszComputerName))
        pszDomain = L"";
    CopyBounded(szDomain, kAccountPartChars, pszDomain);
    FormAccountName(szDomain, in.pszUser, in.pszComputerName, out.szAccount, kAccountNameChars);

    if (FindName(in.exclude, out.szAccount)) {
        Decide(out, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_USER, nullptr);
        return;
    }

    int bInApplyTo = 0;
    int bGroupsKnown = 1;
    wchar_t szDC[kAccountPartChars] = {};
    if (*szDomain) {
        NameList global;
        if (groups.FindDomainController(szDomain, szDC, kAccountPartChars) && *szDC &&
            groups.GetGlobalGroups(szDC, in.pszUser, global)) {
            if (const wchar_t* pszEntry = FindExcludedGroup(global, in.exclude)) {
                Decide(out, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP, pszEntry);
                return;
            }
            bInApplyTo = AnyGroupIn(global, in.applyTo);
        } else {
            bGroupsKnown = 0;
        }
    }

    NameList local;
    if (!groups.GetLocalGroups(out.szAccount, local)) {
        local = NameList();
        bGroupsKnown = 0;
    }
    if (const wchar_t* pszEntry = FindExcludedGroup(local, in.exclude)) {
        Decide(out, AdmissionVerdict::Skip, MSG_SKIPPED_EXCLUDED_GROUP, pszEntry);
        return;
    }
    const int bAdmit =
        bInApplyTo || AnyGroupIn(local, in.applyTo) || FindName(in.applyTo, out.szAccount) || in.applyTo.nNames == 0;
    // A group that could not be looked up may still be in "Exclude", or in "ApplyTo".
    if (!bGroupsKnown && (!bAdmit || in.exclude.nNames > 0)) {
        out.bGroupsUnknown = 1;
        return;
    }
    if (bAdmit) {
        Decide(out, AdmissionVerdict::Admit, MSG_MONITORING_USER, nullptr);
        return;
    }
    Decide(out, AdmissionVerdict::Skip, MSG_SKIPPED_NOT_INCLUDED, nullptr);
}

int IsAdmissibleSessionState(int nConnectState)
{
    return nConnectState == WTSActive || nConnectState == WTSDisconnected;
}
