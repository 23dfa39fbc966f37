// The installer's check that no account but the system's and the administrators' can change
// the files the service runs.
#include "engine/service/host/InstallFolder.h"
#include "engine/hook/ActivityHook.h"
#include "foundation/ProductInfo.h"
#include <aclapi.h>
#include <winioctl.h>
#include <string.h>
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

int JudgeSteps(const InstallPathStep* pSteps, int nSteps, DWORD dwLastRights, const PSID* ppTrusted, int nTrusted,
               int nDepth)
{
    for (int i = 0; i < nSteps; ++i) {
        DWORD dwRole = i == nSteps - 1 ? dwLastRights : kInstallUnsafeParentRights;
        DWORD dwRights = i == 0 ? dwRole & ~static_cast<DWORD>(DELETE) : dwRole;
        if (!pSteps[i].pSD || !IsSecuredAgainstOthers(pSteps[i].pSD, dwRights, ppTrusted, nTrusted))
            return i;
        if (!pSteps[i].bLink)
            continue;
        if (nDepth >= kInstallMaxLinks || !pSteps[i].pTarget || pSteps[i].nTarget <= 0 ||
            JudgeSteps(pSteps[i].pTarget, pSteps[i].nTarget, dwRole, ppTrusted, nTrusted, nDepth + 1) >= 0)
            return i;
    }
    return -1;
}

// The layout of a name-surrogate reparse point's data (junction, mount point, symbolic link).
struct ReparseNames {
    DWORD dwTag;
    WORD wDataLength;
    WORD wReserved;
    WORD wSubstituteOffset;
    WORD wSubstituteLength;
    WORD wPrintOffset;
    WORD wPrintLength;
};
const DWORD kSymlinkRelative = 1;

// The target of the link at pszPath (opened as hFile) into pszTarget, as a path that
// CreateFileW opens; false when it cannot be had, and then *pbSurrogate tells whether the
// reparse point stands for another name (other kinds, such as files kept in the cloud, are
// plain folders here).
bool ReadLinkTarget(HANDLE hFile, const wchar_t* pszPath, wchar_t* pszTarget, int nTarget, bool* pbSurrogate)
{
    *pbSurrogate = true;
    BYTE buf[16 * 1024];
    DWORD cb = 0;
    if (!DeviceIoControl(hFile, FSCTL_GET_REPARSE_POINT, nullptr, 0, buf, sizeof(buf), &cb, nullptr) ||
        cb < sizeof(ReparseNames))
        return false;
    const ReparseNames* pNames = reinterpret_cast<const ReparseNames*>(buf);
    *pbSurrogate = IsReparseTagNameSurrogate(pNames->dwTag) != 0;
    size_t cbHead = sizeof(ReparseNames);
    DWORD dwFlags = 0;
    if (pNames->dwTag == IO_REPARSE_TAG_SYMLINK) {
        if (cb < cbHead + sizeof(DWORD))
            return false;
        memcpy(&dwFlags, buf + cbHead, sizeof(DWORD));
        cbHead += sizeof(DWORD);
    } else if (pNames->dwTag != IO_REPARSE_TAG_MOUNT_POINT) {
        return false;
    }
    size_t cbEnd = cbHead + pNames->wSubstituteOffset + pNames->wSubstituteLength;
    if (cbEnd > cb || pNames->wSubstituteLength == 0)
        return false;
    int nName = pNames->wSubstituteLength / sizeof(wchar_t);
    wchar_t szName[kPathChars];
    if (nName >= kPathChars)
        return false;
    memcpy(szName, buf + cbHead + pNames->wSubstituteOffset, pNames->wSubstituteLength);
    szName[nName] = 0;
    if (dwFlags & kSymlinkRelative) {
        wchar_t szBase[kPathChars];
        CopyPath(szBase, kPathChars, pszPath);
        if (!CutToParent(szBase))
            return false;
        size_t nBase = wcslen(szBase);
        int n = _snwprintf(pszTarget, static_cast<size_t>(nTarget), L"%s%s%s", szBase,
                           nBase && szBase[nBase - 1] == L'\\' ? L"" : L"\\", szName);
        return n > 0 && n < nTarget;
    }
    // "\??\C:\..." or "\??\Volume{...}\": the same object as "\\?\..." for CreateFileW.
    if (wcsncmp(szName, L"\\??\\", 4) == 0) {
        bool bDrive = szName[5] == L':' && szName[6] == L'\\';
        CopyPath(pszTarget, nTarget, bDrive ? szName + 4 : szName);
        if (!bDrive)
            pszTarget[1] = L'\\';
        return true;
    }
    CopyPath(pszTarget, nTarget, szName);
    return true;
}

// The steps of a folder's path as read from the file system, with the targets of its links.
class PathSteps {
public:
    enum { kMaxSteps = 48 };
    InstallPathStep aSteps[kMaxSteps] = {};
    wchar_t aszPaths[kMaxSteps][kPathChars];
    DWORD adwErrors[kMaxSteps] = {};
    int nSteps = 0;

