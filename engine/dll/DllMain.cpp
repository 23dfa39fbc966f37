// Entry points of the engine library: DllMain, DoWinMain (and DoWinMainCFG in builds with the
// settings utility) and the load-time Unicode check.
#include "engine/entry/EngineEntry.h"
#include "engine/entry/RunDoWinMain.h"
#ifdef KV_CONFIG_UTILITY
#include "engine/config/ConfigMain.h"
#include "engine/config/DlgMain.h"
#endif
#include "foundation/ProductInfo.h"
#include "toolkit/ShellSubclass.h"

namespace {

// Runs among the static initialisations, before DllMain: without the wide-character
// interface nothing of this library can work.
struct UnicodeCheck {
    UnicodeCheck()
    {
        if (GetWindowsDirectoryW(nullptr, 0) != 0)
            return;
        char szCaption[256] = "";
        GetModuleFileNameA(nullptr, szCaption, sizeof(szCaption));
        szCaption[sizeof(szCaption) - 1] = 0;
        HWND hOwner = GetActiveWindow();
        MessageBoxA(hOwner, "This application requires an OS that supports Unicode.", szCaption,
                    hOwner ? MB_OK : MB_OK | MB_SERVICE_NOTIFICATION);
        ExitProcess(0);
    }
};
UnicodeCheck unicodeCheck;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        KVModule::hEngine = hInstance;
        DisableThreadLibraryCalls(hInstance);
        ShellSubclass::Initialize(14, L"KV");
    }
    return TRUE;
}

extern "C" KV_ENGINE_API int __cdecl DoWinMain(HINSTANCE hExe, LPWSTR pszCmdLine, int)
{
    return RunDoWinMain(hExe, pszCmdLine);
}

#ifdef KV_CONFIG_UTILITY
extern "C" KV_ENGINE_API int __cdecl DoWinMainCFG(HINSTANCE hExe, LPWSTR pszCmdLine, int)
{
    return RunDoWinMainCFG(hExe, pszCmdLine, RunDlgMain);
}
#endif
