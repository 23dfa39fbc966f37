// The installer refuses a folder or deliverable that an account other than SYSTEM,
// Administrators, TrustedInstaller or the installing administrator could change.
#include "engine/service/host/InstallFolder.h"
#include "tests/common/AccessRights.h"
#include <gtest/gtest.h>
#include <aclapi.h>
#include <winioctl.h>
#include <string.h>
#include <sddl.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kInstaller[] = L"S-1-5-21-1-2-3-500";  // the administrator who installs
const wchar_t kUser[] = L"S-1-5-21-1-2-3-1001";      // a standard user
const wchar_t kTI[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

class Sids {
public:
    std::vector<PSID> sids;
    explicit Sids(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* psz : names) {
            PSID p = nullptr;
            if (ConvertStringSidToSidW(psz, &p))
                sids.push_back(p);
        }
    }
    ~Sids()
    {
        for (PSID p : sids)
            LocalFree(p);
    }
};

std::wstring Replace(std::wstring s, const std::wstring& from, const std::wstring& to)
{
    for (size_t i = s.find(from); i != std::wstring::npos; i = s.find(from, i + to.size()))
        s.replace(i, from.size(), to);
    return s;
}

// "TI", "ME" and "USER" in a case stand for TrustedInstaller, the installer and a user.
std::wstring Expand(const wchar_t* pszSddl)
{
    std::wstring s = Replace(pszSddl, L";TI)", std::wstring(L";") + kTI + L")");
    s = Replace(s, L"O:TI", std::wstring(L"O:") + kTI);
    s = Replace(s, L"ME", kInstaller);
    return Replace(s, L"USER", kUser);
}

