// CritSec: owner of one Win32 critical section.
#pragma once
#include <windows.h>

class CritSec {
public:
    CRITICAL_SECTION cs;

    CritSec() { InitializeCriticalSection(&cs); }
    ~CritSec() { DeleteCriticalSection(&cs); }
    CritSec(const CritSec&) = delete;
    CritSec& operator=(const CritSec&) = delete;

    void Enter() { EnterCriticalSection(&cs); }
    void Leave() { LeaveCriticalSection(&cs); }
    // Returns once no other thread holds the section (enters and leaves at once).
    void Wait() { Enter(); Leave(); }
};

// Holds a CritSec for the lifetime of a scope.
class CritSecLock {
public:
    explicit CritSecLock(CritSec& c) : critSec(c) { critSec.Enter(); }
    ~CritSecLock() { critSec.Leave(); }
    CritSecLock(const CritSecLock&) = delete;
    CritSecLock& operator=(const CritSecLock&) = delete;

private:
    CritSec& critSec;
};