    PathSteps() = default;
    ~PathSteps()
    {
        for (int i = 0; i < nSteps; ++i) {
            if (aSteps[i].pSD)
                LocalFree(aSteps[i].pSD);
            delete apTargets[i];
        }
    }
    PathSteps(const PathSteps&) = delete;
    PathSteps& operator=(const PathSteps&) = delete;

    // Reads pszFolder and the folders above it; the folders not made yet are left out. false
    // when the path has more than kMaxSteps steps.
    bool Read(const wchar_t* pszFolder, int nDepth)
    {
        int nUp = 0;
        CopyPath(aszPaths[nUp++], kPathChars, pszFolder);
        for (;;) {
            if (nUp == kMaxSteps)
                return false;
            CopyPath(aszPaths[nUp], kPathChars, aszPaths[nUp - 1]);
            if (!CutToParent(aszPaths[nUp]))
                break;
            ++nUp;
        }
        for (int i = 0, j = nUp - 1; i < j; ++i, --j) {
            wchar_t szSwap[kPathChars];
            CopyPath(szSwap, kPathChars, aszPaths[i]);
            CopyPath(aszPaths[i], kPathChars, aszPaths[j]);
            CopyPath(aszPaths[j], kPathChars, szSwap);
        }
        for (int i = 0; i < nUp; ++i) {
            if (i > 0 && GetFileAttributesW(aszPaths[i]) == INVALID_FILE_ATTRIBUTES) {
                DWORD dwError = GetLastError();
                if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND)
                    break;
            }
            ReadStep(nSteps++, nDepth);
        }
        return true;
    }

private:
    PathSteps* apTargets[kMaxSteps] = {};

    void ReadStep(int i, int nDepth)
    {
        InstallPathStep& step = aSteps[i];
        HANDLE hFile = CreateFileW(aszPaths[i], READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (hFile == INVALID_HANDLE_VALUE) {
            adwErrors[i] = GetLastError();
            return;
        }
        DWORD dwError = GetSecurityInfo(hFile, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, nullptr, nullptr, &step.pSD);
        if (dwError != ERROR_SUCCESS) {
            step.pSD = nullptr;
            adwErrors[i] = dwError;
        }
        BY_HANDLE_FILE_INFORMATION info = {};
        if (GetFileInformationByHandle(hFile, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            wchar_t szTarget[kPathChars];
            bool bSurrogate = true;
            if (ReadLinkTarget(hFile, aszPaths[i], szTarget, kPathChars, &bSurrogate)) {
                step.bLink = 1;
                if (nDepth < kInstallMaxLinks) {
                    apTargets[i] = new PathSteps;
                    if (apTargets[i]->Read(szTarget, nDepth + 1) && apTargets[i]->nSteps > 0) {
                        step.pTarget = apTargets[i]->aSteps;
                        step.nTarget = apTargets[i]->nSteps;
                    }
                }
            } else if (bSurrogate) {
                step.bLink = 1;  // a link whose target cannot be read is refused
            }
        }
        CloseHandle(hFile);
    }
};

} // namespace

int FindUnsafeInstallStep(const InstallPathStep* pSteps, int nSteps, const PSID* ppTrusted, int nTrusted)
{
    if (!pSteps || nSteps <= 0)
        return 0;
    return JudgeSteps(pSteps, nSteps, kInstallUnsafeRights, ppTrusted, nTrusted, 0);
}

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

    // The engine library of that folder, by the name of the one running here.
    wchar_t szModule[kPathChars] = L"";
    DWORD n = GetModuleFileNameW(KVModule::Engine(), szModule, kPathChars);
    const wchar_t* pszModuleName = n && n < static_cast<DWORD>(kPathChars) ? wcsrchr(szModule, L'\\') : nullptr;
    wchar_t szEngine[kPathChars] = L"";
    if (pszModuleName) {
        _snwprintf(szEngine, kPathChars, L"%s%s", szFolder, pszModuleName);
        szEngine[kPathChars - 1] = 0;
    }
    wchar_t szHook[kPathChars], szUtility[kPathChars];
    _snwprintf(szHook, kPathChars, L"%s\\%s", szFolder, KV_HOOK_LIBRARY);
    szHook[kPathChars - 1] = 0;
    _snwprintf(szUtility, kPathChars, L"%s\\%s", szFolder,
               sizeof(void*) == 8 ? L"Kelvane64.EXE" : L"Kelvane32.EXE");
    szUtility[kPathChars - 1] = 0;

    PathSteps* pPath = new PathSteps;
    if (!pPath->Read(szFolder, 0)) {
        delete pPath;
        CopyPath(pszUnsafe, nUnsafe, szFolder);
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }
    int nBad = FindUnsafeInstallStep(pPath->aSteps, pPath->nSteps, trusted.ppSids, trusted.nSids);
    if (nBad >= 0) {
        DWORD dwError = pPath->adwErrors[nBad] ? pPath->adwErrors[nBad] : ERROR_ACCESS_DENIED;
        CopyPath(pszUnsafe, nUnsafe, pPath->aszPaths[nBad]);
        delete pPath;
        SetLastError(dwError);
        return 0;
    }
    delete pPath;

    const wchar_t* ppFiles[] = {pszExePath, szEngine, szHook, szUtility};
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
    SetLastError(0);
    return 1;
}