TEST(InstallFolder, DecisionOnSecurityDescriptors)
{
    const wchar_t* pszProgramFiles =
        L"O:TID:PAI(A;;FA;;;TI)(A;OICIIO;GA;;;TI)(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)"
        L"(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)";
    const std::wstring usersModify = Replace(pszProgramFiles, L"(A;;0x1200a9;;;BU)", L"(A;OICI;0x1301bf;;;BU)");
    const struct {
        const wchar_t* pszSddl;
        DWORD dwRights;
        int bSafe;
        const char* pszWhy;
    } cases[] = {
        {pszProgramFiles, kInstallUnsafeRights, 1, "the system's own program folder"},
        {L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", kInstallUnsafeRights, 1,
         "users read and run"},
        {L"O:MED:(A;OICI;FA;;;SY)(A;OICI;FA;;;ME)(A;OICI;0x1200a9;;;WD)", kInstallUnsafeRights, 1,
         "owned and written by the installing administrator (the build folder under Wine)"},
        {L"O:BAD:(A;;FA;;;BA)(A;OICIIO;FA;;;CO)(A;;FA;;;CO)", kInstallUnsafeRights, 1,
         "CREATOR OWNER is no account; its entries pass to the children of their creators"},
        {L"O:BAD:(A;;FA;;;OW)", kInstallUnsafeRights, 1, "OWNER RIGHTS of a trusted owner"},
        {L"O:BAD:", kInstallUnsafeRights, 1, "an empty access list: nobody but the owner"},
        {L"O:BAD:(A;OICIIO;FA;;;BU)", kInstallUnsafeRights, 1,
         "inherit-only: applies to new children, which are checked themselves"},

        {usersModify.c_str(), kInstallUnsafeRights, 0,
         "users may modify"},
        {L"O:BAD:(A;;FA;;;BA)(A;;0x1200ab;;;BU)", kInstallUnsafeRights, 0, "users may add a file"},
        {L"O:BAD:(A;;FA;;;BA)(A;;0x1200ad;;;BU)", kInstallUnsafeRights, 0, "users may add a subfolder"},
        {L"O:BAD:(A;;FA;;;BA)(A;;0x1200e9;;;BU)", kInstallUnsafeRights, 0, "users may delete children"},
        {L"O:BAD:(A;;SD;;;AU)", kInstallUnsafeRights, 0, "authenticated users may delete it"},
        {L"O:BAD:(A;;WD;;;IU)", kInstallUnsafeRights, 0, "interactive users may change the access list"},
        {L"O:BAD:(A;;WO;;;WD)", kInstallUnsafeRights, 0, "everyone may take it"},
        {L"O:BAD:(A;;GA;;;WD)", kInstallUnsafeRights, 0, "generic all for everyone"},
        {L"O:BAD:(A;;GW;;;BU)", kInstallUnsafeRights, 0, "generic write for users"},
        {L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;0x1301ff;;;WD)", kInstallUnsafeRights, 0,
         "a world-writable folder under Wine"},
        {L"O:SYD:(A;;FA;;;SY)(A;;FA;;;USER)", kInstallUnsafeRights, 0, "a standard user has full control"},
        {L"O:USERD:(A;;FA;;;SY)(A;;FA;;;BA)", kInstallUnsafeRights, 0,
         "owned by a standard user, who may rewrite the access list"},
        {L"O:USERD:(A;;FA;;;OW)", kInstallUnsafeRights, 0, "OWNER RIGHTS of an untrusted owner"},
        {L"O:BA", kInstallUnsafeRights, 0, "no access list at all"},
        {L"D:(A;;FA;;;SY)", kInstallUnsafeRights, 0, "no owner"},
        {L"O:BAD:(A;;0x1301bf;;;BU)", kInstallUnsafeParentRights, 0,
         "modify on a folder above: users may rename it and put another in its place"},
        {L"O:BAD:(A;;0x40;;;BU)", kInstallUnsafeParentRights, 0, "users may move the folder away"},
        {L"O:BAD:(A;;WD;;;BU)", kInstallUnsafeParentRights, 0, "users may grant themselves that"},
    };
    Sids trusted({L"S-1-5-18", L"S-1-5-32-544", kTI, kInstaller});
    ASSERT_EQ(4u, trusted.sids.size());
    for (const auto& c : cases) {
        std::wstring sddl = Expand(c.pszSddl);
        PSECURITY_DESCRIPTOR pSD = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &pSD, nullptr))
            << c.pszWhy;
        wchar_t szWho[128];
        int bSafe = IsSecuredAgainstOthers(pSD, c.dwRights, trusted.sids.data(), static_cast<int>(trusted.sids.size()),
                                           szWho, 128);
        LocalFree(pSD);
        EXPECT_EQ(c.bSafe, bSafe) << c.pszWhy;
        if (!bSafe && wcsstr(sddl.c_str(), kUser)) {
            EXPECT_STREQ(kUser, szWho) << c.pszWhy << ": the offender is named";
        }
    }
    EXPECT_EQ(0, IsSddlSecuredAgainstOthers(L"not a descriptor", kInstallUnsafeRights, trusted.sids.data(), 4));
    EXPECT_EQ(0, IsSecuredAgainstOthers(nullptr, kInstallUnsafeRights, trusted.sids.data(), 4));

    // A null access list lets everyone in (built by hand: Wine's SDDL parser reads
    // "NO_ACCESS_CONTROL" as an empty list).
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, trusted.sids[1], FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
    EXPECT_EQ(0, IsSecuredAgainstOthers(&sd, kInstallUnsafeRights, trusted.sids.data(), 4));
    EXPECT_EQ(0, IsSddlSecuredAgainstOthers(L"O:MED:(A;;FA;;;ME)", kInstallUnsafeRights, trusted.sids.data(), 3))
        << "the installer's account is trusted only when the caller says so";
}

