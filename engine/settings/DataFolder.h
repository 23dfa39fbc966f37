// The product's data folder for all users and the safe folders below it: created with an
// explicit access list, and trusted only when no one but the system and administrators
// can change them.
#pragma once
#include <windows.h>

// Fills a 260-character buffer with "<common application data>\Kelvane"; 0 (buffer empty)
// when the common application data folder cannot be found or the path does not fit.
int GetDataFolder(wchar_t* pszBuf);

// Nonzero when pszPath is a folder, not a reparse point, owned by the system, the
// administrators or this process's user, and writable by no one else.
int IsSafeFolder(const wchar_t* pszPath);
// The decision of IsSafeFolder on a folder's attributes and security descriptor (owner and
// access list); inherit-only entries do not count.
int IsSafeFolderSecurity(DWORD dwAttributes, PSECURITY_DESCRIPTOR pSd);
// The descriptor CreateSafeFolder gives new folders; free with LocalFree. Null on failure.
PSECURITY_DESCRIPTOR CreateSafeFolderSecurity();
// Creates the folder (and missing parents) with full control for the system and the
// administrators, read access for users and nothing inherited. An existing folder is
// taken only when it is safe. Nonzero when a safe folder is there afterwards.
int CreateSafeFolder(const wchar_t* pszPath);
