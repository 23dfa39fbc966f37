// The installer's custom actions in the engine library: the check of the settings given as
// public properties (before anything is installed) and their writing (deferred). The
// installer's library is loaded when an action runs, so that no other process loads it.
#include "engine/service/host/InstallSettings.h"
#include <msiquery.h>
#include <wchar.h>

namespace {

typedef UINT(WINAPI* PFN_MSI_GET_PROPERTY)(MSIHANDLE, LPCWSTR, LPWSTR, LPDWORD);
typedef UINT(WINAPI* PFN_MSI_SET_PROPERTY)(MSIHANDLE, LPCWSTR, LPCWSTR);
typedef MSIHANDLE(WINAPI* PFN_MSI_CREATE_RECORD)(UINT);
typedef UINT(WINAPI* PFN_MSI_RECORD_SET_STRING)(MSIHANDLE, UINT, LPCWSTR);
typedef int(WINAPI* PFN_MSI_PROCESS_MESSAGE)(MSIHANDLE, INSTALLMESSAGE, MSIHANDLE);
typedef UINT(WINAPI* PFN_MSI_CLOSE_HANDLE)(MSIHANDLE);

// The installer's calls this action needs; all null when the library is missing.
struct Msi {
    HMODULE hLib = LoadLibraryW(L"msi.dll");
    PFN_MSI_GET_PROPERTY pfnGetProperty = reinterpret_cast<PFN_MSI_GET_PROPERTY>(Proc("MsiGetPropertyW"));
    PFN_MSI_SET_PROPERTY pfnSetProperty = reinterpret_cast<PFN_MSI_SET_PROPERTY>(Proc("MsiSetPropertyW"));
    PFN_MSI_CREATE_RECORD pfnCreateRecord = reinterpret_cast<PFN_MSI_CREATE_RECORD>(Proc("MsiCreateRecord"));
    PFN_MSI_RECORD_SET_STRING pfnRecordSetString =
        reinterpret_cast<PFN_MSI_RECORD_SET_STRING>(Proc("MsiRecordSetStringW"));
    PFN_MSI_PROCESS_MESSAGE pfnProcessMessage = reinterpret_cast<PFN_MSI_PROCESS_MESSAGE>(Proc("MsiProcessMessage"));
    PFN_MSI_CLOSE_HANDLE pfnCloseHandle = reinterpret_cast<PFN_MSI_CLOSE_HANDLE>(Proc("MsiCloseHandle"));

    ~Msi()
    {
        if (hLib)
            FreeLibrary(hLib);
    }
    bool IsComplete() const
    {
        return pfnGetProperty && pfnSetProperty && pfnCreateRecord && pfnRecordSetString && pfnProcessMessage &&
               pfnCloseHandle;
    }
    // Writes one line to the installer's log.
    void Log(MSIHANDLE hInstall, const wchar_t* pszText) const
    {
        MSIHANDLE hRecord = pfnCreateRecord(0);
        if (!hRecord)
            return;
        pfnRecordSetString(hRecord, 0, pszText);
        pfnProcessMessage(hInstall, INSTALLMESSAGE_INFO, hRecord);
        pfnCloseHandle(hRecord);
    }

private:
    FARPROC Proc(const char* pszName) const { return hLib ? GetProcAddress(hLib, pszName) : nullptr; }
};

struct PropertyContext {
    const Msi* pMsi;
    MSIHANDLE hInstall;
};

int GetProperty(void* pContext, const wchar_t* pszProperty, wchar_t* pszValue, int nValue)
{
    PropertyContext* p = static_cast<PropertyContext*>(pContext);
    DWORD n = static_cast<DWORD>(nValue);
    pszValue[0] = 0;
    return p->pMsi->pfnGetProperty(p->hInstall, pszProperty, pszValue, &n) == ERROR_SUCCESS;
}

const int kDataChars = 16 * 1024;
const int kWhyChars = 512;
// The deferred action that writes; its data is the property of its name.
const wchar_t kWriteAction[] = L"WriteInstallSettings";

} // namespace

// The installer finds its actions by their plain names; MinGW links with --kill-at, and a
// 32-bit MSVC build names them here.
#if defined(_MSC_VER) && defined(_M_IX86)
#pragma comment(linker, "/EXPORT:KvCheckInstallSettings=_KvCheckInstallSettings@4")
#pragma comment(linker, "/EXPORT:KvWriteInstallSettings=_KvWriteInstallSettings@4")
#endif

extern "C" {

// Immediate: fails the installation, with the reason in its log, when a given property is
// out of its range; else hands the given settings to the writing action.
__declspec(dllexport) UINT __stdcall KvCheckInstallSettings(MSIHANDLE hInstall)
{
    Msi msi;
    if (!msi.IsComplete())
        return ERROR_INSTALL_FAILURE;
    static wchar_t szData[kDataChars];
    wchar_t szWhy[kWhyChars], szLine[kWhyChars + 64];
    PropertyContext context = {&msi, hInstall};
    if (!CollectInstallSettings(GetProperty, &context, szData, kDataChars, szWhy, kWhyChars)) {
        _snwprintf(szLine, kWhyChars + 64, L"Kelvane: %s Nothing was installed.", szWhy);
        szLine[kWhyChars + 63] = 0;
        msi.Log(hInstall, szLine);
        return ERROR_INSTALL_FAILURE;
    }
    return msi.pfnSetProperty(hInstall, kWriteAction, szData) == ERROR_SUCCESS ? ERROR_SUCCESS
                                                                              : ERROR_INSTALL_FAILURE;
}

// Deferred: writes the settings handed over by the check into the product key.
__declspec(dllexport) UINT __stdcall KvWriteInstallSettings(MSIHANDLE hInstall)
{
    Msi msi;
    if (!msi.IsComplete())
        return ERROR_INSTALL_FAILURE;
    static wchar_t szData[kDataChars];
    DWORD n = kDataChars;
    if (msi.pfnGetProperty(hInstall, L"CustomActionData", szData, &n) != ERROR_SUCCESS)
        return ERROR_INSTALL_FAILURE;
    wchar_t szWhy[kWhyChars], szLine[kWhyChars + 64];
    if (!WriteInstallSettings(szData, szWhy, kWhyChars)) {
        _snwprintf(szLine, kWhyChars + 64, L"Kelvane: %s", szWhy);
        szLine[kWhyChars + 63] = 0;
        msi.Log(hInstall, szLine);
        return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}
}