// A chain of descriptors from the root down, with links; the descriptors live as long as it.
class Chain {
public:
    std::vector<InstallPathStep> steps;
    Chain(std::initializer_list<const wchar_t*> sddls)
    {
        for (const wchar_t* psz : sddls) {
            PSECURITY_DESCRIPTOR pSD = nullptr;
            EXPECT_TRUE(!psz || ConvertStringSecurityDescriptorToSecurityDescriptorW(Expand(psz).c_str(),
                                                                                     SDDL_REVISION_1, &pSD, nullptr))
                << psz;
            owned.push_back(pSD);
            steps.push_back({pSD, 0, nullptr, 0});
        }
    }
    ~Chain()
    {
        for (PSECURITY_DESCRIPTOR p : owned)
            LocalFree(p);
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // Step i becomes a link to target (null: a link whose target could not be read).
    Chain& Link(size_t i, const Chain* pTarget)
    {
        steps[i].bLink = 1;
        steps[i].pTarget = pTarget ? pTarget->steps.data() : nullptr;
        steps[i].nTarget = pTarget ? static_cast<int>(pTarget->steps.size()) : 0;
        return *this;
    }

private:
    std::vector<PSECURITY_DESCRIPTOR> owned;
};

TEST(InstallFolder, RuleOnThePathDownToTheFolder)
{
    // A system drive's root: users may make folders in it and own what they make.
    const wchar_t* pszRoot = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;;0x100004;;;AU)"
                             L"(A;OICIIO;SDGXGWGR;;;AU)";
    const wchar_t* pszSafe = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    const wchar_t* pszModify = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;AU)";
    const wchar_t* pszDeleteChild = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200e9;;;AU)";
    const wchar_t* pszDeleteOnly = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;SD;;;AU)";
    const wchar_t* pszAppendOnly = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x100004;;;AU)";
    const wchar_t* pszAddFile = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x100002;;;AU)";
    const wchar_t* pszRootDelete = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x110000;;;AU)";

    Chain safeStore({pszSafe, pszSafe});
    Chain openStore({pszSafe, pszModify});
    Chain fileStore({pszSafe, pszAddFile});
    struct {
        Chain path;
        size_t nLink;            // a step that is a link, or none
        const Chain* pTarget;
        int nUnsafe;             // -1 safe, else the step refused
        const char* pszWhy;
    } cases[] = {
        {{pszRoot, pszSafe, pszSafe}, 9, nullptr, -1, "the program folder's path"},
        {{pszRoot, pszModify, pszSafe}, 9, nullptr, 1,
         "DELETE on a folder above, with add-subfolder on its parent: users rename it and make another"},
        {{pszRoot, pszDeleteChild, pszSafe}, 9, nullptr, 1, "delete-child on the folder's parent"},
        {{pszRoot, pszSafe, pszDeleteChild, pszSafe}, 9, nullptr, 2, "delete-child on a parent further up"},
        {{pszSafe, pszDeleteOnly, pszSafe}, 9, nullptr, 1,
         "DELETE alone: the folder moves to any other folder users can write"},
        {{pszRoot, L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;AU)", pszSafe}, 9, nullptr, -1,
         "read and execute only"},
        {{pszRoot, pszAppendOnly, pszSafe}, 9, nullptr, -1,
         "append only on a folder above: new folders beside, never in place of, the installation"},
        {{pszRoot, pszSafe, pszAppendOnly}, 9, nullptr, 2, "append only on the folder itself: a new subfolder"},
        {{pszRootDelete, pszSafe, pszSafe}, 9, nullptr, -1, "DELETE on a root, which cannot be renamed"},
        {{pszRoot, pszSafe, pszModify}, 9, nullptr, 2, "the folder itself may be changed"},
        {{pszRoot, nullptr, pszSafe}, 9, nullptr, 1, "a folder whose security cannot be read"},
        {{pszRoot, pszSafe, pszSafe}, 1, &safeStore, -1, "a junction above, to a safe folder"},
        {{pszRoot, pszSafe, pszSafe}, 1, &openStore, 1, "a junction above, to a folder users may rename"},
        {{pszRoot, pszSafe}, 1, &safeStore, -1, "the folder itself a junction to a safe folder"},
        {{pszRoot, pszSafe}, 1, &fileStore, 1,
         "the folder itself a junction to a folder where users add files: the target takes its place"},
        {{pszRoot, pszSafe, pszSafe}, 1, &fileStore, -1,
         "a junction above to such a folder: adding a file beside the installation changes nothing"},
        {{pszRoot, pszDeleteOnly, pszSafe}, 1, &safeStore, 1, "a junction that users may delete and make again"},
        {{pszRoot, pszSafe, pszSafe}, 1, nullptr, 1, "a junction whose target cannot be read"},
    };
    Sids trusted({L"S-1-5-18", L"S-1-5-32-544", kTI, kInstaller});
    for (auto& c : cases) {
        if (c.nLink < c.path.steps.size())
            c.path.Link(c.nLink, c.pTarget);
        EXPECT_EQ(c.nUnsafe, FindUnsafeInstallStep(c.path.steps.data(), static_cast<int>(c.path.steps.size()),
                                                   trusted.sids.data(), static_cast<int>(trusted.sids.size())))
            << c.pszWhy;
    }
    EXPECT_EQ(0, FindUnsafeInstallStep(nullptr, 0, trusted.sids.data(), 4)) << "no path at all";

    // Links inside links: kInstallMaxLinks of them are followed, one more is refused.
    std::vector<std::unique_ptr<Chain>> nested;
    nested.emplace_back(new Chain({pszSafe, pszSafe}));
    for (int i = 0; i <= kInstallMaxLinks; ++i) {
        nested.emplace_back(new Chain({pszSafe, pszSafe}));
        nested.back()->Link(1, nested[nested.size() - 2].get());
    }
    const Chain& allowed = *nested[kInstallMaxLinks];
    const Chain& tooDeep = *nested[kInstallMaxLinks + 1];
    EXPECT_EQ(-1, FindUnsafeInstallStep(allowed.steps.data(), 2, trusted.sids.data(), 4));
    EXPECT_EQ(1, FindUnsafeInstallStep(tooDeep.steps.data(), 2, trusted.sids.data(), 4));
}

