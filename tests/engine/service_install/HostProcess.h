// Runs the service host with a command line and closes the message boxes it shows.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

struct HostRun {
    DWORD dwExitCode = 0xFFFFFFFF;
    std::vector<std::wstring> boxTexts;  // text of every message box, in order
};

// The service host executable of this build beside the test program.
std::wstring HostExeInFolder(const std::wstring& folder);
std::wstring TestFolder();

// Picks the button (IDOK, IDRETRY, IDCANCEL...) for the n-th box (from 0) with this text.
typedef std::function<int(size_t nBox, const std::wstring& text)> BoxAnswer;

// Runs "<exe> <args>", answering each of its message boxes with OK or as answer says.
HostRun RunHost(const std::wstring& exe, const wchar_t* pszArgs, BoxAnswer answer = nullptr);
