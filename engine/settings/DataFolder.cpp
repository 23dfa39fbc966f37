// The all-users data folder and the safety checks of the folders below it.
#include "engine/settings/DataFolder.h"
#include "foundation/SystemApi.h"
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <wchar.h>
#include <memory>
#include <vector>

namespace {

const int kPathChars = 260;

// SYSTEM and Administrators full control, Users read; protected from inheritance.
const wchar_t kFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)";

const DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                           FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};

// The SIDs that may own or change a trusted folder.
class TrustedSids {
public:
    TrustedSids()
    {
        Add(WinLocalSystemSid);
        Add(WinBuiltinAdministratorsSid);
        HANDLE hToken = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken)) {
            DWORD cb = 0;
            GetTokenInformation(hToken, TokenUser, nullptr, 0, &cb);
            if (cb) {
                std::vector<BYTE> buf(cb);
                if (GetTokenInformation(hToken, TokenUser, buf.data(), cb, &cb)) {
                    PSID pSid = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
                    sids.emplace_back(reinterpret_cast<BYTE*>(pSid), reinterpret_cast<BYTE*>(pSid) + GetLengthSid(pSid));
                }
            }
            CloseHandle(hToken);
        }
    }

    bool Contains(PSID pSid) const
    {
        if (!pSid || !IsValidSid(pSid))
            return false;
        for (const std::vector<BYTE>& s : sids)
            if (EqualSid(const_cast<BYTE*>(s.data()), pSid))
                return true;
        return false;
    }

private:
    void Add(WELL_KNOWN_SID_TYPE type)
    {
        BYTE buf[SECURITY_MAX_SID_SIZE];
        DWORD cb = sizeof(buf);
        if (CreateWellKnownSid(type, nullptr, buf, &cb))
            sids.emplace_back(buf, buf + cb);
    }

    std::vector<std::vector<BYTE>> sids;
};

} // namespace

int GetDataFolder(wchar_t* pszBuf)
{
    if (!pszBuf)
        return 0;
    pszBuf[0] = 0;
    wchar_t szCommon[MAX_PATH] = L"";
    if (FAILED(SystemApi::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, szCommon)) || !szCommon[0])
        return 0;
    size_t n = wcslen(szCommon);
    const wchar_t* pszSep = szCommon[n - 1] == L'\\' ? L"" : L"\\";
    int nLen = _snwprintf(pszBuf, kPathChars, L"%s%sKelvane", szCommon, pszSep);
    if (nLen < 0 || nLen >= kPathChars) {
        pszBuf[0] = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    return 1;
}

int IsSafeFolderSecurity(DWORD dwAttributes, PSECURITY_DESCRIPTOR pSd)
{
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !pSd)
        return 0;
    PSID pOwner = nullptr;
    BOOL bDefaulted = FALSE;
    BOOL bPresent = FALSE;
    PACL pDacl = nullptr;
    if (!GetSecurityDescriptorOwner(pSd, &pOwner, &bDefaulted) ||
        !GetSecurityDescriptorDacl(pSd, &bPresent, &pDacl, &bDefaulted))
        return 0;
    TrustedSids trusted;
    if (!trusted.Contains(pOwner) || !bPresent || !pDacl)
        return 0;
    for (DWORD i = 0; i < pDacl->AceCount; ++i) {
        ACE_HEADER* pAce = nullptr;
        if (!GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)))
            return 0;
        if ((pAce->AceFlags & INHERIT_ONLY_ACE) || pAce->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        ACCESS_ALLOWED_ACE* pAllowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pAce);
        if ((pAllowed->Mask & kWriteRights) && !trusted.Contains(reinterpret_cast<PSID>(&pAllowed->SidStart)))
            return 0;
    }
    return 1;
}

int IsSafeFolder(const wchar_t* pszPath)
{
    DWORD dwAttr = GetFileAttributesW(pszPath);
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        return 0;
    PSECURITY_DESCRIPTOR pSd = nullptr;
    if (GetNamedSecurityInfoW(const_cast<wchar_t*>(pszPath), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &pSd) != ERROR_SUCCESS)
        return 0;
    std::unique_ptr<void, LocalFreer> sdGuard(pSd);
    return IsSafeFolderSecurity(dwAttr, pSd);
}

PSECURITY_DESCRIPTOR CreateSafeFolderSecurity()
{
    PSECURITY_DESCRIPTOR pSd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderSddl, SDDL_REVISION_1, &pSd, nullptr))
        return nullptr;
    return pSd;
}

int CreateSafeFolder(const wchar_t* pszPath)
{
    if (!pszPath || !*pszPath)
        return 0;
    if (GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES)
        return IsSafeFolder(pszPath);
    PSECURITY_DESCRIPTOR pSd = CreateSafeFolderSecurity();
    if (!pSd)
        return 0;
    std::unique_ptr<void, LocalFreer> sdGuard(pSd);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pSd, FALSE};
    int nResult = SystemApi::SHCreateDirectoryExW(nullptr, pszPath, &sa);
    if (nResult != ERROR_SUCCESS && nResult != ERROR_ALREADY_EXISTS) {
        SetLastError(static_cast<DWORD>(nResult));
        return 0;
    }
    return IsSafeFolder(pszPath);
}