std::wstring OwnFolder()
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    *wcsrchr(sz, L'\\') = 0;
    return sz;
}

std::wstring ExeName()
{
    return sizeof(void*) == 8 ? L"KV64.EXE" : L"KV32.EXE";
}

// What the real check reads, for the log.
std::wstring SddlOf(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &pSD) != ERROR_SUCCESS)
        return L"(unreadable)";
    LPWSTR psz = nullptr;
    std::wstring s = L"(unconvertible)";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(pSD, SDDL_REVISION_1,
                                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                             &psz, nullptr)) {
        s = psz;
        LocalFree(psz);
    }
    LocalFree(pSD);
    return s;
}

TEST(InstallFolder, RealCheckOnThisPrefixsFolders)
{
    std::wstring own = OwnFolder();
    std::wcout << L"build folder reads " << SddlOf(own) << std::endl;
    wchar_t szUnsafe[MAX_PATH] = L"?";
    EXPECT_TRUE(CheckInstallFolder((own + L"\\" + ExeName()).c_str(), szUnsafe, MAX_PATH)) << szUnsafe;
    EXPECT_STREQ(L"", szUnsafe);

    const std::wstring open = L"C:\\Kelvane open";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(open.c_str())) << "made by the rig";
    std::wcout << L"open folder reads " << SddlOf(open) << std::endl;
    const struct {
        std::wstring exe, unsafe;
    } refused[] = {
        {open + L"\\" + ExeName(), open},            // the folder itself, before any file is there
        {open + L"\\inner\\" + ExeName(), open},     // a safe folder inside one that others can change
    };
    for (const auto& c : refused) {
        SetLastError(0);
        EXPECT_FALSE(CheckInstallFolder(c.exe.c_str(), szUnsafe, MAX_PATH)) << c.exe;
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ(c.unsafe, szUnsafe) << c.exe;
    }
    EXPECT_FALSE(CheckInstallFolder(L"KV64.EXE", szUnsafe, MAX_PATH)) << "no folder at all";
}

// Gives a folder of this prefix a protected access list; what Wine keeps is read back.
bool SetFolderSddl(const std::wstring& folder, const std::wstring& sddl)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &pSD, nullptr))
        return false;
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL pDacl = nullptr;
    GetSecurityDescriptorDacl(pSD, &bPresent, &pDacl, &bDefaulted);
    DWORD dwError = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, pDacl, nullptr);
    LocalFree(pSD);
    return dwError == ERROR_SUCCESS;
}

