// Entry of the configuration utility: rights check, relaunch, hand-over and dialog.
#include "engine/config/ConfigEntry.h"
#include "engine/config/ActivatePrev.h"
#include "engine/config/Elevation.h"
#include "engine/res/ConfigRes.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "foundation/SystemApi.h"
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"
#include <commctrl.h>
#include <wchar.h>

const wchar_t kConfigAppUserModelId[] = L"Tessaro.Kelvane";

namespace {

// Parameters of the relaunch: the marker, a blank and the command line, at most this long
// (the system's limit of a command line).
const size_t kMaxParams = 32768;

} // namespace

const wchar_t* ConfigUtilityFileName()
{
    return sizeof(void*) == 8 ? L"Kelvane64.EXE" : L"Kelvane32.EXE";
}

int RunConfigEntry(const wchar_t* pszCmdLine, ConfigEntryOps& ops)
{
    ElevationFacts facts;
    const wchar_t* pszLine = StripRelaunchMarker(pszCmdLine, &facts.bRelaunched);
    facts.bCanWriteSettings = ops.CanWriteSettings();
    if (!facts.bCanWriteSettings) {
        facts.nElevationType = ops.GetElevationType();
        facts.bUserIsAdmin = ops.IsUserAnAdmin();
        facts.bElevated = ops.IsElevated();
    }
    const ElevationPlan plan = DecideElevation(facts);
    switch (plan.step) {
    case ElevationStep::RunHere:
        return ops.RunHere(pszLine);
    case ElevationStep::ReportNoRights:
        ops.ReportStillNoRights();
        return 2;
    case ElevationStep::AskThenRelaunch:
        if (ops.AskRestartAsAdmin() != IDYES)
            return 2;
        break;
    case ElevationStep::Relaunch:
        break;
    }
    wchar_t szPath[MAX_PATH];
    if (!ops.GetUtilityPath(szPath, MAX_PATH))
        return 2;
    wchar_t* pszParams = new wchar_t[kMaxParams];
    int nResult = 2;
    if (BuildRelaunchParams(pszLine, pszParams, kMaxParams) && ops.Relaunch(plan.pszVerb, szPath, pszParams))
        nResult = 0;
    delete[] pszParams;
    return nResult;
}

int SystemConfigEntryOps::CanWriteSettings()
{
    return ::IsPowerUser();
}

int SystemConfigEntryOps::GetElevationType()
{
    return ::GetElevationType();
}

int SystemConfigEntryOps::IsUserAnAdmin()
{
    return ::IsUserAdmin();
}

int SystemConfigEntryOps::IsElevated()
{
    return ::IsElevated();
}

int SystemConfigEntryOps::AskRestartAsAdmin()
{
    return Msg(reinterpret_cast<HWND>(1), MB_ICONINFORMATION | MB_YESNO, StringIdArg(-IDS_CFG_RESTART_AS_ADMIN));
}

void SystemConfigEntryOps::ReportStillNoRights()
{
    Msg(reinterpret_cast<HWND>(1), MB_ICONERROR | MB_OK, StringIdArg(-IDS_CFG_STILL_NO_RIGHTS));
}

int SystemConfigEntryOps::GetUtilityPath(wchar_t* pszPath, int nPathChars)
{
    const DWORD n = GetModuleFileNameW(KVModule::Engine(), pszPath, static_cast<DWORD>(nPathChars));
    if (n == 0 || n >= static_cast<DWORD>(nPathChars))
        return 0;
    wchar_t* pszSlash = wcsrchr(pszPath, L'\\');
    wchar_t* pszName = pszSlash ? pszSlash + 1 : pszPath;
    const wchar_t* pszFile = ConfigUtilityFileName();
    if (static_cast<size_t>(pszName - pszPath) + wcslen(pszFile) + 1 > static_cast<size_t>(nPathChars))
        return 0;
    wcscpy(pszName, pszFile);
    return 1;
}

int SystemConfigEntryOps::Relaunch(const wchar_t* pszVerb, const wchar_t* pszFile, const wchar_t* pszParams)
{
    DWORD dwError = 0;
    return MyShellExec(FindWindowW(L"Progman", nullptr), pszVerb, pszFile, pszParams, nullptr, nullptr, &dwError);
}

int SystemConfigEntryOps::RunHere(const wchar_t* pszCmdLine)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    SystemApi::InitCommonControlsEx(&icc);
    // Not checked: the dialog runs without COM as well.
    SystemApi::CoInitialize(nullptr);
    SystemApi::SetCurrentProcessExplicitAppUserModelID(kConfigAppUserModelId);
    int nResult = 0;
    if (!ActivatePrevDlg(nDlgInstance) && pfnRunDialog)
        nResult = pfnRunDialog(pszCmdLine);
    SystemApi::CoUninitialize();
    return nResult;
}
