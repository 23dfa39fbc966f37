// Helpers for the tests of the real service in the test prefix.
#include "RealServiceRig.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include <stdio.h>

namespace {

// Runs f with the service opened with dwAccess; false when it cannot be opened.
template <class F>
bool WithService(DWORD dwAccess, F f)
{
    SC_HANDLE hManager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE hService = hManager ? OpenServiceW(hManager, L"Kelvane", dwAccess) : nullptr;
    bool bOk = hService && f(hService);
    if (hService)
        CloseServiceHandle(hService);
    if (hManager)
        CloseServiceHandle(hManager);
    return bOk;
}

}  // namespace

bool WaitForRunning(bool bRunning)
{
    for (int i = 0; i < 100; ++i) {
        const bool bIsRunning = WithService(SERVICE_QUERY_STATUS, [](SC_HANDLE h) {
            SERVICE_STATUS status = {};
            return QueryServiceStatus(h, &status) && status.dwCurrentState == SERVICE_RUNNING;
        });
        if (bIsRunning == bRunning)
            return true;
        Sleep(100);
    }
    return false;
}

DWORD ServicePid()
{
    DWORD dwPid = 0;
    WithService(SERVICE_QUERY_STATUS, [&dwPid](SC_HANDLE h) {
        SERVICE_STATUS_PROCESS status = {};
        DWORD cb = 0;
        if (!QueryServiceStatusEx(h, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status), &cb))
            return false;
        dwPid = status.dwCurrentState == SERVICE_RUNNING ? status.dwProcessId : 0;
        return true;
    });
    return dwPid;
}

bool StartServiceAgain()
{
    return WithService(SERVICE_START, [](SC_HANDLE h) { return StartServiceW(h, 0, nullptr) != FALSE; });
}

bool SendControl(DWORD dwControl)
{
    return WithService(SERVICE_USER_DEFINED_CONTROL, [dwControl](SC_HANDLE h) {
        SERVICE_STATUS status = {};
        return ControlService(h, dwControl, &status) != FALSE;
    });
}

std::string TraceSince(long long nMark)
{
    char szUnix[1024];
    DWORD n = GetEnvironmentVariableA("KV_SERVICES_LOG", szUnix, sizeof(szUnix));
    if (n == 0 || n >= sizeof(szUnix))
        return std::string();
    std::wstring path = L"Z:";
    for (const char* p = szUnix; *p; ++p)
        path += *p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return text;
    _fseeki64(f, nMark, SEEK_SET);
    char buf[65536];
    size_t nRead;
    while ((nRead = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, nRead);
    fclose(f);
    return text;
}

bool WaitForTrace(long long nMark, const std::string& needle, DWORD dwMs)
{
    const DWORD dwStart = GetTickCount();
    while (TraceSince(nMark).find(needle) == std::string::npos) {
        if (GetTickCount() - dwStart > dwMs)
            return false;
        Sleep(200);
    }
    return true;
}

int CountProcessStarts(long long nMark, const std::string& needle)
{
    const std::string text = TraceSince(nMark);
    int n = 0;
    for (size_t nLine = 0; nLine < text.size();) {
        size_t nEnd = text.find('\n', nLine);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        const std::string line = text.substr(nLine, nEnd - nLine);
        if (line.find(":CreateProcessInternalW ") != std::string::npos && line.find(needle) != std::string::npos)
            ++n;
        nLine = nEnd + 1;
    }
    return n;
}

namespace {

bool WritePolicySettings(const std::vector<std::wstring>& users, const std::vector<std::wstring>& excluded,
                         long nTimeout, long nMessageTimeout, const std::function<void(MyOpts&)>& adjust = nullptr);

}  // namespace

bool WriteOneMinuteSettings(const std::vector<std::wstring>& users, const std::vector<std::wstring>& excluded,
                            const std::function<void(MyOpts&)>& adjust)
{
    return WritePolicySettings(users, excluded, 1, 1, adjust);
}

bool WriteSettings(const std::vector<std::wstring>& users, long nTimeout, long nMessageTimeout)
{
    return WritePolicySettings(users, {}, nTimeout, nMessageTimeout);
}

namespace {

bool WritePolicySettings(const std::vector<std::wstring>& users, const std::vector<std::wstring>& excluded,
                         long nTimeout, long nMessageTimeout, const std::function<void(MyOpts&)>& adjust)
{
    AppInstance app(GetModuleHandleW(nullptr), nullptr);
    app.SetAppRootKey(kProductRootKey);
    ProductInfo::EnterApp(&app);
    MyOpts opts;
    opts.Reset();
    opts.bEnable = 1;
    opts.nIdleTimeout = nTimeout;
    opts.nMsgTimeout = nMessageTimeout;
    opts.bFullScreen = 0;
    opts.bMonitorCPU = 0;
    opts.bShutdown = 0;
    opts.listInclude.RemoveAll();
    for (const std::wstring& user : users)
        opts.listInclude.Add(user.c_str());
    opts.listExclude.RemoveAll();  // none by default: Wine puts every account in Administrators
    for (const std::wstring& name : excluded)
        opts.listExclude.Add(name.c_str());
    if (adjust)
        adjust(opts);
    const int bWritten = opts.WritePolicy();
    ProductInfo::LeaveApp(&app);
    return bWritten != 0;
}

}  // namespace

void RemoveSettings()
{
    RegKey product;
    if (product.Open(kProductRootKey, nullptr, 1))
        product.DelAll();
}

HWND WaitForMonitorWindow(DWORD dwMs)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        HWND hWnd = FindWindowW(kMonitorWndClass, nullptr);
        if (hWnd || GetTickCount() - dwStart > dwMs)
            return hWnd;
        Sleep(100);
    }
}

bool WaitForNoMonitorWindow(DWORD dwMs)
{
    const DWORD dwStart = GetTickCount();
    while (FindWindowW(kMonitorWndClass, nullptr)) {
        if (GetTickCount() - dwStart > dwMs)
            return false;
        Sleep(100);
    }
    return true;
}

void ParkPointer()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

void MoveMouse()
{
    for (int nStep : {-3, 3}) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = nStep;
        in.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &in, sizeof(INPUT));
        Sleep(50);
    }
}

void PressKey()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_SHIFT;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}
