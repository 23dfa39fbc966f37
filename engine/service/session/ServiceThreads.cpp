// The handles of every thread the service has started, waited for at a stop.
#include "engine/service/session/ServiceThreads.h"
#include "foundation/CritSec.h"
#include <vector>

namespace {

struct ThreadRoll {
    CritSec critSec;
    std::vector<HANDLE> handles;
};

ThreadRoll& Roll()
{
    static ThreadRoll roll;
    return roll;
}

// Closes and drops every handle whose thread has ended; call under the roll's lock.
void DropEndedLocked()
{
    std::vector<HANDLE>& handles = Roll().handles;
    size_t nKept = 0;
    for (HANDLE h : handles) {
        if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0)
            CloseHandle(h);
        else
            handles[nKept++] = h;
    }
    handles.resize(nKept);
}

}  // namespace

int EnrolServiceThread()
{
    HANDLE h = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &h, SYNCHRONIZE, FALSE, 0))
        return 0;
    CritSecLock lock(Roll().critSec);
    try {
        DropEndedLocked();
        Roll().handles.push_back(h);
    } catch (...) {
        CloseHandle(h);
        return 0;
    }
    return 1;
}

int WaitForServiceThreads(DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        std::vector<HANDLE> batch;
        {
            CritSecLock lock(Roll().critSec);
            DropEndedLocked();
            if (Roll().handles.empty())
                return 1;
            const size_t n = Roll().handles.size() < MAXIMUM_WAIT_OBJECTS ? Roll().handles.size() : MAXIMUM_WAIT_OBJECTS;
            // Duplicates, so that an enrolment that drops a handle meanwhile cannot close one
            // that this wait is using.
            for (size_t i = 0; i < n; ++i) {
                HANDLE h = nullptr;
                if (DuplicateHandle(GetCurrentProcess(), Roll().handles[i], GetCurrentProcess(), &h, SYNCHRONIZE,
                                    FALSE, 0))
                    batch.push_back(h);
            }
        }
        const DWORD dwElapsed = GetTickCount() - dwStart;
        const DWORD dwLeft = dwElapsed < dwTimeoutMs ? dwTimeoutMs - dwElapsed : 0;
        const DWORD dwWait = batch.empty() ? WAIT_FAILED
                                           : WaitForMultipleObjects(static_cast<DWORD>(batch.size()), batch.data(),
                                                                    TRUE, dwLeft);
        for (HANDLE h : batch)
            CloseHandle(h);
        if (dwWait == WAIT_TIMEOUT || dwWait == WAIT_FAILED || dwLeft == 0) {
            CritSecLock lock(Roll().critSec);
            DropEndedLocked();
            return Roll().handles.empty();
        }
    }
}

int CountServiceThreads()
{
    CritSecLock lock(Roll().critSec);
    DropEndedLocked();
    return static_cast<int>(Roll().handles.size());
}
