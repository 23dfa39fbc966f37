// Starting a role's process in a user's session with the user's environment and signals.
#include "engine/service/session/SessionProcess.h"
#include "foundation/CritSec.h"
#include "foundation/SystemLibrary.h"
#include <wchar.h>

const wchar_t kSessionDesktop[] = L"winsta0\\default";

SessionProcessCalls sessionProcessCalls = {CreateProcessAsUserW, nullptr, nullptr};

namespace {

// One start at a time: the inheritable duplicates exist only inside it.
CritSec csStart;

typedef BOOL(WINAPI* PfnInitializeAttributes)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, PSIZE_T);
typedef BOOL(WINAPI* PfnUpdateAttribute)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, PVOID, SIZE_T, PVOID,
                                         PSIZE_T);
typedef VOID(WINAPI* PfnDeleteAttributes)(LPPROC_THREAD_ATTRIBUTE_LIST);

int LoadEnvironmentCalls()
{
    CritSecLock lock(csStart);
    if (sessionProcessCalls.pfnCreateEnvironmentBlock && sessionProcessCalls.pfnDestroyEnvironmentBlock)
        return 1;
    HMODULE hUserEnv = LoadSystemLibrary(L"userenv.dll");
    if (!hUserEnv)
        return 0;
    auto pfnCreate = reinterpret_cast<BOOL(WINAPI*)(LPVOID*, HANDLE, BOOL)>(
        reinterpret_cast<void*>(GetProcAddress(hUserEnv, "CreateEnvironmentBlock")));
    auto pfnDestroy = reinterpret_cast<BOOL(WINAPI*)(LPVOID)>(
        reinterpret_cast<void*>(GetProcAddress(hUserEnv, "DestroyEnvironmentBlock")));
    if (!pfnCreate || !pfnDestroy) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return 0;
    }
    sessionProcessCalls.pfnCreateEnvironmentBlock = pfnCreate;
    sessionProcessCalls.pfnDestroyEnvironmentBlock = pfnDestroy;
    return 1;
}

// A handle list for the start: inheritance limited to the given handles. Empty where the
// system has no attribute lists (before Windows Vista).
class InheritList {
public:
    InheritList(HANDLE* phHandles, int nHandles)
    {
        HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
        auto pfnInit = reinterpret_cast<PfnInitializeAttributes>(
            reinterpret_cast<void*>(GetProcAddress(hKernel, "InitializeProcThreadAttributeList")));
        auto pfnUpdate = reinterpret_cast<PfnUpdateAttribute>(
            reinterpret_cast<void*>(GetProcAddress(hKernel, "UpdateProcThreadAttribute")));
        pfnDelete = reinterpret_cast<PfnDeleteAttributes>(
            reinterpret_cast<void*>(GetProcAddress(hKernel, "DeleteProcThreadAttributeList")));
        if (!pfnInit || !pfnUpdate || !pfnDelete)
            return;
        SIZE_T cb = 0;
        pfnInit(nullptr, 1, 0, &cb);
        pBuffer = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, cb));
        if (!pBuffer)
            return;
        LPPROC_THREAD_ATTRIBUTE_LIST pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(pBuffer);
        if (!pfnInit(pList, 1, 0, &cb))
            return;
        bInitialised = 1;
        if (pfnUpdate(pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, phHandles,
                      sizeof(HANDLE) * static_cast<SIZE_T>(nHandles), nullptr, nullptr))
            pReady = pList;
    }
    ~InheritList()
    {
        if (bInitialised)
            pfnDelete(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(pBuffer));
        if (pBuffer)
            HeapFree(GetProcessHeap(), 0, pBuffer);
    }
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST pReady = nullptr;

private:
    PfnDeleteAttributes pfnDelete = nullptr;
    BYTE* pBuffer = nullptr;
    int bInitialised = 0;
};

// The inheritable duplicates of one start; closed when it is over.
struct PassedSignals {
    KVMonitorSignals signals;
    ~PassedSignals()
    {
        DWORD dwError = GetLastError();
        for (HANDLE h : signals.ah) {
            if (h)
                CloseHandle(h);
        }
        SetLastError(dwError);
    }
};

}  // namespace

int StartProcessAsUser(HANDLE hToken, const wchar_t* pszCmdLine, const KVMonitorSignals* pSignals,
                       DWORD* pdwProcessId, HANDLE* phProcess)
{
    if (!LoadEnvironmentCalls())
        return 0;
    void* pEnvironment = nullptr;
    if (!sessionProcessCalls.pfnCreateEnvironmentBlock(&pEnvironment, hToken, FALSE))
        return 0;

    BOOL bStarted = FALSE;
    DWORD dwError = 0;
    PROCESS_INFORMATION pi = {};
    {
        CritSecLock lock(csStart);
        wchar_t szCmdLine[kRoleCmdLineChars + 64];
        size_t nBase = wcslen(pszCmdLine);
        if (nBase >= kRoleCmdLineChars) {
            sessionProcessCalls.pfnDestroyEnvironmentBlock(pEnvironment);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        wmemcpy(szCmdLine, pszCmdLine, nBase + 1);

        PassedSignals passed;
        int bReady = 1;
        if (pSignals) {
            for (int i = 0; i < KV_SIGNAL_COUNT && bReady; ++i) {
                bReady = DuplicateHandle(GetCurrentProcess(), pSignals->ah[i], GetCurrentProcess(),
                                         &passed.signals.ah[i], MonitorSignalAccess(i), TRUE, 0);
                if (!bReady)
                    passed.signals.ah[i] = nullptr;
            }
            bReady = bReady && FormatMonitorSignals(szCmdLine + nBase, static_cast<int>(64), passed.signals);
        }
        if (bReady) {
            STARTUPINFOEXW si = {};
            si.StartupInfo.cb = sizeof(STARTUPINFOW);
            wchar_t szDesktop[32];
            wcscpy(szDesktop, kSessionDesktop);
            si.StartupInfo.lpDesktop = szDesktop;
            DWORD dwFlags = NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT;
            InheritList inherit(passed.signals.ah, KV_SIGNAL_COUNT);
            if (pSignals && inherit.pReady) {
                si.StartupInfo.cb = sizeof(si);
                si.lpAttributeList = inherit.pReady;
                dwFlags |= EXTENDED_STARTUPINFO_PRESENT;
            }
            bStarted = sessionProcessCalls.pfnCreateProcessAsUser(hToken, nullptr, szCmdLine, nullptr, nullptr,
                                                                  pSignals ? TRUE : FALSE, dwFlags, pEnvironment,
                                                                  nullptr, &si.StartupInfo, &pi);
        }
        dwError = GetLastError();
    }
    sessionProcessCalls.pfnDestroyEnvironmentBlock(pEnvironment);
    if (bStarted) {
        CloseHandle(pi.hThread);
        if (phProcess)
            *phProcess = pi.hProcess;
        else
            CloseHandle(pi.hProcess);
        if (pdwProcessId)
            *pdwProcessId = pi.dwProcessId;
    }
    SetLastError(dwError);
    return bStarted ? 1 : 0;
}
