#include "tests/common/ChildProcess.h"
#include <gtest/gtest.h>

ChildProcess::ChildProcess(const std::wstring& strCmdLine, const std::wstring& strFolder, BOOL bInheritHandles)
{
    std::wstring strCmd = strCmdLine;
    STARTUPINFOW si = {sizeof(si)};
    bStarted = CreateProcessW(nullptr, &strCmd[0], nullptr, nullptr, bInheritHandles, 0, nullptr,
                              strFolder.c_str(), &si, &pi);
    EXPECT_TRUE(bStarted) << GetLastError();
}

ChildProcess::~ChildProcess()
{
    if (!bStarted)
        return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

DWORD ChildProcess::WaitForExit(DWORD dwMs)
{
    if (!bStarted)
        return STILL_ACTIVE;
    WaitForSingleObject(pi.hProcess, dwMs);
    DWORD dwCode = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    return dwCode;
}

HWND ChildProcess::WaitForWindow(const wchar_t* pszClass, DWORD dwMs)
{
    if (!bStarted)
        return nullptr;
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < dwMs; Sleep(50)) {
        HWND hWnd = FindWindowW(pszClass, nullptr);
        DWORD dwPid = 0;
        if (hWnd && GetWindowThreadProcessId(hWnd, &dwPid) && dwPid == pi.dwProcessId)
            return hWnd;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}
