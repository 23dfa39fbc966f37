// Runs the service host as a child process; a watcher answers its message boxes.
#include "HostProcess.h"

namespace {

struct Watch {
    DWORD dwProcessId;
    BoxAnswer answer;
    std::vector<std::wstring>* pTexts;
    HWND hLastBox;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    Watch* pWatch = reinterpret_cast<Watch*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[64] = L"", szTitle[64] = L"";
    GetClassNameW(hWnd, szClass, 64);
    GetWindowTextW(hWnd, szTitle, 64);
    if (dwPid != pWatch->dwProcessId || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd) ||
        hWnd == pWatch->hLastBox)
        return TRUE;
    wchar_t szText[1024] = L"";
    GetDlgItemTextW(hWnd, 0xFFFF, szText, 1024);
    std::wstring text = std::wstring(szTitle) + L"|" + szText;
    int nAnswer = pWatch->answer ? pWatch->answer(pWatch->pTexts->size(), text) : IDOK;
    pWatch->pTexts->push_back(text);
    pWatch->hLastBox = hWnd;
    PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(nAnswer, BN_CLICKED), 0);
    return FALSE;
}

} // namespace

std::wstring TestFolder()
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    *wcsrchr(sz, L'\\') = 0;
    return sz;
}

std::wstring HostExeInFolder(const std::wstring& folder)
{
    return folder + (sizeof(void*) == 8 ? L"\\KV64.EXE" : L"\\KV32.EXE");
}

HostRun RunHost(const std::wstring& exe, const wchar_t* pszArgs, BoxAnswer answer)
{
    HostRun run;
    std::wstring cmd = L"\"" + exe + L"\" " + pszArgs;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return run;
    Watch watch = {pi.dwProcessId, answer, &run.boxTexts, nullptr};
    for (int i = 0; i < 1200 && WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT; ++i)
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&watch));
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(pi.hProcess, 0xDEAD);
    GetExitCodeProcess(pi.hProcess, &run.dwExitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return run;
}
