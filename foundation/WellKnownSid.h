// Names of well-known accounts and groups in the language of this computer.
#pragma once
#include <windows.h>

// Output becomes the account name (without domain) of the well-known SID of this computer,
// for example the local name of the built-in Administrators group. 1 on success; 0 with an
// empty output when the SID cannot be built or looked up, or its name is empty.
int GetDisplayNameForWellKnownSid(WELL_KNOWN_SID_TYPE sidType, wchar_t* pszOut, int nOutChars);
