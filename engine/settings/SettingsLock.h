// SettingsLock: the named lock that a store of the option set and a full load share, so that
// a load never reads a set that a store has half written (a list subkey emptied and not yet
// refilled).
//
// The name lies in the global namespace, where any account may create an object first. The
// lock is therefore only taken from an object that SYSTEM, the Administrators or this
// process's own account made (its owner says so), and only with a time-out: a name taken or
// held by someone else never stops a store or a reload, the caller goes on without the lock
// (a load then reads until two reads agree, MyOpts::DoLoad).
#pragma once
#include <windows.h>

class SettingsLock {
public:
    static const wchar_t* const pszName;  // "Global\KelvaneSettingsLock"
    // Access list of the object when this process creates it: SYSTEM and the Administrators
    // only, so no other account can open, hold or release it.
    static const wchar_t* const pszSddl;
    // Waits of a load and of a store, in ms; tests may shorten them.
    static DWORD dwLoadWaitMs;
    static DWORD dwStoreWaitMs;

    SettingsLock() = default;
    ~SettingsLock() { Release(); }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // Opens (or, in a process of SYSTEM or an elevated administrator, creates) the lock and
    // waits up to dwWaitMs for it. Nonzero when held (also when a holder ended without
    // releasing it). 0 when it is not to be had: no right to open it, an object of that name
    // made by an untrusted account, or the time-out. The last error is kept.
    int Acquire(DWORD dwWaitMs);
    // The lock object opened (created first when missing, by SYSTEM or an administrator)
    // without taking it: while the handle stays open nobody can create the name first. Null
    // when it cannot be had or an untrusted account made it. The last error is kept.
    static HANDLE OpenObject();
    // Releases a held lock; the thread that acquired it must call it (the destructor does).
    void Release();
    int IsHeld() const { return bHeld; }

private:
    HANDLE hMutex = nullptr;
    int bHeld = 0;
};
