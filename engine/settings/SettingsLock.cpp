// The named lock between stores and loads of the option set.
#include "engine/settings/SettingsLock.h"
#include <aclapi.h>
#include <sddl.h>

const wchar_t* const SettingsLock::pszName = L"Global\\KelvaneSettingsLock";
const wchar_t* const SettingsLock::pszSddl = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
DWORD SettingsLock::dwLoadWaitMs = 2000;
DWORD SettingsLock::dwStoreWaitMs = 10000;

namespace {

const DWORD kAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL;

bool IsAdministratorOrSystem()
{
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD cb = sizeof(admins);
    BOOL bMember = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &cb) &&
           CheckTokenMembership(nullptr, admins, &bMember) && bMember;
}

// SYSTEM, the Administrators, or this process's account or default owner.
bool IsTrustedOwner(PSID pOwner)
{
    if (!pOwner || !IsValidSid(pOwner))
        return false;
    if (IsWellKnownSid(pOwner, WinLocalSystemSid) || IsWellKnownSid(pOwner, WinBuiltinAdministratorsSid))
        return true;
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    bool bTrusted = false;
    BYTE buf[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER) + 16];
    DWORD cb = 0;
    if (GetTokenInformation(hToken, TokenUser, buf, sizeof(buf), &cb) &&
        EqualSid(pOwner, reinterpret_cast<TOKEN_USER*>(buf)->User.Sid))
        bTrusted = true;
    if (!bTrusted && GetTokenInformation(hToken, TokenOwner, buf, sizeof(buf), &cb) &&
        EqualSid(pOwner, reinterpret_cast<TOKEN_OWNER*>(buf)->Owner))
        bTrusted = true;
    CloseHandle(hToken);
    return bTrusted;
}

HANDLE CreateLockObject()
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(SettingsLock::pszSddl, SDDL_REVISION_1, &pSD, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSD, FALSE};
    HANDLE h = CreateMutexW(&sa, FALSE, SettingsLock::pszName);
    DWORD dwError = GetLastError();
    LocalFree(pSD);
    SetLastError(dwError);
    return h;
}

} // namespace

namespace {

HANDLE OpenOrCreate()
{
    HANDLE h = OpenMutexW(kAccess, FALSE, SettingsLock::pszName);
    if (!h && GetLastError() == ERROR_FILE_NOT_FOUND && IsAdministratorOrSystem())
        h = CreateLockObject();
    return h;
}

bool HasTrustedOwner(HANDLE h)
{
    PSID pOwner = nullptr;
    PSECURITY_DESCRIPTOR pSD = nullptr;
    bool bTrusted = GetSecurityInfo(h, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &pOwner, nullptr, nullptr,
                                    nullptr, &pSD) == ERROR_SUCCESS &&
                    IsTrustedOwner(pOwner);
    if (pSD)
        LocalFree(pSD);
    return bTrusted;
}

} // namespace

HANDLE SettingsLock::OpenObject()
{
    DWORD dwError = GetLastError();
    HANDLE h = OpenOrCreate();
    if (h && !HasTrustedOwner(h)) {
        CloseHandle(h);
        h = nullptr;
    }
    SetLastError(dwError);
    return h;
}

int SettingsLock::Acquire(DWORD dwWaitMs)
{
    if (bHeld)
        return 1;
    DWORD dwError = GetLastError();
    if (!hMutex)
        hMutex = OpenOrCreate();
    if (hMutex) {
        const bool bTrusted = HasTrustedOwner(hMutex);
        if (bTrusted) {
            DWORD dwWait = WaitForSingleObject(hMutex, dwWaitMs);
            bHeld = dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
        }
        if (!bHeld) {
            CloseHandle(hMutex);
            hMutex = nullptr;
        }
    }
    SetLastError(dwError);
    return bHeld;
}

void SettingsLock::Release()
{
    DWORD dwError = GetLastError();
    if (bHeld)
        ReleaseMutex(hMutex);
    bHeld = 0;
    if (hMutex)
        CloseHandle(hMutex);
    hMutex = nullptr;
    SetLastError(dwError);
}
