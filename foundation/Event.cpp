// Event: a named or unnamed Win32 event, created with or without an explicit access list.
#include "foundation/Event.h"
#include <sddl.h>
#include <stdio.h>
#include <wchar.h>

HANDLE Event::Win32_Open(DWORD dwDesiredAccess, BOOL bInherit, const wchar_t* pszFullName)
{
    return OpenEventW(dwDesiredAccess, bInherit, pszFullName);
}

int Event::CreateOrOpen(const wchar_t* pszName, int bGlobal, int bManualReset, int bInitialState,
                        SECURITY_ATTRIBUTES* pSecAttr)
{
    Close();
    wchar_t szName[MAX_PATH];
    const wchar_t* pszFull;
    if (!FullName(szName, pszName, bGlobal, &pszFull))
        return 0;
    hObject = CreateEventW(pSecAttr, bManualReset ? TRUE : FALSE, bInitialState ? TRUE : FALSE, pszFull);
    return hObject != nullptr;
}

int Event::CreateNew(const wchar_t* pszName, int bGlobal, int bManualReset, int bInitialState,
                     SECURITY_ATTRIBUTES* pSecAttr)
{
    if (!CreateOrOpen(pszName, bGlobal, bManualReset, bInitialState, pSecAttr))
        return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        Close();
        return 0;
    }
    return 1;
}

int Event::CreateNewWithSddl(const wchar_t* pszName, int bGlobal, const wchar_t* pszSddl,
                             int bManualReset, int bInitialState)
{
    Close();
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!pszSddl || !ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, &pSD, nullptr))
        return 0;
    SECURITY_ATTRIBUTES sa = { sizeof(sa), pSD, TRUE };
    int bCreated = CreateNew(pszName, bGlobal, bManualReset, bInitialState, &sa);
    DWORD dwError = GetLastError();
    LocalFree(pSD);
    SetLastError(dwError);
    return bCreated;
}

int Event::CreateNewForUser(const wchar_t* pszName, int bGlobal, const wchar_t* pszTrustee, DWORD dwAccessMask,
                            int bManualReset, int bInitialState)
{
    Close();
    // The trustee goes into the descriptor text: only an account alias or a SID string.
    if (!pszTrustee || !*pszTrustee) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const wchar_t* p = pszTrustee; *p; ++p) {
        int bAllowed = (*p >= L'A' && *p <= L'Z') || (*p >= L'a' && *p <= L'z') ||
                       (*p >= L'0' && *p <= L'9') || *p == L'-';
        if (!bAllowed) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    wchar_t szSddl[MAX_PATH];
    int n = _snwprintf(szSddl, MAX_PATH, L"D:(A;;0x%lX;;;%s)(A;;GA;;;LS)",
                       static_cast<unsigned long>(dwAccessMask), pszTrustee);
    if (n < 0 || n >= MAX_PATH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CreateNewWithSddl(pszName, bGlobal, szSddl, bManualReset, bInitialState);
}

void Event::Set()
{
    if (hObject)
        SetEvent(hObject);
}

void Event::Clear()
{
    if (hObject)
        ResetEvent(hObject);
}

void Event::Pulse()
{
    if (hObject)
        PulseEvent(hObject);
}

int Event::IsSet()
{
    dwLastWaitResult = WaitForSingleObject(hObject, 0);
    return dwLastWaitResult == WAIT_OBJECT_0;
}
