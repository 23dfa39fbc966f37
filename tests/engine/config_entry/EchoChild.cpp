// Test helper started through the shell: writes the command line its WinMain receives (what
// a launcher hands to its entry function) into the file named by KV_ECHO_OUT, exits with 7.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int)
{
    wchar_t szOut[MAX_PATH];
    if (!GetEnvironmentVariableW(L"KV_ECHO_OUT", szOut, MAX_PATH))
        return 1;
    HANDLE h = CreateFileW(szOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 1;
    DWORD cb = 0;
    WriteFile(h, lpCmdLine, static_cast<DWORD>(lstrlenW(lpCmdLine) * sizeof(wchar_t)), &cb, nullptr);
    CloseHandle(h);
    return 7;
}
