// Names of well-known accounts and groups in the language of this computer.
#include "foundation/WellKnownSid.h"
#include <wchar.h>

int GetDisplayNameForWellKnownSid(WELL_KNOWN_SID_TYPE sidType, wchar_t* pszOut, int nOutChars)
{
    if (!pszOut || nOutChars <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    pszOut[0] = L'\0';
    DWORD sidBuf[256 / sizeof(DWORD)];
    DWORD cbSid = sizeof(sidBuf);
    if (!CreateWellKnownSid(sidType, nullptr, sidBuf, &cbSid))
        return 0;
    wchar_t szName[256];
    wchar_t szDomain[256];
    DWORD cchName = 256, cchDomain = 256;
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, sidBuf, szName, &cchName, szDomain, &cchDomain, &use))
        return 0;
    if (!szName[0]) {
        SetLastError(ERROR_NONE_MAPPED);
        return 0;
    }
    wcsncpy(pszOut, szName, nOutChars - 1);
    pszOut[nOutChars - 1] = L'\0';
    return 1;
}
