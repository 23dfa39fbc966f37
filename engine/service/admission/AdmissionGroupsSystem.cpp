// The domain controller and group queries of this computer, for one admission at a time.
#include "engine/service/admission/AdmissionGroupsSystem.h"
#include "foundation/Groups.h"

int SystemAdmissionGroups::FindDomainController(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars)
{
    return GetAnyDCName(pszDomain, pszDC, nDCChars);
}

int SystemAdmissionGroups::GetGlobalGroups(const wchar_t* pszDC, const wchar_t* pszUser, NameList& names)
{
    const int bOk = GetUserGroups(groups, pszUser, pszDC);
    names = Expose();
    return bOk;
}

int SystemAdmissionGroups::GetLocalGroups(const wchar_t* pszAccount, NameList& names)
{
    const int bOk = GetUserLocalGroups(groups, pszAccount, nullptr);
    names = Expose();
    return bOk;
}

NameList SystemAdmissionGroups::Expose()
{
    ptrs.clear();
    for (CSListNode* p = groups.GetHead(); p; p = CSList::GetNext(p))
        ptrs.push_back(StrList::GetStr(p));
    NameList names;
    names.ppszNames = ptrs.data();
    names.nNames = static_cast<int>(ptrs.size());
    return names;
}
