// The demo's hand on the scripted sessions of the terminal-services stand-in:
//   kvdemo_sessions script USER[:ID] ...   plays one active local session per user
//   kvdemo_sessions add USER:ID            adds one active local session
//   kvdemo_sessions activity               presses Shift on this desktop (SendInput): the
//                                          monitor that holds the desktop reports it
//   kvdemo_sessions reload                 sends the service "Kelvane" control 128, as the
//                                          settings utility does (Wine's sc.exe has no
//                                          "control" command)
//   kvdemo_sessions records                prints the calls the stand-in recorded, one a line
// Exit code 0 on success.
#include <windows.h>
#include <wtsapi32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "tests/standins/wtsapi32/WtsScript.h"

namespace {

int Script(int argc, wchar_t** argv)
{
    WtsScript::Reset();
    std::vector<WtsSession> sessions;
    DWORD dwNextId = 2;
    for (int i = 2; i < argc; i++) {
        std::wstring arg = argv[i];
        size_t nColon = arg.find(L':');
        DWORD dwId = nColon == std::wstring::npos ? dwNextId : wcstoul(arg.c_str() + nColon + 1, nullptr, 10);
        dwNextId = dwId + 1;
        sessions.push_back({dwId, WTSActive, arg.substr(0, nColon), L"", L""});
    }
    return WtsScript::SetSessions(sessions) ? 0 : 1;
}

int Add(const wchar_t* pszArg)
{
    std::wstring arg = pszArg;
    size_t nColon = arg.find(L':');
    if (nColon == std::wstring::npos)
        return 1;
    return WtsScript::AddSession({wcstoul(arg.c_str() + nColon + 1, nullptr, 10), WTSActive, arg.substr(0, nColon),
                                  L"", L""})
               ? 0
               : 1;
}

int Reload()
{
    SC_HANDLE hScm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!hScm)
        return 1;
    SC_HANDLE hService = OpenServiceW(hScm, L"Kelvane", SERVICE_USER_DEFINED_CONTROL);
    SERVICE_STATUS status = {};
    const int bSent = hService && ControlService(hService, 128, &status);
    if (hService)
        CloseServiceHandle(hService);
    CloseServiceHandle(hScm);
    return bSent ? 0 : 1;
}

// A press and release of Shift: keyboard input that changes nothing on the desktop (the
// demo leaves the mouse unmonitored).
int Activity()
{
    static const DWORD adwFlags[2] = {0, KEYEVENTF_KEYUP};
    for (DWORD dwFlags : adwFlags) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = VK_SHIFT;
        in.ki.dwFlags = dwFlags;
        if (SendInput(1, &in, sizeof(INPUT)) != 1)
            return 1;
        Sleep(50);
    }
    return 0;
}

int Records()
{
    for (const WtsRecord& r : WtsScript::GetRecords(nullptr)) {
        std::wstring line = r.Kind() + L" session " + r.Get(L"session");
        if (r.Kind() == L"message") {
            std::wstring text;
            for (wchar_t c : r.Get(L"text")) {
                if (c == L'\n')
                    text += L"\\n";
                else if (c != L'\r')
                    text += c;
            }
            line += L": \"" + r.Get(L"title") + L"\" \"" + text + L"\" style " + r.Get(L"style") + L", timeout " +
                    r.Get(L"timeout") + L" s";
        }
        printf("%u %ls\n", static_cast<unsigned>(r.dwSeq), line.c_str());
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 2 && !wcscmp(argv[1], L"script"))
        return Script(argc, argv);
    if (argc == 3 && !wcscmp(argv[1], L"add"))
        return Add(argv[2]);
    if (argc == 2 && !wcscmp(argv[1], L"activity"))
        return Activity();
    if (argc == 2 && !wcscmp(argv[1], L"reload"))
        return Reload();
    if (argc == 2 && !wcscmp(argv[1], L"records"))
        return Records();
    fprintf(stderr, "usage: kvdemo_sessions script USER[:ID]... | add USER:ID | activity | reload | records\n");
    return 2;
}
