// Synch: owner of one named kernel object handle, opened through its kind's Win32 call.
#pragma once
#include <windows.h>

class Synch {
public:
    HANDLE hObject = nullptr;
    int nKind;
    DWORD dwLastWaitResult = 0;

    explicit Synch(int nKindOfObject) : nKind(nKindOfObject) {}
    virtual ~Synch() { Close(); }
    Synch(const Synch&) = delete;
    Synch& operator=(const Synch&) = delete;

    // Opens an existing object of this kind by its full name; null on failure.
    virtual HANDLE Win32_Open(DWORD dwDesiredAccess, BOOL bInherit, const wchar_t* pszFullName) = 0;

    // Output becomes "Global\<name>" or "Local\<name>", or empty for a null name. Returns 0
    // with ERROR_FILENAME_EXCED_RANGE (the output holds a truncated name) when it does not fit.
    static int PrepareName(wchar_t* pszOut, int nOutChars, const wchar_t* pszName, int bGlobal);

    // Opens the named object (null name: Win32_Open gets null). Nonzero when hObject is set.
    int Open(const wchar_t* pszName, int bGlobal, DWORD dwDesiredAccess, BOOL bInherit);
    // Each stores the wait result; nonzero when the object was signalled.
    int Wait(DWORD dwMilliseconds);
    int MsgWait(DWORD dwMilliseconds, DWORD dwWakeMask);
    // Closes hObject when set; keeps the last error.
    void Close();
    int IsReady() const { return hObject != nullptr; }
    operator HANDLE() const { return hObject; }
    DWORD GetLastWaitResult() const { return dwLastWaitResult; }

protected:
    // Full name for pszName into a 260-character buffer; pszOut is null for a null name.
    // 0 when the name does not fit.
    static int FullName(wchar_t (&szBuf)[MAX_PATH], const wchar_t* pszName, int bGlobal, const wchar_t** ppszOut);
};
