// Windows version tests: which system this is, for switching features on.
#include "foundation/WinVersion.h"

WinVersion GetWinVersion()
{
    WinVersion v;
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#ifdef _MSC_VER
#pragma warning(suppress : 4996)
#endif
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
        return v;
    v.bKnown = 1;
    v.dwPlatform = info.dwPlatformId;
    v.dwMajor = info.dwMajorVersion;
    v.dwMinor = info.dwMinorVersion;
    v.bProductType = info.wProductType;
    return v;
}

int IsWinNT(const WinVersion& v)
{
    return v.bKnown && v.dwPlatform == VER_PLATFORM_WIN32_NT;
}

int IsAtLeast(const WinVersion& v, DWORD dwMajor, DWORD dwMinor)
{
    if (!IsWinNT(v))
        return 0;
    return v.dwMajor > dwMajor || (v.dwMajor == dwMajor && v.dwMinor >= dwMinor);
}

int IsExactly(const WinVersion& v, DWORD dwMajor, DWORD dwMinor)
{
    return IsWinNT(v) && v.dwMajor == dwMajor && v.dwMinor == dwMinor;
}

int IsServer(const WinVersion& v)
{
    return IsWinNT(v) && v.bProductType != VER_NT_WORKSTATION;
}

int WinNT() { return IsWinNT(GetWinVersion()); }
int Win2K() { return IsAtLeast(GetWinVersion(), 5, 0); }
int Win2K_only() { return IsExactly(GetWinVersion(), 5, 0); }
int WinXP() { return IsAtLeast(GetWinVersion(), 5, 1); }
int WinXP_only() { return IsExactly(GetWinVersion(), 5, 1); }
int WinServer2003() { return IsAtLeast(GetWinVersion(), 5, 2); }
int WinServer() { return IsServer(GetWinVersion()); }
int WinVista() { return IsAtLeast(GetWinVersion(), 6, 0); }
int WinVista_only() { return IsExactly(GetWinVersion(), 6, 0); }
int Win7() { return IsAtLeast(GetWinVersion(), 6, 1); }
int Win7_only() { return IsExactly(GetWinVersion(), 6, 1); }
int Win8() { return IsAtLeast(GetWinVersion(), 6, 2); }
int Win81() { return IsAtLeast(GetWinVersion(), 6, 3); }
int Win10() { return IsAtLeast(GetWinVersion(), 10, 0); }

int GetWinLanguage(wchar_t* pszOut, int nOutChars)
{
    return GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, WinVista() ? LOCALE_SNAME : LOCALE_SENGLANGUAGE, pszOut, nOutChars);
}
