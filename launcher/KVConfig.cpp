// Settings utility launcher: hands its command line to the engine library's DoWinMainCFG.
#include <windows.h>
#include "engine/entry/EngineEntry.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd)
{
    return DoWinMainCFG(hInstance, lpCmdLine, nShowCmd);
}
