// Rights check of the configuration utility: the decision, the relaunch line and the few
// token and shell calls it reads.
#include "engine/config/Elevation.h"
#include "foundation/SystemApi.h"
#include "foundation/WinVersion.h"
#include <wchar.h>

const wchar_t kRelaunchMarker[] = L"/kv-relaunched";

ElevationPlan DecideElevation(const ElevationFacts& facts)
{
    ElevationPlan plan;
    if (facts.bCanWriteSettings)
        return plan;
    if (facts.bRelaunched) {
        // This copy is the restart: starting another one would go on for ever.
        plan.step = ElevationStep::ReportNoRights;
        return plan;
    }
    const bool bDefault = facts.nElevationType == TokenElevationTypeDefault;
    plan.pszVerb = (bDefault || !facts.bElevated) ? L"runas" : nullptr;
    plan.step = (bDefault && !facts.bUserIsAdmin) ? ElevationStep::AskThenRelaunch : ElevationStep::Relaunch;
    return plan;
}

int BuildRelaunchParams(const wchar_t* pszCmdLine, wchar_t* pszBuf, size_t nBuf)
{
    if (!pszCmdLine)
        pszCmdLine = L"";
    const size_t nMarker = wcslen(kRelaunchMarker);
    const size_t nLine = wcslen(pszCmdLine);
    const size_t nNeed = nMarker + (nLine ? 1 + nLine : 0) + 1;
    if (!pszBuf || nBuf < nNeed)
        return 0;
    wmemcpy(pszBuf, kRelaunchMarker, nMarker);
    size_t n = nMarker;
    if (nLine) {
        pszBuf[n++] = L' ';
        wmemcpy(pszBuf + n, pszCmdLine, nLine);
        n += nLine;
    }
    pszBuf[n] = 0;
    return 1;
}

const wchar_t* StripRelaunchMarker(const wchar_t* pszCmdLine, int* pbMarked)
{
    if (pbMarked)
        *pbMarked = 0;
    if (!pszCmdLine)
        return L"";
    const size_t nMarker = wcslen(kRelaunchMarker);
    if (wcsncmp(pszCmdLine, kRelaunchMarker, nMarker) != 0)
        return pszCmdLine;
    const wchar_t c = pszCmdLine[nMarker];
    if (c != 0 && c != L' ')
        return pszCmdLine;
    if (pbMarked)
        *pbMarked = 1;
    return pszCmdLine + nMarker + (c ? 1 : 0);
}

int GetElevationType()
{
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return TokenElevationTypeDefault;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD cb = 0;
    if (!GetTokenInformation(hToken, TokenElevationType, &type, sizeof(type), &cb))
        type = TokenElevationTypeDefault;
    CloseHandle(hToken);
    return type;
}

int IsUserAdmin()
{
    return SystemApi::IsUserAnAdmin() ? 1 : 0;
}

int IsElevated()
{
    if (!WinVista())
        return IsUserAdmin();
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return 0;
    TOKEN_ELEVATION elevation = {};
    DWORD cb = 0;
    const BOOL bRead = GetTokenInformation(hToken, TokenElevation, &elevation, sizeof(elevation), &cb);
    CloseHandle(hToken);
    return bRead && elevation.TokenIsElevated ? 1 : 0;
}

int MyShellExec(HWND hOwner, const wchar_t* pszVerb, const wchar_t* pszFile, const wchar_t* pszParams,
                const wchar_t* pszFolder, HANDLE* phProcess, DWORD* pdwError)
{
    if (phProcess)
        *phProcess = nullptr;
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | (phProcess ? SEE_MASK_NOCLOSEPROCESS : 0);
    sei.hwnd = hOwner;
    sei.lpVerb = pszVerb;
    sei.lpFile = pszFile;
    sei.lpParameters = pszParams;
    sei.lpDirectory = pszFolder;
    sei.nShow = SW_SHOWNORMAL;
    SetLastError(ERROR_SUCCESS);
    const BOOL bStarted = SystemApi::ShellExecuteExW(&sei);
    DWORD dwError = bStarted ? ERROR_SUCCESS : GetLastError();
    if (!bStarted && dwError == ERROR_SUCCESS)
        dwError = ERROR_GEN_FAILURE;
    if (pdwError)
        *pdwError = dwError;
    if (!bStarted) {
        SetLastError(dwError);
        return 0;
    }
    if (phProcess)
        *phProcess = sei.hProcess;
    return 1;
}
