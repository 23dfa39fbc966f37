// The installer's check that no account but the system's and the administrators' can change
// the files the service runs.
#include "engine/service/host/InstallFolder.h"
#include "engine/hook/ActivityHook.h"
#include "foundation/ProductInfo.h"
#include <aclapi.h>
#include <sddl.h>
#include <wchar.h>

namespace {

const int kPathChars = 260;
const wchar_t kTrustedInstallerSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

bool IsIn(PSID pSid, const PSID* ppTrusted, int nTrusted)
{
    for (int i = 0; i < nTrusted; ++i) {
        if (ppTrusted[i] && EqualSid(pSid, ppTrusted[i]))
            return true;
    }
    return false;
}

bool IsWellKnown(PSID pSid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(pSid, type) != FALSE;
}

void NameOffender(PSID pSid, wchar_t* pszWho, int nWho)
{
    if (!pszWho || nWho <= 0)
        return;
    pszWho[0] = 0;
    LPWSTR pszSid = nullptr;
    if (pSid && ConvertSidToStringSidW(pSid, &pszSid)) {
        wcsncpy(pszWho, pszSid, static_cast<size_t>(nWho) - 1);
        pszWho[nWho - 1] = 0;
        LocalFree(pszSid);
    } else if (nWho > 1) {
        wcsncpy(pszWho, L"?", static_cast<size_t>(nWho) - 1);
        pszWho[nWho - 1] = 0;
    }
}

// The trusted accounts of this process: SYSTEM, Administrators, TrustedInstaller and, when the
// installer runs as a member of Administrators, its own account. Owned buffers.
class TrustedSids {
public:
    PSID ppSids[4] = {};
    int nSids = 0;

    TrustedSids()
    {
        AddWellKnown(WinLocalSystemSid, bSystem);
        AddWellKnown(WinBuiltinAdministratorsSid, bAdmins);
        PSID pInstaller = nullptr;
        if (ConvertStringSidToSidW(kTrustedInstallerSid, &pInstaller))
            ppSids[nSids++] = pLocalInstaller = pInstaller;
        BOOL bMember = FALSE;
        if (CheckTokenMembership(nullptr, bAdmins, &bMember) && bMember)
            AddOwnAccount();
    }
    ~TrustedSids()
    {
        if (pLocalInstaller)
            LocalFree(pLocalInstaller);
    }
    TrustedSids(const TrustedSids&) = delete;
    TrustedSids& operator=(const TrustedSids&) = delete;

private:
    BYTE bSystem[SECURITY_MAX_SID_SIZE] = {};
    BYTE bAdmins[SECURITY_MAX_SID_SIZE] = {};
    BYTE bOwn[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)] = {};
    PSID pLocalInstaller = nullptr;

    void AddWellKnown(WELL_KNOWN_SID_TYPE type, BYTE* pBuf)
    {
        DWORD cb = SECURITY_MAX_SID_SIZE;
        if (CreateWellKnownSid(type, nullptr, pBuf, &cb))
            ppSids[nSids++] = pBuf;
    }
    void AddOwnAccount()
    {
        HANDLE hToken = nullptr;
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &hToken) &&
            !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
            return;
        DWORD cb = 0;
        if (GetTokenInformation(hToken, TokenUser, bOwn, sizeof(bOwn), &cb))
            ppSids[nSids++] = reinterpret_cast<TOKEN_USER*>(bOwn)->User.Sid;
        CloseHandle(hToken);
    }
};

// 1 safe, 0 not safe, -1 no such file; the last error tells why a read failed.
int CheckPath(const wchar_t* pszPath, DWORD dwRights, const TrustedSids& trusted)
{
    if (GetFileAttributesW(pszPath) == INVALID_FILE_ATTRIBUTES) {
        DWORD dwError = GetLastError();
        if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND)
            return -1;
    }
    PSECURITY_DESCRIPTOR pSD = nullptr;
    DWORD dwError = GetNamedSecurityInfoW(pszPath, SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                          nullptr, nullptr, &pSD);
    if (dwError != ERROR_SUCCESS) {
        SetLastError(dwError);
        return 0;
    }
    int bSafe = IsSecuredAgainstOthers(pSD, dwRights, trusted.ppSids, trusted.nSids);
    LocalFree(pSD);
    SetLastError(bSafe ? 0 : ERROR_ACCESS_DENIED);
    return bSafe;
}

void CopyPath(wchar_t* pszDest, int nDest, const wchar_t* pszSrc)
{
    if (!pszDest || nDest <= 0)
        return;
    wcsncpy(pszDest, pszSrc, static_cast<size_t>(nDest) - 1);
    pszDest[nDest - 1] = 0;
}

