// Finding the session monitor's window, and telling this product's monitors from windows that
// other programs made under the same class name.
#include "engine/monitor/MonitorWindows.h"
#include "engine/service/host/Install.h"
#include "engine/service/session/Signals.h"
#include "toolkit/CompanyMsg.h"
#include <wchar.h>

namespace {

typedef BOOL(WINAPI* PFNQueryFullProcessImageNameW)(HANDLE, DWORD, LPWSTR, PDWORD);

int IsMonitorClass(HWND hWnd)
{
    wchar_t szClass[64];
    return GetClassNameW(hWnd, szClass, 64) > 0 && wcscmp(szClass, kMonitorWndClass) == 0;
}

struct FindState {
    DWORD dwProcessId;
    HWND hFound;
};

BOOL CALLBACK FindOne(HWND hWnd, LPARAM lParam)
{
    FindState* pState = reinterpret_cast<FindState*>(lParam);
    if (!IsMonitorClass(hWnd))
        return TRUE;
    DWORD dwProcess = 0;
    GetWindowThreadProcessId(hWnd, &dwProcess);
    if (pState->dwProcessId ? dwProcess != pState->dwProcessId : !IsOwnProgramsWindow(hWnd))
        return TRUE;
    pState->hFound = hWnd;
    return FALSE;
}

struct SendState {
    WPARAM wCode;
    LPARAM lValue;
    int nAnswered;
};

BOOL CALLBACK SendOne(HWND hWnd, LPARAM lParam)
{
    SendState* pState = reinterpret_cast<SendState*>(lParam);
    if (IsMonitorClass(hWnd) && SendMyCompanyMsgBounded(hWnd, pState->wCode, pState->lValue))
        ++pState->nAnswered;
    return TRUE;
}

BOOL CALLBACK CountOne(HWND hWnd, LPARAM lParam)
{
    MonitorWindowCensus* pCensus = reinterpret_cast<MonitorWindowCensus*>(lParam);
    DWORD dwProcess = 0;
    if (!IsMonitorClass(hWnd) || !GetWindowThreadProcessId(hWnd, &dwProcess))
        return TRUE;
    if (IsOwnProgramsWindow(hWnd)) {
        ++pCensus->nOwn;
    } else {
        if (!pCensus->nForeign)
            pCensus->hForeign = hWnd;
        ++pCensus->nForeign;
    }
    return TRUE;
}

} // namespace

HWND FindMonitorWindow(DWORD dwProcessId)
{
    FindState state = {dwProcessId, nullptr};
    EnumWindows(FindOne, reinterpret_cast<LPARAM>(&state));
    return state.hFound;
}

MonitorWindowCensus CountMonitorWindows()
{
    MonitorWindowCensus census;
    EnumWindows(CountOne, reinterpret_cast<LPARAM>(&census));
    return census;
}

int GetWindowProgram(HWND hWnd, wchar_t* pszPath, DWORD nChars)
{
    if (!nChars)
        return 0;
    pszPath[0] = 0;
    static PFNQueryFullProcessImageNameW pfnQuery = reinterpret_cast<PFNQueryFullProcessImageNameW>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"KERNEL32.DLL"), "QueryFullProcessImageNameW")));
    DWORD dwProcess = 0;
    if (!pfnQuery || !GetWindowThreadProcessId(hWnd, &dwProcess))
        return 0;
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcess);
    if (!hProcess)
        return 0;
    DWORD n = nChars;
    const BOOL bOk = pfnQuery(hProcess, 0, pszPath, &n);
    CloseHandle(hProcess);
    if (!bOk)
        pszPath[0] = 0;
    return bOk ? 1 : 0;
}

int IsOwnProgramsWindow(HWND hWnd)
{
    wchar_t szTheirs[MAX_PATH * 2], szOurs[MAX_PATH * 2];
    if (!GetWindowProgram(hWnd, szTheirs, MAX_PATH * 2))
        return 1;
    if (!BuildServiceExePath(szOurs, MAX_PATH * 2))
        return 1;
    return _wcsicmp(szTheirs, szOurs) == 0;
}

int SendMyCompanyMsgBounded(HWND hWnd, WPARAM wCode, LPARAM lValue)
{
    if (!hWnd)
        return 0;
    DWORD_PTR dwResult = 0;
    return SendMessageTimeoutW(hWnd, GetMyCompanyMsg(), wCode, lValue, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               kCrossProcessSendMs, &dwResult) != 0;
}

int SendToMonitorWindows(WPARAM wCode, LPARAM lValue)
{
    SendState state = {wCode, lValue, 0};
    EnumWindows(SendOne, reinterpret_cast<LPARAM>(&state));
    return state.nAnswered;
}
