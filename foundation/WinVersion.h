// Windows version tests: which system this is, for switching features on.
#pragma once
#include <windows.h>

// What the tests look at; filled by GetWinVersion.
struct WinVersion {
    int bKnown = 0;        // 0 when GetVersionExW failed
    DWORD dwPlatform = 0;  // VER_PLATFORM_WIN32_NT on Windows NT
    DWORD dwMajor = 0;
    DWORD dwMinor = 0;
    BYTE bProductType = 0;  // VER_NT_WORKSTATION, VER_NT_SERVER, VER_NT_DOMAIN_CONTROLLER
};

// Reads the running system's version (GetVersionExW).
WinVersion GetWinVersion();

// Decisions on a given version: every test is 0 for an unknown version or a platform
// other than Windows NT. "At least" compares (major, minor) pairs.
int IsWinNT(const WinVersion& v);
int IsAtLeast(const WinVersion& v, DWORD dwMajor, DWORD dwMinor);
int IsExactly(const WinVersion& v, DWORD dwMajor, DWORD dwMinor);
int IsServer(const WinVersion& v);

// The same tests on the running system.
int WinNT();
int Win2K();
int Win2K_only();
int WinXP();
int WinXP_only();
int WinServer2003();
int WinServer();
int WinVista();
int WinVista_only();
int Win7();
int Win7_only();
int Win8();
int Win81();
int Win10();

// Writes the system default locale's name ("en-US") from Windows Vista on, the English
// name of its language ("English") before; returns what GetLocaleInfoW returns.
int GetWinLanguage(wchar_t* pszOut, int nOutChars);