// Cuts the last component of a folder path; false at a root ("C:\", "\\server\share").
bool CutToParent(wchar_t* pszFolder)
{
    size_t nLen = wcslen(pszFolder);
    while (nLen > 0 && pszFolder[nLen - 1] == L'\\')
        pszFolder[--nLen] = 0;
    wchar_t* pszSlash = wcsrchr(pszFolder, L'\\');
    if (!pszSlash)
        return false;
    if (pszFolder[0] == L'\\' && pszFolder[1] == L'\\') {
        int nSeparators = 0;
        for (const wchar_t* p = pszFolder + 2; p < pszSlash; ++p)
            nSeparators += *p == L'\\';
        if (nSeparators < 1)
            return false;
    }
    if (pszSlash == pszFolder + 2 && pszFolder[1] == L':') {
        if (pszSlash[1] == 0)
            return false;
        pszSlash[1] = 0;  // "C:\"
        return true;
    }
    *pszSlash = 0;
    return true;
}

} // namespace

int IsSecuredAgainstOthers(PSECURITY_DESCRIPTOR pSD, DWORD dwRights, const PSID* ppTrusted, int nTrusted,
                           wchar_t* pszWho, int nWho)
{
    if (pszWho && nWho > 0)
        pszWho[0] = 0;
    PSID pOwner = nullptr;
    BOOL bDefaulted = FALSE;
    if (!pSD || !GetSecurityDescriptorOwner(pSD, &pOwner, &bDefaulted) || !pOwner ||
        !IsIn(pOwner, ppTrusted, nTrusted)) {
        NameOffender(pOwner, pszWho, nWho);
        return 0;
    }
    BOOL bPresent = FALSE;
    PACL pDacl = nullptr;
    if (!GetSecurityDescriptorDacl(pSD, &bPresent, &pDacl, &bDefaulted) || !bPresent || !pDacl) {
        NameOffender(nullptr, pszWho, nWho);
        return 0;
    }
    for (WORD i = 0; i < pDacl->AceCount; ++i) {
        ACE_HEADER* pHeader = nullptr;
        if (!GetAce(pDacl, i, reinterpret_cast<void**>(&pHeader)))
            return 0;
        if (pHeader->AceFlags & INHERIT_ONLY_ACE)
            continue;
        switch (pHeader->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            ACCESS_ALLOWED_ACE* pAce = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pHeader);
            PSID pSid = &pAce->SidStart;
            if (!(pAce->Mask & dwRights) || IsWellKnown(pSid, WinCreatorOwnerSid) ||
                IsWellKnown(pSid, WinCreatorGroupSid))
                break;
            if (IsWellKnown(pSid, WinCreatorOwnerRightsSid) || IsIn(pSid, ppTrusted, nTrusted))
                break;
            NameOffender(pSid, pszWho, nWho);
            return 0;
        }
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Not used on files; its account is not read, so any such grant counts against.
            if (reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(pHeader)->Mask & dwRights) {
                NameOffender(nullptr, pszWho, nWho);
                return 0;
            }
            break;
        default:
            break;
        }
    }
    return 1;
}

int IsSddlSecuredAgainstOthers(const wchar_t* pszSddl, DWORD dwRights, const PSID* ppTrusted, int nTrusted)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, &pSD, nullptr))
        return 0;
    int bSafe = IsSecuredAgainstOthers(pSD, dwRights, ppTrusted, nTrusted);
    LocalFree(pSD);
    return bSafe;
}

int CheckInstallFolder(const wchar_t* pszExePath, wchar_t* pszUnsafe, int nUnsafe)
{
    if (pszUnsafe && nUnsafe > 0)
        pszUnsafe[0] = 0;
    TrustedSids trusted;
    wchar_t szFolder[kPathChars];
    CopyPath(szFolder, kPathChars, pszExePath ? pszExePath : L"");
    wchar_t* pszSlash = wcsrchr(szFolder, L'\\');
    if (!pszSlash) {
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }
    *pszSlash = 0;

    wchar_t szEngine[kPathChars] = L"";
    DWORD n = GetModuleFileNameW(KVModule::Engine(), szEngine, kPathChars);
    if (n == 0 || n >= static_cast<DWORD>(kPathChars))
        szEngine[0] = 0;
    wchar_t szHook[kPathChars], szUtility[kPathChars];
    _snwprintf(szHook, kPathChars, L"%s\\%s", szFolder, KV_HOOK_LIBRARY);
    szHook[kPathChars - 1] = 0;
    _snwprintf(szUtility, kPathChars, L"%s\\%s", szFolder,
               sizeof(void*) == 8 ? L"Kelvane64.EXE" : L"Kelvane32.EXE");
    szUtility[kPathChars - 1] = 0;

    const wchar_t* ppFiles[] = {szFolder, pszExePath, szEngine, szHook, szUtility};
    for (const wchar_t* pszPath : ppFiles) {
        if (!pszPath[0])
            continue;
        if (CheckPath(pszPath, kInstallUnsafeRights, trusted) == 0) {
            DWORD dwError = GetLastError();
            CopyPath(pszUnsafe, nUnsafe, pszPath);
            SetLastError(dwError);
            return 0;
        }
    }
    wchar_t szParent[kPathChars];
    CopyPath(szParent, kPathChars, szFolder);
    while (CutToParent(szParent)) {
        if (CheckPath(szParent, kInstallUnsafeParentRights, trusted) == 0) {
            DWORD dwError = GetLastError();
            CopyPath(pszUnsafe, nUnsafe, szParent);
            SetLastError(dwError);
            return 0;
        }
    }
    SetLastError(0);
    return 1;
}
