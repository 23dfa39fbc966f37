// Switching the settings dialog's target (see Targets.h).
#include "engine/config/Targets.h"
#include "foundation/SystemLibrary.h"
#include <objbase.h>
#include <gpedit.h>
#include <wchar.h>

namespace {

void LoadThisComputer(SettingsModel& m, TargetOps& ops)
{
    m.config.szGPOPath[0] = 0;
    m.opts.szGPOPath[0] = 0;
    ops.LoadOpts(m.opts);
}

void Finish(SettingsModel& m, TargetOps& ops)
{
    m.optsSaved.CopyGPOFrom(&m.opts);
    ops.UpdateControls();
    ops.RefreshStatus();
}

} // namespace

int SwitchToComputer(SettingsModel& m, TargetOps& ops)
{
    if (!m.config.IsGPO())
        return 0;
    ops.UpdateData();
    if (!ops.AskApplyChanges())
        return 0;
    LoadThisComputer(m, ops);
    m.optsSaved.CopyFrom(&m.opts);
    Finish(m, ops);
    return 1;
}

int SwitchToGPO(SettingsModel& m, TargetOps& ops, HRESULT hrBrowse, const wchar_t* pszPath)
{
    if (FAILED(hrBrowse) || !pszPath || !pszPath[0] || _wcsicmp(pszPath, m.config.szGPOPath) == 0)
        return 0;
    if (wcslen(pszPath) >= static_cast<size_t>(MyConfig::nPathChars))
        return 0;
    ops.UpdateData();
    if (!ops.AskApplyChanges())
        return 0;
    wcscpy(m.config.szGPOPath, pszPath);
    wcscpy(m.opts.szGPOPath, pszPath);
    ops.LoadOpts(m.opts);
    if (!m.opts.szGPOName[0]) {
        ops.ShowGPOLoadFailed(m.opts.hrGPO);
        // The values on screen belong to the target in the label: this computer's.
        LoadThisComputer(m, ops);
    }
    m.optsSaved.CopyFrom(&m.opts);
    Finish(m, ops);
    return 1;
}

HRESULT BrowseForGPOPath(HWND hOwner, wchar_t* pszPath, wchar_t* pszName, int nChars)
{
    typedef HRESULT(WINAPI * PFN_BROWSE)(LPGPOBROWSEINFO);
    static HMODULE hGpedit = nullptr;
    pszPath[0] = 0;
    pszName[0] = 0;
    if (!hGpedit)
        hGpedit = LoadSystemLibrary(L"gpedit.dll");
    if (!hGpedit)
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_MOD_NOT_FOUND);
    PFN_BROWSE pfn = reinterpret_cast<PFN_BROWSE>(reinterpret_cast<void*>(GetProcAddress(hGpedit, "BrowseForGPO")));
    if (!pfn)
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    GPOBROWSEINFO info = {};
    info.dwSize = sizeof(info);
    info.dwFlags = GPO_BROWSE_NOCOMPUTERS | GPO_BROWSE_OPENBUTTON | GPO_BROWSE_INITTOALL;
    info.hwndOwner = hOwner;
    info.lpDSPath = pszPath;
    info.dwDSPathSize = static_cast<DWORD>(nChars);
    info.lpName = pszName;
    info.dwNameSize = static_cast<DWORD>(nChars);
    info.gpoType = GPOTypeDS;
    info.gpoHint = GPHintUnknown;
    const HRESULT hr = pfn(&info);
    pszPath[nChars - 1] = 0;
    pszName[nChars - 1] = 0;
    return hr;
}
