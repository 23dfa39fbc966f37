// Rights an access list in SDDL grants to one trustee, for tests that read back descriptors.
#pragma once
#include <windows.h>
#include <string>

// The rights of the allowing entries for pszTrustee (an SDDL alias such as "WD" or a SID
// string); 0 when it has none, 0xFFFFFFFF when sddl is no descriptor.
DWORD RightsOf(const std::wstring& sddl, const wchar_t* pszTrustee);
