// Rights an access list in SDDL grants to one trustee.
#include "AccessRights.h"
#include <sddl.h>

DWORD RightsOf(const std::wstring& sddl, const wchar_t* pszTrustee)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &pSD, nullptr))
        return 0xFFFFFFFF;
    PSID pTrustee = nullptr;
    ConvertStringSidToSidW(pszTrustee, &pTrustee);
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL pDacl = nullptr;
    GetSecurityDescriptorDacl(pSD, &bPresent, &pDacl, &bDefaulted);
    DWORD dwRights = 0;
    for (WORD i = 0; pDacl && pTrustee && i < pDacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* pAce = nullptr;
        if (GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)) && pAce->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&pAce->SidStart, pTrustee))
            dwRights |= pAce->Mask;
    }
    LocalFree(pTrustee);
    LocalFree(pSD);
    return dwRights;
}
