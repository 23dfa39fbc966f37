// The activity hook library: input reaches the callback on the thread that installed the
// hook, with the right kind and the context unchanged, and stops after the removal call.
// Its loader: the engine library's folder, paths that do not fit.
#include "engine/hook/ActivityHook.h"
#include "engine/monitor/DLL_Loader.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Call {
    int nKind;
    DWORD dwThread;
    void* pContext;
};

std::vector<Call> calls;

void CALLBACK Record(int nKind, void* pContext)
{
    calls.push_back({nKind, GetCurrentThreadId(), pContext});
}

void PumpFor(DWORD dwMs)
{
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < dwMs;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

TEST(HookLibrary, InputReachesTheInstallingThreadUntilRemoved)
{
    DLL_Loader library;
    ASSERT_TRUE(library.Load(KV_HOOK_LIBRARY, 1)) << GetLastError();
    PfnDoDllHook pfnDoDllHook =
        reinterpret_cast<PfnDoDllHook>(reinterpret_cast<void*>(library.GetAPI("DoDllHook")));
    ASSERT_TRUE(pfnDoDllHook);

    int nContext = 0;
    DWORD dwHookThread = 0;
    HANDLE hInstalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hSent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hRemoved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hSentAfter = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    size_t nCallsBeforeRemoval = 0;
    std::thread hookThread([&] {
        dwHookThread = GetCurrentThreadId();
        EXPECT_TRUE(pfnDoDllHook(Record, &nContext));
        SetEvent(hInstalled);
        while (WaitForSingleObject(hSent, 0) == WAIT_TIMEOUT)
            PumpFor(50);
        PumpFor(500);
        nCallsBeforeRemoval = calls.size();
        EXPECT_TRUE(pfnDoDllHook(nullptr, nullptr));
        SetEvent(hRemoved);
        while (WaitForSingleObject(hSentAfter, 0) == WAIT_TIMEOUT)
            PumpFor(50);
        PumpFor(500);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hInstalled, 5000));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = VK_SHIFT;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    INPUT mouse = {};
    mouse.type = INPUT_MOUSE;
    mouse.mi.dx = -2;
    mouse.mi.dwFlags = MOUSEEVENTF_MOVE;
    Sleep(200);
    calls.clear();
    SendInput(2, key, sizeof(INPUT));
    SendInput(1, &mouse, sizeof(INPUT));
    SetEvent(hSent);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hRemoved, 10000));
    SendInput(2, key, sizeof(INPUT));
    mouse.mi.dx = 2;
    SendInput(1, &mouse, sizeof(INPUT));
    SetEvent(hSentAfter);
    hookThread.join();

    int nKeys = 0, nMice = 0;
    for (size_t i = 0; i < nCallsBeforeRemoval; ++i) {
        EXPECT_EQ(dwHookThread, calls[i].dwThread);
        EXPECT_EQ(&nContext, calls[i].pContext);
        nKeys += calls[i].nKind == ACTIVITY_KEYBOARD;
        nMice += calls[i].nKind == ACTIVITY_MOUSE;
    }
    EXPECT_EQ(2, nKeys);
    EXPECT_GE(nMice, 1);
    EXPECT_EQ(nCallsBeforeRemoval, calls.size());
    for (HANDLE h : {hInstalled, hSent, hRemoved, hSentAfter})
        CloseHandle(h);
}

TEST(DllLoader, OwnFolderAndPathsThatDoNotFit)
{
    wchar_t szFolder[MAX_PATH];
    ASSERT_TRUE(DLL_Loader::GetOwnFolder(szFolder, MAX_PATH));
    wchar_t szExe[MAX_PATH];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    EXPECT_EQ(0, _wcsnicmp(szFolder, szExe, wcslen(szFolder)));
    EXPECT_EQ(L'\\', szFolder[wcslen(szFolder) - 1]);

    DLL_Loader loader(KV_HOOK_LIBRARY, 1);
    EXPECT_TRUE(loader.IsReady());
    EXPECT_TRUE(loader.GetAPI("DoDllHook"));
    EXPECT_EQ(nullptr, loader.GetAPI("NoSuchEntry"));

    // Too long for 260 characters: refused, never cut down to another file's name.
    std::wstring strLong(MAX_PATH, L'x');
    strLong += L".dll";
    DLL_Loader longName;
    SetLastError(0);
    EXPECT_FALSE(longName.Load(strLong.c_str(), 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), GetLastError());
    EXPECT_FALSE(longName.IsReady());

    DLL_Loader missing;
    EXPECT_FALSE(missing.Load(L"kv-no-such-library.dll", 1));
    EXPECT_FALSE(missing.IsReady());
    loader.Unload();
    EXPECT_FALSE(loader.IsReady());
    EXPECT_EQ(nullptr, loader.GetAPI("DoDllHook"));
}

} // namespace
