// The domain controller and group queries of this computer, for one admission at a time.
#include "engine/service/AdmissionGroupsSystem.h"
#include "foundation/Groups.h"

int SystemAdmissionGroups::FindDomainController(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars)
{
    return GetAnyDCName(pszDomain, pszDC, nDCChars);
}

NameList SystemAdmissionGroups::GetGlobalGroups(const wchar_t* pszDC, const wchar_t* pszUser)
{
    GetUserGroups(groups, pszUser, pszDC);
    return Expose();
}

NameList SystemAdmissionGroups::GetLocalGroups(const wchar_t* pszAccount)
{
    GetUserLocalGroups(groups, pszAccount, nullptr);
    return Expose();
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
