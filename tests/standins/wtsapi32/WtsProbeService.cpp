// A service for the stand-in's own test: started by the service manager, it calls the
// terminal-services functions both ways the product does (loaded by full path, and linked)
// and stops. Argument: the name it was installed under.
#include "foundation/WtsApi32.h"
#include <windows.h>
#include <wtsapi32.h>

namespace {

SERVICE_STATUS_HANDLE hStatus = nullptr;
SERVICE_STATUS status = {};

void Report(DWORD dwState)
{
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = dwState;
    status.dwControlsAccepted = 0;
    SetServiceStatus(hStatus, &status);
}

DWORD WINAPI Handler(DWORD, DWORD, LPVOID, LPVOID)
{
    return NO_ERROR;
}

void WINAPI ProbeMain(DWORD dwArgc, LPWSTR* ppszArgv)
{
    hStatus = RegisterServiceCtrlHandlerExW(dwArgc ? ppszArgv[0] : L"", Handler, nullptr);
    if (!hStatus)
        return;
    Report(SERVICE_RUNNING);
    // Through the run-time table (the system directory's library).
    WtsApi32::WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, 4001, FALSE);
    // Through the import of this program.
    wchar_t szTitle[] = L"probe";
    wchar_t szText[] = L"from a service";
    DWORD dwResponse = 0;
    ::WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, 4001, szTitle, sizeof(szTitle) - sizeof(wchar_t), szText,
                      sizeof(szText) - sizeof(wchar_t), MB_OK, 5, &dwResponse, FALSE);
    Report(SERVICE_STOPPED);
}

} // namespace

int main()
{
    SERVICE_TABLE_ENTRYW table[] = { { const_cast<LPWSTR>(L""), ProbeMain }, { nullptr, nullptr } };
    return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
