// Test helper, a second process that loads the engine library: "/read" exits with the value
// of the shared main-window handle as this process sees it, "/write:<hex>" sets it first.
#include <windows.h>
#include <string.h>
#include <wchar.h>

int wmain()
{
    HMODULE hEngine = LoadLibraryW(sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll");
    if (!hEngine)
        return -1;
    const BYTE* pBase = reinterpret_cast<const BYTE*>(hEngine);
    const IMAGE_NT_HEADERS* pNt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase)->e_lfanew);
    const IMAGE_SECTION_HEADER* pSec = IMAGE_FIRST_SECTION(pNt);
    HWND* phShared = nullptr;
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections && !phShared; ++i) {
        if (strncmp(reinterpret_cast<const char*>(pSec[i].Name), ".SDATA", IMAGE_SIZEOF_SHORT_NAME) == 0)
            phShared = reinterpret_cast<HWND*>(const_cast<BYTE*>(pBase) + pSec[i].VirtualAddress);
    }
    if (!phShared)
        return -2;
    const wchar_t* pszWrite = wcsstr(GetCommandLineW(), L"/write:");
    if (pszWrite)
        *phShared = reinterpret_cast<HWND>(static_cast<INT_PTR>(wcstoul(pszWrite + 7, nullptr, 16)));
    return static_cast<int>(reinterpret_cast<INT_PTR>(*phShared));
}
