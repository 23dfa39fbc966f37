// The power calls of the running system: the shutdown privilege, suspend and shutdown.
#include "engine/service/power/BackgroundThread.h"
#include "foundation/SystemLibrary.h"

namespace {

typedef BOOLEAN (WINAPI* PFNSetSuspendState)(BOOLEAN bHibernate, BOOLEAN bForce, BOOLEAN bWakeupEventsDisabled);

class SystemPowerApi : public PowerApi {
public:
    int EnableShutdownPrivilege() override { return AdjustShutdownPrivilege(SE_PRIVILEGE_ENABLED); }
    void DisableShutdownPrivilege() override
    {
        const DWORD dwError = GetLastError();
        AdjustShutdownPrivilege(0);
        SetLastError(dwError);
    }
    int Suspend(int bHibernate) override
    {
        HMODULE hPowrProf = LoadSystemLibrary(L"powrprof.dll");
        if (!hPowrProf)
            return 0;
        PFNSetSuspendState pfn =
            reinterpret_cast<PFNSetSuspendState>(reinterpret_cast<void*>(GetProcAddress(hPowrProf, "SetSuspendState")));
        int bResult = 0;
        if (pfn)
            bResult = pfn(bHibernate ? TRUE : FALSE, FALSE, FALSE) != FALSE;
        const DWORD dwError = pfn ? GetLastError() : ERROR_PROC_NOT_FOUND;
        FreeLibrary(hPowrProf);
        SetLastError(dwError);
        return bResult;
    }
    int InitiateShutdown() override
    {
        return InitiateSystemShutdownExW(nullptr, nullptr, 1, FALSE, FALSE, SHTDN_REASON_FLAG_PLANNED);
    }
    int AbortShutdown() override { return AbortSystemShutdownW(nullptr); }

private:
    static int AdjustShutdownPrivilege(DWORD dwAttributes)
    {
        HANDLE hToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
            return 0;
        TOKEN_PRIVILEGES tp = {};
        tp.PrivilegeCount = 1;
        tp.Privileges[0].Attributes = dwAttributes;
        int bResult = LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid) &&
                      AdjustTokenPrivileges(hToken, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
        const DWORD dwError = GetLastError();
        CloseHandle(hToken);
        SetLastError(dwError);
        return bResult;
    }
};

}  // namespace

PowerApi& GetSystemPowerApi()
{
    static SystemPowerApi api;
    return api;
}
