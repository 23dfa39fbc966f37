// Current-application registration and the process-wide module handles.
#include "foundation/ProductInfo.h"
#include <wchar.h>

HINSTANCE KVModule::hEngine = nullptr;
HINSTANCE KVModule::hExe = nullptr;

HINSTANCE KVModule::Engine()
{
    return hEngine ? hEngine : GetModuleHandleW(nullptr);
}

namespace {
AppInstance* pCurrentApp = nullptr;
}

AppInstance::~AppInstance()
{
    delete[] pszRootKey;
}

void AppInstance::SetAppRootKey(const wchar_t* pszKey)
{
    wchar_t* pszCopy = nullptr;
    if (pszKey) {
        size_t n = wcslen(pszKey);
        pszCopy = new wchar_t[n + 1];
        wmemcpy(pszCopy, pszKey, n + 1);
    }
    delete[] pszRootKey;
    pszRootKey = pszCopy;
}

void ProductInfo::EnterApp(AppInstance* pApp)
{
    pCurrentApp = pApp;
}

void ProductInfo::LeaveApp(AppInstance* pApp)
{
    if (pCurrentApp == pApp)
        pCurrentApp = nullptr;
}

AppInstance* ProductInfo::GetApp()
{
    return pCurrentApp;
}

const wchar_t* ProductInfo::GetAppRootKey()
{
    return pCurrentApp ? pCurrentApp->GetAppRootKey() : nullptr;
}

HINSTANCE ProductInfo::GetAppModule()
{
    return pCurrentApp ? pCurrentApp->hInstance : nullptr;
}
