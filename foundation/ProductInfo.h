// Current-application registration: which executable is running the engine, and the
// registry root key its settings live under.
#pragma once
#include <windows.h>

class AppInstance {
public:
    HINSTANCE hInstance = nullptr;
    const wchar_t* pszComponent = nullptr;

    AppInstance(HINSTANCE hInst, const wchar_t* pszComponentName) : hInstance(hInst), pszComponent(pszComponentName) {}
    ~AppInstance();
    AppInstance(const AppInstance&) = delete;
    AppInstance& operator=(const AppInstance&) = delete;

    // Replaces the root key with a fresh heap copy of pszKey (null clears it).
    void SetAppRootKey(const wchar_t* pszKey);
    const wchar_t* GetAppRootKey() const { return pszRootKey; }

private:
    wchar_t* pszRootKey = nullptr;
};

class ProductInfo {
public:
    // Makes pApp the current application until LeaveApp(pApp). Not owned.
    static void EnterApp(AppInstance* pApp);
    static void LeaveApp(AppInstance* pApp);
    static AppInstance* GetApp();
    // Root key of the current application, or null when none is registered.
    static const wchar_t* GetAppRootKey();
    // Module of the current application (the calling executable), or null.
    static HINSTANCE GetAppModule();
};

// Process-wide module handles: the engine library (set by DllMain; tests set it to their
// own module) and the executable that called the entry function.
struct KVModule {
    static HINSTANCE hEngine;
    static HINSTANCE hExe;
    // The engine module, or the process's own module when no engine library is loaded.
    static HINSTANCE Engine();
};
