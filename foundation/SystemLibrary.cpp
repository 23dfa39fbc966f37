// Loading of system libraries by full path from the system directory.
#include "foundation/SystemLibrary.h"
#include <stdio.h>

HMODULE LoadSystemLibrary(const wchar_t* pszFileName)
{
    wchar_t szDir[MAX_PATH];
    UINT nDir = GetSystemDirectoryW(szDir, MAX_PATH);
    if (nDir == 0 || nDir >= MAX_PATH)
        return nullptr;
    wchar_t szPath[MAX_PATH];
    int n = _snwprintf(szPath, MAX_PATH, L"%s\\%s", szDir, pszFileName);
    if (n < 0 || n >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return LoadLibraryW(szPath);
}
