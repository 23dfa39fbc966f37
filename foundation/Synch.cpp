// Synch: owner of one named kernel object handle, opened through its kind's Win32 call.
#include "foundation/Synch.h"
#include <stdio.h>
#include <wchar.h>

int Synch::PrepareName(wchar_t* pszOut, int nOutChars, const wchar_t* pszName, int bGlobal)
{
    if (!pszOut || nOutChars <= 0)
        return 0;
    pszOut[0] = L'\0';
    if (!pszName)
        return 1;
    int n = _snwprintf(pszOut, nOutChars, L"%s%s", bGlobal ? L"Global\\" : L"Local\\", pszName);
    if (n < 0 || n >= nOutChars) {
        pszOut[nOutChars - 1] = L'\0';
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    return 1;
}

int Synch::FullName(wchar_t (&szBuf)[MAX_PATH], const wchar_t* pszName, int bGlobal, const wchar_t** ppszOut)
{
    *ppszOut = nullptr;
    if (!PrepareName(szBuf, MAX_PATH, pszName, bGlobal))
        return 0;
    if (pszName)
        *ppszOut = szBuf;
    return 1;
}

int Synch::Open(const wchar_t* pszName, int bGlobal, DWORD dwDesiredAccess, BOOL bInherit)
{
    Close();
    wchar_t szName[MAX_PATH];
    const wchar_t* pszFull;
    if (!FullName(szName, pszName, bGlobal, &pszFull))
        return 0;
    hObject = Win32_Open(dwDesiredAccess, bInherit, pszFull);
    return hObject != nullptr;
}

int Synch::Wait(DWORD dwMilliseconds)
{
    dwLastWaitResult = WaitForSingleObject(hObject, dwMilliseconds);
    return dwLastWaitResult == WAIT_OBJECT_0;
}

int Synch::MsgWait(DWORD dwMilliseconds, DWORD dwWakeMask)
{
    dwLastWaitResult = MsgWaitForMultipleObjects(1, &hObject, FALSE, dwMilliseconds, dwWakeMask);
    return dwLastWaitResult == WAIT_OBJECT_0;
}

void Synch::Close()
{
    if (hObject) {
        DWORD dwError = GetLastError();
        CloseHandle(hObject);
        hObject = nullptr;
        SetLastError(dwError);
    }
}
