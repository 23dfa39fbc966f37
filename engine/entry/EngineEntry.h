// Exported entry functions of the engine library.
#pragma once
#include <windows.h>

#ifdef KV_BUILDING_ENGINE
#define KV_ENGINE_API __declspec(dllexport)
#else
#define KV_ENGINE_API __declspec(dllimport)
#endif

extern "C" {
// Entry of the service host executable: the command line chooses the process's role.
KV_ENGINE_API int __cdecl DoWinMain(HINSTANCE hExe, LPWSTR pszCmdLine, int nShowCmd);
// Entry of the settings utility's executable: rights check, then the settings dialog.
KV_ENGINE_API int __cdecl DoWinMainCFG(HINSTANCE hExe, LPWSTR pszCmdLine, int nShowCmd);
}