TEST(InstallFolder, RealRefusalOfAFolderAboveThatUsersMayRename)
{
    // An administrator's folder on the system drive, and the installation inside it locked
    // down; only the rights of Everyone on the folder above change. Wine keeps an access
    // list as the file's mode bits, so it holds Everyone's writing with delete rights or
    // nothing; the rights one by one are the rule's table above.
    const std::wstring apps = L"C:\\Kelvane apps", folder = apps + L"\\Kelvane";
    CreateDirectoryW(apps.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(SetFolderSddl(folder, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;WD)"));
    const struct {
        const wchar_t* pszEveryone;  // the entry of Everyone on the folder above
        DWORD dwKept;                // rights of Everyone that must show in what is kept
        bool bSafe;
    } cases[] = {
        {L"(A;OICI;0x1301bf;;;WD)", DELETE, false},
        {L"(A;OICI;0x1200a9;;;WD)", 0, true},
    };
    for (const auto& c : cases) {
        std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)") + c.pszEveryone;
        ASSERT_TRUE(SetFolderSddl(apps, sddl)) << sddl;
        std::wstring kept = SddlOf(apps);
        std::wcout << L"folder above set to " << c.pszEveryone << L" reads " << kept << std::endl;
        DWORD dwEveryone = RightsOf(kept, L"WD");
        ASSERT_EQ(c.dwKept, dwEveryone & c.dwKept) << "Wine keeps " << c.pszEveryone;

        wchar_t szUnsafe[MAX_PATH] = L"?";
        SetLastError(0);
        int bSafe = CheckInstallFolder((folder + L"\\" + ExeName()).c_str(), szUnsafe, MAX_PATH);
        EXPECT_EQ(c.bSafe, bSafe != 0) << szUnsafe;
        if (!c.bSafe) {
            EXPECT_EQ(apps, szUnsafe);
            EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        } else {
            EXPECT_STREQ(L"", szUnsafe);
        }
    }
    SetFolderSddl(apps, L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)");
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(apps.c_str());
}

// Makes folder a junction to target ("C:\\..."); the system's error when it cannot.
DWORD MakeJunction(const std::wstring& folder, const std::wstring& target)
{
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return GetLastError();
    HANDLE h = CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    const std::wstring substitute = L"\\??\\" + target;
    const WORD cbSub = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const WORD cbPrint = static_cast<WORD>(target.size() * sizeof(wchar_t));
    std::vector<BYTE> buf(16 + cbSub + 2 + cbPrint + 2);
    WORD* pw = reinterpret_cast<WORD*>(buf.data());
    *reinterpret_cast<DWORD*>(buf.data()) = IO_REPARSE_TAG_MOUNT_POINT;
    pw[2] = static_cast<WORD>(buf.size() - 8);  // data length
    pw[4] = 0;                                  // substitute name: offset, length
    pw[5] = cbSub;
    pw[6] = static_cast<WORD>(cbSub + 2);       // print name: offset, length
    pw[7] = cbPrint;
    memcpy(buf.data() + 16, substitute.c_str(), cbSub);
    memcpy(buf.data() + 16 + cbSub + 2, target.c_str(), cbPrint);
    DWORD cb = 0;
    DWORD dwError = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr,
                                    0, &cb, nullptr)
                        ? 0
                        : GetLastError();
    CloseHandle(h);
    return dwError;
}

TEST(InstallFolder, RealJunctionsAreJudgedByTheirTargets)
{
    const struct {
        std::wstring link, target;
        bool bSafe;
    } cases[] = {
        {L"C:\\Kelvane to build", OwnFolder(), true},
        {L"C:\\Kelvane to open", L"C:\\Kelvane open", false},
    };
    for (const auto& c : cases) {
        DWORD dwError = MakeJunction(c.link, c.target);
        if (dwError) {
            RemoveDirectoryW(c.link.c_str());
            GTEST_SKIP() << "this system makes no junction (error " << dwError << ")";
        }
        DWORD dwAttributes = GetFileAttributesW(c.link.c_str());
        if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            RemoveDirectoryW(c.link.c_str());
            GTEST_SKIP() << "the junction made here does not show as a reparse point";
        }
        wchar_t szUnsafe[MAX_PATH] = L"?";
        int bSafe = CheckInstallFolder((c.link + L"\\" + ExeName()).c_str(), szUnsafe, MAX_PATH);
        EXPECT_EQ(c.bSafe, bSafe != 0) << c.link << ": " << szUnsafe;
        if (!c.bSafe)
            EXPECT_EQ(c.link, szUnsafe) << "names the junction";
        RemoveDirectoryW(c.link.c_str());
    }
}

} // namespace
