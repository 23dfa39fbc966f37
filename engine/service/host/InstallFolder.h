// Whether the folder the service runs from, and the deliverables in it, are safe from every
// account but the system's and the administrators': a LocalSystem service must not run a
// file that a user could replace.
#pragma once
#include <windows.h>

// Rights over a deliverable or its folder that let an account change what the service runs:
// write or append data (in a folder: add a file or a subfolder), delete it or a child, change
// its access list or owner, and the generic rights that include them.
const DWORD kInstallUnsafeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                   WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Rights over a folder above it that let an account move it (or a child) away and put
// another in its place: rename it (DELETE), delete or rename a child, change its access
// list or owner. A root cannot be renamed: there DELETE does not count.
const DWORD kInstallUnsafeParentRights = DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// One folder on a path, from the root down, as the file system showed it.
struct InstallPathStep {
    PSECURITY_DESCRIPTOR pSD;         // owner and access list of the folder itself; null: unreadable
    int bLink;                        // a junction or mount point
    const InstallPathStep* pTarget;   // a link's target path, from its root; null: unknown
    int nTarget;
};

// The rule on a path, descriptors in, verdict out. pSteps runs from the root (0) to the
// folder the service runs from (nSteps - 1), which must be safe against kInstallUnsafeRights
// and every folder above it against kInstallUnsafeParentRights. A link is judged on its own
// descriptor in its place and on its target's path with the same rule, where the target
// takes the link's place; a link whose target is unknown, or links nested deeper than
// kInstallMaxLinks, are refused. -1 when the path is safe, else the index in pSteps of the
// first step refused (a link whose target is refused names the link).
const int kInstallMaxLinks = 8;
int FindUnsafeInstallStep(const InstallPathStep* pSteps, int nSteps, const PSID* ppTrusted, int nTrusted);

// The decision on one security descriptor: nonzero when only trusted accounts (ppTrusted,
// nTrusted SIDs) can use dwRights on the object. 0 when the owner is not trusted (an owner
// may always rewrite the access list) or missing, when the access list is missing or null
// (everyone may do everything), or when an allowing entry that applies to the object itself
// grants one of dwRights to an account that is not trusted. Entries that only pass down to
// new children (inherit-only) are skipped, so is CREATOR OWNER, which no account carries; an
// OWNER RIGHTS entry counts for the owner. Denying entries are not weighed (which can only
// make the answer stricter). pszWho, when given, receives the SID of the first offender as
// text (nWho characters).
int IsSecuredAgainstOthers(PSECURITY_DESCRIPTOR pSD, DWORD dwRights, const PSID* ppTrusted, int nTrusted,
                           wchar_t* pszWho = nullptr, int nWho = 0);

// The same on an SDDL string; 0 also when the string is not a valid descriptor.
int IsSddlSecuredAgainstOthers(const wchar_t* pszSddl, DWORD dwRights, const PSID* ppTrusted, int nTrusted);

// The real check before installing from the folder of pszExePath: the path down to that
// folder by FindUnsafeInstallStep (junctions and mount points followed; a folder not made
// yet is judged by the deepest one that exists), then the service host executable, the
// engine library, the hook library and the configuration utility (the files that exist). Trusted: SYSTEM, Administrators,
// TrustedInstaller, and the installing account itself when it is a member of Administrators.
// 0 when something is not safe or its security cannot be read: pszUnsafe receives its path
// (nUnsafe characters) and the last error is ERROR_ACCESS_DENIED (or the read's error).
int CheckInstallFolder(const wchar_t* pszExePath, wchar_t* pszUnsafe, int nUnsafe);
