// The domain controller and group queries of this computer, for one admission at a time.
#pragma once
#include <vector>
#include "engine/service/admission/Admission.h"
#include "foundation/StrList.h"

// One object per admission: the lists it returns live in the object.
class SystemAdmissionGroups : public AdmissionGroups {
public:
    int FindDomainController(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) override;
    int GetGlobalGroups(const wchar_t* pszDC, const wchar_t* pszUser, NameList& names) override;
    int GetLocalGroups(const wchar_t* pszAccount, NameList& names) override;

private:
    NameList Expose();
    StrList groups;
    std::vector<const wchar_t*> ptrs;
};
