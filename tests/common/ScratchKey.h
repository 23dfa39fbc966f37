// A scratch registry key for one test program: removed before and after use.
#pragma once
#include <windows.h>
#include <string>

class ScratchKey {
public:
    // pszName becomes HKCU\Software\KelvaneTest\<name> (or under HKLM when bMachine).
    explicit ScratchKey(const wchar_t* pszName, bool bMachine = false);
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    // Text path usable with RegKey, e.g. "HKCU\Software\KelvaneTest\Registry".
    const wchar_t* Path() const { return strPath.c_str(); }
    std::wstring Sub(const wchar_t* pszSub) const { return strPath + L"\\" + pszSub; }
    HKEY Root() const { return hRoot; }
    // Path below the root, e.g. "Software\KelvaneTest\Registry".
    const wchar_t* RelPath() const { return strRel.c_str(); }
    void Remove() const;

private:
    HKEY hRoot;
    std::wstring strRel;
    std::wstring strPath;
};
