// Tests of CSThread and CSThreadEx: auto-delete, destruction, waits, restarts.
#include "foundation/Thread.h"
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>

namespace {

// Test threads live in pages of their own that are released on delete, so any touch of a
// deleted object (including a second delete) faults at once and fails the run.
struct PageAllocated {
    static void* operator new(size_t cb)
    {
        void* p = VirtualAlloc(nullptr, cb, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p) { VirtualFree(p, 0, MEM_RELEASE); }
};

std::atomic<int> nDeleted{0};
std::atomic<DWORD> dwBodyThread{0};
std::atomic<DWORD> dwDeletingThread{0};
std::atomic<int> bDoneSetAtDelete{0};

class QuickThread : public CSThreadEx, public PageAllocated {
public:
    QuickThread() : CSThreadEx(1) {}
    ~QuickThread() override
    {
        dwDeletingThread = GetCurrentThreadId();
        bDoneSetAtDelete = WaitForSingleObject(hDone, 0) == WAIT_OBJECT_0;
        ++nDeleted;
    }
    DWORD DoThreadEx() override
    {
        dwBodyThread = GetCurrentThreadId();
        return 7;
    }
};

int WaitForCount(std::atomic<int>& n, int nWanted, DWORD dwTimeout)
{
    DWORD dwStart = GetTickCount();
    while (n.load() < nWanted && GetTickCount() - dwStart < dwTimeout)
        Sleep(1);
    return n.load() >= nWanted;
}

TEST(AutoDeleteThread, ShortBodyIsDeletedOnceByItsOwnThreadAfterDone)
{
    // A body that returns at once lets the thread delete the object while Create is still
    // running; repeated, the creator would fault if it touched the object afterwards.
    for (int i = 0; i < 200; ++i) {
        nDeleted = 0;
        dwBodyThread = 0;
        dwDeletingThread = 0;
        bDoneSetAtDelete = 0;
        QuickThread* p = new QuickThread;
        ASSERT_NE(0, p->Start(0));
        ASSERT_TRUE(WaitForCount(nDeleted, 1, 5000)) << "iteration " << i;
        Sleep(i % 10 == 0 ? 20 : 0);
        EXPECT_EQ(1, nDeleted.load());
        EXPECT_EQ(dwBodyThread.load(), dwDeletingThread.load());
        EXPECT_NE(0, bDoneSetAtDelete.load());
    }
}

std::atomic<int> bInBody{0};

class CancelAwareThread : public CSThreadEx, public PageAllocated {
public:
    explicit CancelAwareThread(int bAutoDel) : CSThreadEx(bAutoDel) {}
    ~CancelAwareThread() override { ++nDeleted; }
    // Uses only base members: it may still run while the derived part is destroyed.
    DWORD DoThreadEx() override
    {
        bInBody = 1;
        WaitForSingleObject(hCancel, INFINITE);
        return 0;
    }
};

// The owner deletes the object only once its body runs: before that the thread would
// call the body of a half-destroyed object.
void StartAndWaitForBody(CSThreadEx* p)
{
    bInBody = 0;
    ASSERT_NE(0, p->Start(0));
    DWORD dwStart = GetTickCount();
    while (!bInBody.load() && GetTickCount() - dwStart < 5000)
        Sleep(1);
    ASSERT_EQ(1, bInBody.load());
}

TEST(AutoDeleteThread, OwnerDeletingARunningThreadIsNotDeletedAgainByTheThread)
{
    nDeleted = 0;
    CancelAwareThread* p = new CancelAwareThread(1);
    StartAndWaitForBody(p);
    delete p;  // sets cancel; the finishing thread must see the object is already going
    Sleep(100);
    EXPECT_EQ(1, nDeleted.load());
}

std::atomic<int> bBodyFinished{0};

class StubbornThread : public CSThreadEx {
public:
    explicit StubbornThread(DWORD dwRun) : dwRunFor(dwRun) {}
    DWORD dwRunFor;
    // Ignores hCancel; touches its object when it finishes.
    DWORD DoThreadEx() override
    {
        bInBody = 1;
        Sleep(dwRunFor);
        bBodyFinished = 1;
        return dwRunFor;
    }
};

TEST(ThreadDestructor, WaitsForTheBodyEvenBeyondItsTimeout)
{
    struct Case { DWORD dwRun; };
    for (Case c : { Case{200}, Case{6800} }) {
        bBodyFinished = 0;
        StubbornThread* p = new StubbornThread(c.dwRun);
        StartAndWaitForBody(p);
        delete p;
        EXPECT_EQ(1, bBodyFinished.load()) << "body of " << c.dwRun << " ms outlived its object";
    }
}

TEST(ThreadDestructor, SetsCancelAndTheBodyEnds)
{
    nDeleted = 0;
    DWORD dwStart = GetTickCount();
    {
        CancelAwareThread* p = new CancelAwareThread(0);
        StartAndWaitForBody(p);
        EXPECT_EQ(0, p->IsCanceled());
        EXPECT_NE(0, p->IsRunning());
        delete p;
    }
    EXPECT_EQ(1, nDeleted.load());
    EXPECT_LT(GetTickCount() - dwStart, 5000u);
}

class IdleObject : public CSThreadEx {
public:
    DWORD DoThreadEx() override { return 0; }
};

TEST(ThreadWaits, WithoutAThreadEveryWaitAndTestSucceedsAtOnce)
{
    IdleObject t;
    DWORD dwStart = GetTickCount();
    EXPECT_NE(0, t.WaitForDone(INFINITE));
    EXPECT_NE(0, t.WaitForReady(INFINITE));
    EXPECT_NE(0, t.WaitForCancel(10000));
    EXPECT_NE(0, t.WaitForThread(INFINITE));
    EXPECT_NE(0, t.IsDone());
    EXPECT_NE(0, t.IsReady());
    EXPECT_NE(0, t.IsCanceled());
    EXPECT_EQ(0, t.IsRunning());
    EXPECT_EQ(nullptr, static_cast<HANDLE>(t));
    EXPECT_LT(GetTickCount() - dwStart, 1000u);
    t.Stop(1000);
}

class CancelableThread : public CSThreadEx {
public:
    std::atomic<int> nRuns{0};
    std::atomic<int> nPriority{THREAD_PRIORITY_ERROR_RETURN};
    DWORD DoThreadEx() override
    {
        nPriority = GetThreadPriority(GetCurrentThread());
        ++nRuns;
        while (!IsCanceled())
            Sleep(5);
        return 3;
    }
};

TEST(ThreadWaits, StopEndsTheThreadAndStartRunsItAgainWithFreshEvents)
{
    CancelableThread t;
    ASSERT_NE(0, t.Start(THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_NE(0, t.IsReady());
    ASSERT_TRUE(WaitForCount(t.nRuns, 1, 5000));
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, t.nPriority.load());
    EXPECT_EQ(0, t.WaitForDone(50));
    EXPECT_EQ(0, t.Start(0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BUSY), GetLastError());
    t.Stop(5000);
    EXPECT_EQ(0, t.IsRunning());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.hDone, 0));

