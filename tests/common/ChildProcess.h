// A program started by a test: ended on destruction if it still runs.
#pragma once
#include <windows.h>
#include <string>

class ChildProcess {
public:
    // strCmdLine is passed to CreateProcessW as it is; strFolder is the working folder.
    ChildProcess(const std::wstring& strCmdLine, const std::wstring& strFolder, BOOL bInheritHandles = FALSE);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit(DWORD dwMs);
    // The first top-level window of this process with the class, waited for; null when
    // none came in time or the process ended first.
    HWND WaitForWindow(const wchar_t* pszClass, DWORD dwMs = 15000);

    PROCESS_INFORMATION pi = {};
    BOOL bStarted = FALSE;
};
