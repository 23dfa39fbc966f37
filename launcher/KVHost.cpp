// Service host launcher: hands its command line to the engine library's DoWinMain.
#include <windows.h>
#include "engine/entry/EngineEntry.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd)
{
    return DoWinMain(hInstance, lpCmdLine, nShowCmd);
}
