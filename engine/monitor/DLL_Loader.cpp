// DLL_Loader: owner of one loaded module.
#include "engine/monitor/DLL_Loader.h"
#include "foundation/ProductInfo.h"
#include <wchar.h>

DLL_Loader::DLL_Loader(const wchar_t* pszName, int bOwnFolder)
{
    if (pszName)
        Load(pszName, bOwnFolder);
}

int DLL_Loader::GetOwnFolder(wchar_t* pszBuf, int nBuf)
{
    DWORD n = GetModuleFileNameW(KVModule::Engine(), pszBuf, static_cast<DWORD>(nBuf));
    if (n == 0 || n >= static_cast<DWORD>(nBuf)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    wchar_t* pszCut = nullptr;
    for (wchar_t* p = pszBuf; *p; ++p) {
        if (*p == L'\\' || *p == L'/')
            pszCut = p;
    }
    if (pszCut)
        pszCut[1] = 0;
    else
        pszBuf[0] = 0;
    size_t nLen = wcslen(pszBuf);
    if (nLen > 0 && pszBuf[nLen - 1] != L'\\' && pszBuf[nLen - 1] != L'/') {
        if (nLen + 2 > static_cast<size_t>(nBuf)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        pszBuf[nLen] = L'\\';
        pszBuf[nLen + 1] = 0;
    }
    return 1;
}

int DLL_Loader::Load(const wchar_t* pszName, int bOwnFolder)
{
    if (!pszName || !*pszName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    wchar_t szPath[MAX_PATH] = L"";
    if (bOwnFolder && !GetOwnFolder(szPath, MAX_PATH))
        return 0;
    size_t nFolder = wcslen(szPath);
    if (nFolder + wcslen(pszName) + 1 > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    wcscpy(szPath + nFolder, pszName);
    HMODULE hNew = LoadLibraryW(szPath);
    if (!hNew)
        return 0;
    Unload();
    hModule = hNew;
    return 1;
}

FARPROC DLL_Loader::GetAPI(const char* pszProcName) const
{
    return hModule ? GetProcAddress(hModule, pszProcName) : nullptr;
}

void DLL_Loader::Unload()
{
    if (!hModule)
        return;
    DWORD dwError = GetLastError();
    FreeLibrary(hModule);
    hModule = nullptr;
    SetLastError(dwError);
}
