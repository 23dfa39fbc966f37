// Message-box watcher for tests.
#include "tests/common/BoxWatcher.h"

namespace {

struct FindCtx {
    DWORD dwProcessId;
    HWND hFound;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"";
    GetClassNameW(hWnd, szClass, 32);
    if (dwPid == pCtx->dwProcessId && wcscmp(szClass, L"#32770") == 0 && IsWindowVisible(hWnd)) {
        pCtx->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectText(HWND hChild, LPARAM lParam)
{
    wchar_t szClass[32] = L"";
    GetClassNameW(hChild, szClass, 32);
    if (_wcsicmp(szClass, L"Static") == 0) {
        wchar_t szText[2048] = L"";
        GetWindowTextW(hChild, szText, 2048);
        std::wstring* pText = reinterpret_cast<std::wstring*>(lParam);
        if (szText[0]) {
            if (!pText->empty())
                *pText += L"\n";
            *pText += szText;
        }
    }
    return TRUE;
}

} // namespace

BoxWatcher::BoxWatcher(int nButtonId) : nButton(nButtonId), dwProcessId(GetCurrentProcessId())
{
    InitializeCriticalSection(&cs);
    hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
}

BoxWatcher::~BoxWatcher()
{
    SetEvent(hStop);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    CloseHandle(hStop);
    DeleteCriticalSection(&cs);
}

std::vector<SeenBox> BoxWatcher::Boxes()
{
    EnterCriticalSection(&cs);
    std::vector<SeenBox> copy = seen;
    LeaveCriticalSection(&cs);
    return copy;
}

void BoxWatcher::SetButton(int nButtonId)
{
    EnterCriticalSection(&cs);
    nButton = nButtonId;
    LeaveCriticalSection(&cs);
}

SeenBox BoxWatcher::Read(HWND hBox)
{
    SeenBox box;
    wchar_t szCaption[512] = L"";
    GetWindowTextW(hBox, szCaption, 512);
    box.strCaption = szCaption;
    EnumChildWindows(hBox, CollectText, reinterpret_cast<LPARAM>(&box.strText));
    box.hOwner = GetWindow(hBox, GW_OWNER);
    return box;
}

DWORD WINAPI BoxWatcher::ThreadProc(void* pParam)
{
    static_cast<BoxWatcher*>(pParam)->Run();
    return 0;
}

void BoxWatcher::Run()
{
    while (WaitForSingleObject(hStop, 50) == WAIT_TIMEOUT) {
        FindCtx ctx = {dwProcessId, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&ctx));
        if (!ctx.hFound)
            continue;
        SeenBox box = Read(ctx.hFound);
        EnterCriticalSection(&cs);
        seen.push_back(box);
        int nId = nButton;
        LeaveCriticalSection(&cs);
        PostMessageW(ctx.hFound, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
        // One record per box: wait until this one has gone.
        for (int i = 0; i < 200 && IsWindow(ctx.hFound); ++i)
            Sleep(25);
    }
}
