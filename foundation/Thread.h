// CSThread and CSThreadEx: worker thread objects with ready, done and cancel events.
#pragma once
#include <windows.h>
#include "foundation/CritSec.h"

typedef unsigned (__stdcall* KVThreadRoutine)(void* pParam);

class CSThread {
public:
    static const DWORD dwLiveMagic = 0x4927FA34;

    // Null before Create and again once the thread ended or CloseThreadHandle ran;
    // read and written only under cs.
    HANDLE hThread = nullptr;
    DWORD dwThreadId = 0;
    HANDLE hReady = nullptr;   // manual reset; the thread sets it first thing
    HANDLE hDone = nullptr;    // manual reset; set after the body returned
    HANDLE hCancel = nullptr;  // manual reset; the owner sets it to ask the body to stop
    DWORD dwMagic = 0;
    // Bytes of address space reserved for the next thread's stack; 0: the program's default.
    unsigned uStackReserve = 0;
    CritSec cs;

    CSThread();
    // Sets hCancel and waits for hDone (6000 ms while dispatching messages, then without
    // limit: the body never outlives the object), then closes the events and the thread.
    virtual ~CSThread();
    CSThread(const CSThread&) = delete;
    CSThread& operator=(const CSThread&) = delete;

    // Ends the thread: sets hCancel, waits for hDone up to dwTimeout, closes the handle.
    virtual void Destroy(DWORD dwTimeout);

    // Starts pfn(pParam) at once (priority 0 keeps the default) and waits up to 5000 ms for
    // hReady. Nonzero when the thread was started. When pfn may delete this object,
    // Create touches the object only before the thread runs. Fails with ERROR_BUSY while
    // an earlier thread of this object is still running.
    int Create(KVThreadRoutine pfn, void* pParam, int nPriority);

    void SetReady() { SetEvent(hReady); }
    void SetDone() { SetEvent(hDone); }
    void SetCancel() { SetEvent(hCancel); }
    int WaitForReady(DWORD dwTimeout) { return WaitForEvent(hReady, dwTimeout); }
    int WaitForDone(DWORD dwTimeout) { return WaitForEvent(hDone, dwTimeout); }
    int WaitForCancel(DWORD dwTimeout) { return WaitForEvent(hCancel, dwTimeout); }
    // Nonzero when there is no thread or it ended within dwTimeout.
    int WaitForThread(DWORD dwTimeout);
    int IsReady() { return CheckEvent(hReady); }
    int IsDone() { return CheckEvent(hDone); }
    int IsCanceled() { return CheckEvent(hCancel); }
    // Nonzero when there is no thread or h is signalled right now.
    int CheckEvent(HANDLE h) { return WaitForEvent(h, 0); }
    int IsRunning();
    operator HANDLE();

    // Nonzero at once when there is no thread; otherwise as WaitHandle.
    int WaitForEvent(HANDLE hEvent, DWORD dwTimeout);
    // Waits for h while dispatching the calling thread's messages; each batch of messages
    // restarts the full timeout. 0 only on time-out; set, abandoned or failed: nonzero.
    static int WaitHandle(HANDLE h, DWORD dwTimeout);
    // Dispatches every waiting message of hWnd (all windows for null); 0 when WM_QUIT was
    // among them.
    static int ProcessAllMessages(HWND hWnd);
    void CloseThreadHandle();

private:
    static int CheckEventSet(HANDLE h);
};

class CSThreadEx : public CSThread {
public:
    // Nonzero: the object deletes itself when its thread ends; nobody may hold it after
    // Start then.
    int bAutoDelete;

    CSThreadEx() : bAutoDelete(0) {}
    explicit CSThreadEx(int bAutoDel) : bAutoDelete(bAutoDel) {}

    // The thread body; its result becomes the thread's exit code. Runs on the new thread; an
    // exception that leaves it ends the thread with ERROR_UNHANDLED_EXCEPTION (574).
    virtual DWORD DoThreadEx() = 0;

    int Start(int nPriority) { return Create(ThreadProcEx, this, nPriority); }
    void Stop(DWORD dwTimeout) { Destroy(dwTimeout); }
    // Thread routine for Create: pParam is the CSThreadEx.
    static unsigned __stdcall ThreadProcEx(void* pParam);
};