    ASSERT_NE(0, t.Start(0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t.hCancel, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t.hDone, 0));
    ASSERT_TRUE(WaitForCount(t.nRuns, 2, 5000));
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, t.nPriority.load());
    t.Stop(5000);
    EXPECT_EQ(2, t.nRuns.load());
}

TEST(ThreadWaits, WaitForThreadSeesTheExitCodeOfTheBody)
{
    CancelableThread t;
    ASSERT_NE(0, t.Start(0));
    HANDLE hCopy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), static_cast<HANDLE>(t), GetCurrentProcess(), &hCopy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(0, t.WaitForThread(50));
    t.SetCancel();
    EXPECT_NE(0, t.WaitForDone(5000));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hCopy, 5000));
    DWORD dwCode = 0;
    GetExitCodeThread(hCopy, &dwCode);
    EXPECT_EQ(3u, dwCode);
    CloseHandle(hCopy);
}

// The worker sends a message to a window of the waiting thread and finishes only once it
// was handled: the wait must dispatch it, or it times out.
const UINT WM_PING = WM_APP + 1;
std::atomic<int> nPings{0};

LRESULT CALLBACK PingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PING) {
        ++nPings;
        return 42;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

class SendingThread : public CSThreadEx {
public:
    HWND hTarget = nullptr;
    std::atomic<LRESULT> lResult{0};
    DWORD DoThreadEx() override
    {
        lResult = SendMessageW(hTarget, WM_PING, 0, 0);
        return 0;
    }
};

TEST(ThreadWaits, WaitingDispatchesTheWaitingThreadsMessages)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvThreadTestPing";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hWnd);
    nPings = 0;
    SendingThread t;
    t.hTarget = hWnd;
    ASSERT_NE(0, t.Start(0));
    EXPECT_NE(0, t.WaitForDone(5000));
    EXPECT_EQ(1, nPings.load());
    EXPECT_EQ(42, t.lResult.load());

    PostMessageW(hWnd, WM_PING, 0, 0);
    PostQuitMessage(0);
    EXPECT_EQ(0, CSThread::ProcessAllMessages(nullptr));
    EXPECT_EQ(2, nPings.load());
    EXPECT_NE(0, CSThread::ProcessAllMessages(nullptr));
    DestroyWindow(hWnd);
}

class ThrowingThread : public CSThreadEx, public PageAllocated {
public:
    ThrowingThread() : CSThreadEx(1) {}
    ~ThrowingThread() override { ++nDeleted; }
    DWORD DoThreadEx() override { throw std::runtime_error("body failed"); }
};

TEST(AutoDeleteThread, BodyThatThrowsEndsItsThreadAndIsStillDeletedOnce)
{
    nDeleted = 0;
    ThrowingThread* p = new ThrowingThread;
    ASSERT_NE(0, p->Start(0));
    ASSERT_TRUE(WaitForCount(nDeleted, 1, 5000));
    Sleep(20);
    EXPECT_EQ(1, nDeleted.load());

    CSThread plain;
    EXPECT_EQ(0, plain.Create(nullptr, nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

unsigned __stdcall PlainRoutine(void* pParam)
{
    CSThread* p = static_cast<CSThread*>(pParam);
    p->SetReady();
    Sleep(50);
    p->SetDone();
    return 5;
}

TEST(ThreadWaits, PlainRoutineKeepsItsHandleUntilClosed)
{
    CSThread t;
    ASSERT_NE(0, t.Create(PlainRoutine, &t, 0));
    EXPECT_NE(0, t.IsReady());
    EXPECT_NE(0, t.WaitForThread(5000));
    EXPECT_NE(0, t.IsRunning());
    EXPECT_NE(0, t.IsDone());
    // An ended thread does not keep Create from running the object again.
    ASSERT_NE(0, t.Create(PlainRoutine, &t, 0));
    EXPECT_NE(0, t.WaitForThread(5000));
    t.CloseThreadHandle();
    EXPECT_EQ(0, t.IsRunning());
}

} // namespace
