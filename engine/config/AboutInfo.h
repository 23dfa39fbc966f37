// What the About box shows: the product's identity read from a module's own version block,
// the bitness of the running build, and the check of the web address it may open.
#pragma once
#include <windows.h>
#include <stddef.h>

struct VersionFacts {
    WORD wProduct[4] = {};            // product version from the fixed part
    int bHasFixed = 0;
    wchar_t szProductName[64] = {};
    wchar_t szProductVersion[32] = {};
    wchar_t szCopyright[128] = {};
};

// Reads a VS_VERSIONINFO resource of cb bytes: the fixed part and the "ProductName",
// "ProductVersion" and "LegalCopyright" strings of the first string table. Every length is
// checked against the block; a value too long for its member is cut. Returns 1 when the
// block's root is "VS_VERSION_INFO" and it parsed, 0 otherwise (pOut is then reset).
int ParseVersionBlock(const void* pBlock, size_t cb, VersionFacts* pOut);
// The version block (resource 1 of type RT_VERSION) of hModule; 0 when there is none.
int ReadModuleVersion(HMODULE hModule, VersionFacts* pOut);
// The version to show: the "ProductVersion" string, else the fixed part's four numbers.
void GetVersionText(const VersionFacts& facts, wchar_t* pszOut, int nOut);

// Nonzero for an address the About box may hand to the browser: "http://" or "https://"
// (any case), a host of letters, digits, dots and hyphens, then optionally a port and a
// path of printable ASCII without blanks, quotes, angle brackets, backslashes, "^", "`",
// "|", "{" or "}". At most 1024 characters.
int IsWebAddress(const wchar_t* pszUrl);

// 64 or 32: the bitness of this build.
inline int BuildBits()
{
    return static_cast<int>(sizeof(void*) * 8);
}
