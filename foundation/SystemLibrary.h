// Loading of system libraries by full path from the system directory.
#pragma once
#include <windows.h>

// Loads pszFileName (for example L"wtsapi32.dll") from the system directory, never through
// the search path. Null on failure, with the last error set.
HMODULE LoadSystemLibrary(const wchar_t* pszFileName);
