// CSThread and CSThreadEx: worker thread objects with ready, done and cancel events.
#include "foundation/Thread.h"
#include <process.h>

namespace {

const DWORD dwBodyThrew = 574;  // ERROR_UNHANDLED_EXCEPTION

} // namespace

CSThread::CSThread()
{
    hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hCancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    dwMagic = dwLiveMagic;
}

CSThread::~CSThread()
{
    // Clearing the marker first keeps a finishing auto-delete thread from deleting the
    // object a second time while this destructor runs.
    cs.Enter();
    dwMagic = 0;
    HANDLE hOwnThread = nullptr;
    if (hThread && dwThreadId != GetCurrentThreadId())
        DuplicateHandle(GetCurrentProcess(), hThread, GetCurrentProcess(), &hOwnThread, SYNCHRONIZE, FALSE, 0);
    cs.Leave();
    if (hOwnThread) {
        if (!CheckEventSet(hCancel))
            SetEvent(hCancel);
        // The events stay open until the body can no longer use them.
        if (!WaitHandle(hDone, 6000)) {
            HANDLE ah[2] = { hDone, hOwnThread };
            WaitForMultipleObjects(2, ah, FALSE, INFINITE);
        }
        CloseHandle(hOwnThread);
    }
    CloseHandle(hReady);
    CloseHandle(hDone);
    CloseHandle(hCancel);
    hReady = hDone = hCancel = nullptr;
    CloseThreadHandle();
}

int CSThread::CheckEventSet(HANDLE h)
{
    return WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
}

void CSThread::Destroy(DWORD dwTimeout)
{
    if (!IsRunning())
        return;
    if (!CheckEventSet(hCancel))
        SetEvent(hCancel);
    WaitForEvent(hDone, dwTimeout);
    CloseThreadHandle();
}

int CSThread::Create(KVThreadRoutine pfn, void* pParam, int nPriority)
{
    if (!pfn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!hReady || !hDone || !hCancel) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    cs.Enter();
    if (hThread) {
        if (WaitForSingleObject(hThread, 0) != WAIT_OBJECT_0) {
            cs.Leave();
            SetLastError(ERROR_BUSY);
            return 0;
        }
        CloseHandle(hThread);
        hThread = nullptr;
    }
    cs.Leave();
    ResetEvent(hReady);
    ResetEvent(hDone);
    ResetEvent(hCancel);

    // The thread may delete this object as soon as it runs: Create keeps its own handle
    // of hReady and starts the thread suspended, so everything it stores in the object is
    // stored before the thread can run.
    HANDLE hReadyOwn = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), hReady, GetCurrentProcess(), &hReadyOwn,
                         SYNCHRONIZE, FALSE, 0))
        return 0;
    unsigned uThreadId = 0;
    const unsigned uFlags = CREATE_SUSPENDED | (uStackReserve ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0);
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, uStackReserve, pfn, pParam, uFlags, &uThreadId));
    if (!h) {
        DWORD dwError = GetLastError();
        CloseHandle(hReadyOwn);
        SetLastError(dwError ? dwError : ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    cs.Enter();
    hThread = h;
    dwThreadId = uThreadId;
    cs.Leave();
    if (nPriority)
        SetThreadPriority(h, nPriority);
    ResumeThread(h);
    // From here on this object may be gone.
    WaitHandle(hReadyOwn, 5000);
    CloseHandle(hReadyOwn);
    return 1;
}

int CSThread::WaitForThread(DWORD dwTimeout)
{
    cs.Enter();
    HANDLE h = nullptr;
    if (hThread)
        DuplicateHandle(GetCurrentProcess(), hThread, GetCurrentProcess(), &h, SYNCHRONIZE, FALSE, 0);
    int bThread = hThread != nullptr;
    cs.Leave();
    if (!bThread)
        return 1;
    if (!h)
        return 0;
    int bEnded = WaitForSingleObject(h, dwTimeout) == WAIT_OBJECT_0;
    CloseHandle(h);
    return bEnded;
}

int CSThread::IsRunning()
{
    CritSecLock lock(cs);
    return hThread != nullptr;
}

CSThread::operator HANDLE()
{
    CritSecLock lock(cs);
    return hThread;
}

int CSThread::WaitForEvent(HANDLE hEvent, DWORD dwTimeout)
{
    if (!IsRunning())
        return 1;
    if (dwTimeout == 0)
        return CheckEventSet(hEvent);
    return WaitHandle(hEvent, dwTimeout);
}

int CSThread::WaitHandle(HANDLE h, DWORD dwTimeout)
{
    for (;;) {
        DWORD dwResult = MsgWaitForMultipleObjects(1, &h, FALSE, dwTimeout, QS_ALLINPUT);
        if (dwResult == WAIT_TIMEOUT)
            return 0;
        if (dwResult != WAIT_OBJECT_0 + 1)
            return 1;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

int CSThread::ProcessAllMessages(HWND hWnd)
{
    int bNoQuit = 1;
    MSG msg;
    while (PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            bNoQuit = 0;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return bNoQuit;
}

void CSThread::CloseThreadHandle()
{
    CritSecLock lock(cs);
    if (hThread) {
        DWORD dwError = GetLastError();
        CloseHandle(hThread);
        hThread = nullptr;
        SetLastError(dwError);
    }
}

unsigned __stdcall CSThreadEx::ThreadProcEx(void* pParam)
{
    CSThreadEx* pThis = static_cast<CSThreadEx*>(pParam);
    pThis->SetReady();
    DWORD dwResult;
    try {
        dwResult = pThis->DoThreadEx();
    } catch (...) {
        // No exception leaves the thread: it ends as if its body had failed.
        dwResult = dwBodyThrew;
    }
    pThis->cs.Enter();
    if (pThis->hThread) {
        CloseHandle(pThis->hThread);
        pThis->hThread = nullptr;
    }
    int bDelete = pThis->dwMagic == dwLiveMagic && pThis->bAutoDelete;
    HANDLE hDoneEvent = pThis->hDone;
    pThis->cs.Leave();
    // Once hDone is set the owner may destroy the object: only the auto-delete path
    // touches it afterwards.
    SetEvent(hDoneEvent);
    if (bDelete)
        delete pThis;
    return dwResult;
}
