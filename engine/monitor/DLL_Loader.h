// DLL_Loader: owner of one loaded module, optionally from the engine library's own folder.
#pragma once
#include <windows.h>

class DLL_Loader {
public:
    HMODULE hModule = nullptr;

    DLL_Loader() {}
    // Loads at once when a name is given.
    DLL_Loader(const wchar_t* pszName, int bOwnFolder);
    ~DLL_Loader() { Unload(); }
    DLL_Loader(const DLL_Loader&) = delete;
    DLL_Loader& operator=(const DLL_Loader&) = delete;

    // With bOwnFolder the module is taken from the engine library's folder, else pszName as
    // given. A path that does not fit in 260 characters is refused
    // (ERROR_FILENAME_EXCED_RANGE), never cut. A module held before is released.
    int Load(const wchar_t* pszName, int bOwnFolder);
    FARPROC GetAPI(const char* pszProcName) const;
    void Unload();
    int IsReady() const { return hModule != nullptr; }
    operator HMODULE() const { return hModule; }

    // Folder of the engine library with a trailing separator; 0 when it does not fit.
    static int GetOwnFolder(wchar_t* pszBuf, int nBuf);
};
