// A library in the place of the activity hook library that lacks its entry point.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI NotTheHookEntry()
{
    return 0;
}
