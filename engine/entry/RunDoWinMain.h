// Body of DoWinMain, linked into the engine library and into the tests.
#pragma once
#include <windows.h>

int RunDoWinMain(HINSTANCE hExe, const wchar_t* pszCmdLine);

// Root key of the engine's settings, registered as the current application's root key.
extern const wchar_t kProductRootKey[];  // "HKLM\SOFTWARE\Tessaro\Kelvane"
