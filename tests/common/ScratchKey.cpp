// Scratch registry keys for tests.
#include "tests/common/ScratchKey.h"

ScratchKey::ScratchKey(const wchar_t* pszName, bool bMachine)
    : hRoot(bMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER),
      strRel(std::wstring(L"Software\\KelvaneTest\\") + pszName),
      strPath(std::wstring(bMachine ? L"HKLM\\" : L"HKCU\\") + strRel)
{
    Remove();
}

ScratchKey::~ScratchKey()
{
    Remove();
}

void ScratchKey::Remove() const
{
    RegDeleteTreeW(hRoot, strRel.c_str());
    RegDeleteKeyW(hRoot, strRel.c_str());
}
