// Loads this build's engine library for its resources and makes it the engine module.
#pragma once
#include <windows.h>

inline const wchar_t* EngineLibraryName()
{
    return sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll";
}

// Returns the module (loaded once per process), or null when it cannot be loaded.
HINSTANCE UseEngineLibrary();
