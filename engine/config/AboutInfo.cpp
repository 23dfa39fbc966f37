// The About box's facts: version block parsing and the web address check.
#include "engine/config/AboutInfo.h"
#include <string.h>
#include <wchar.h>

namespace {

// One node of a version block: length, value length, type, key, value, children. Offsets
// are from the start of the block; every part is checked to lie inside its parent.
struct VerNode {
    size_t nStart = 0;
    size_t nEnd = 0;         // end of the node (start + its length)
    size_t nValue = 0;       // offset of the value
    size_t cbValue = 0;      // bytes of the value, bounded by the node
    size_t nChildren = 0;    // offset of the first child
    size_t nKey = 0;         // offset of the key's first character
    size_t cchKey = 0;
};

size_t Align4(size_t n)
{
    return (n + 3) & ~static_cast<size_t>(3);
}

WORD ReadWord(const BYTE* p, size_t n)
{
    return static_cast<WORD>(p[n] | (p[n + 1] << 8));
}

// Reads the node at nAt, which must end by nLimit. Text values (type 1) count their length
// in characters, binary ones in bytes.
bool ReadNode(const BYTE* p, size_t nAt, size_t nLimit, VerNode* pNode)
{
    if (nAt + 6 > nLimit)
        return false;
    const size_t cbNode = ReadWord(p, nAt);
    const size_t nValueLen = ReadWord(p, nAt + 2);
    const WORD wType = ReadWord(p, nAt + 4);
    if (cbNode < 6 || nAt + cbNode > nLimit)
        return false;
    pNode->nStart = nAt;
    pNode->nEnd = nAt + cbNode;
    size_t nKey = nAt + 6;
    size_t nChar = nKey;
    while (nChar + 2 <= pNode->nEnd && ReadWord(p, nChar) != 0)
        nChar += 2;
    if (nChar + 2 > pNode->nEnd)
        return false;  // the key has no terminator inside the node
    pNode->nKey = nKey;
    pNode->cchKey = (nChar - nKey) / 2;
    pNode->nValue = Align4(nChar + 2);
    if (pNode->nValue > pNode->nEnd)
        pNode->nValue = pNode->nEnd;
    size_t cbValue = wType == 1 ? nValueLen * 2 : nValueLen;
    if (pNode->nValue + cbValue > pNode->nEnd)
        cbValue = pNode->nEnd - pNode->nValue;
    pNode->cbValue = cbValue;
    pNode->nChildren = Align4(pNode->nValue + cbValue);
    if (pNode->nChildren > pNode->nEnd)
        pNode->nChildren = pNode->nEnd;
    return true;
}

bool KeyIs(const BYTE* p, const VerNode& node, const wchar_t* psz)
{
    const size_t n = wcslen(psz);
    if (node.cchKey != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (ReadWord(p, node.nKey + 2 * i) != static_cast<WORD>(psz[i]))
            return false;
    return true;
}

// Copies a text value: up to its terminator or its end, cut to nOut - 1 characters.
void CopyText(const BYTE* p, const VerNode& node, wchar_t* pszOut, size_t nOut)
{
    size_t n = 0;
    for (size_t at = node.nValue; at + 2 <= node.nValue + node.cbValue && n + 1 < nOut; at += 2) {
        const WORD w = ReadWord(p, at);
        if (!w)
            break;
        pszOut[n++] = static_cast<wchar_t>(w);
    }
    pszOut[n] = 0;
}

void ReadStrings(const BYTE* p, const VerNode& table, VersionFacts* pOut)
{
    VerNode str;
    for (size_t at = table.nChildren; ReadNode(p, at, table.nEnd, &str); at = Align4(str.nEnd)) {
        if (KeyIs(p, str, L"ProductName"))
            CopyText(p, str, pOut->szProductName, sizeof(pOut->szProductName) / sizeof(wchar_t));
        else if (KeyIs(p, str, L"ProductVersion"))
            CopyText(p, str, pOut->szProductVersion, sizeof(pOut->szProductVersion) / sizeof(wchar_t));
        else if (KeyIs(p, str, L"LegalCopyright"))
            CopyText(p, str, pOut->szCopyright, sizeof(pOut->szCopyright) / sizeof(wchar_t));
    }
}

bool IsHostChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
           c == L'-';
}

bool IsPathChar(wchar_t c)
{
    if (c <= L' ' || c > L'~')
        return false;
    return !wcschr(L"\"'<>\\^`|{}", c);
}

} // namespace

int ParseVersionBlock(const void* pBlock, size_t cb, VersionFacts* pOut)
{
    *pOut = VersionFacts();
    const BYTE* p = static_cast<const BYTE*>(pBlock);
    VerNode root;
    if (!p || !ReadNode(p, 0, cb, &root) || !KeyIs(p, root, L"VS_VERSION_INFO"))
        return 0;
    if (root.cbValue >= sizeof(VS_FIXEDFILEINFO)) {
        VS_FIXEDFILEINFO fixed;
        memcpy(&fixed, p + root.nValue, sizeof(fixed));
        if (fixed.dwSignature == VS_FFI_SIGNATURE) {
            pOut->wProduct[0] = HIWORD(fixed.dwProductVersionMS);
            pOut->wProduct[1] = LOWORD(fixed.dwProductVersionMS);
            pOut->wProduct[2] = HIWORD(fixed.dwProductVersionLS);
            pOut->wProduct[3] = LOWORD(fixed.dwProductVersionLS);
            pOut->bHasFixed = 1;
        }
    }
    VerNode child;
    for (size_t at = root.nChildren; ReadNode(p, at, root.nEnd, &child); at = Align4(child.nEnd)) {
        if (KeyIs(p, child, L"StringFileInfo")) {
            VerNode table;
            if (ReadNode(p, child.nChildren, child.nEnd, &table))
                ReadStrings(p, table, pOut);
            break;
        }
    }
    return 1;
}

int ReadModuleVersion(HMODULE hModule, VersionFacts* pOut)
{
    *pOut = VersionFacts();
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));  // RT_VERSION
    if (!hRes)
        return 0;
    HGLOBAL hData = LoadResource(hModule, hRes);
    const void* pData = hData ? LockResource(hData) : nullptr;
    if (!pData)
        return 0;
    return ParseVersionBlock(pData, SizeofResource(hModule, hRes), pOut);
}

void GetVersionText(const VersionFacts& facts, wchar_t* pszOut, int nOut)
{
    if (nOut <= 0)
        return;
    if (facts.szProductVersion[0]) {
        wcsncpy(pszOut, facts.szProductVersion, static_cast<size_t>(nOut) - 1);
        pszOut[nOut - 1] = 0;
    } else if (facts.bHasFixed) {
        _snwprintf(pszOut, static_cast<size_t>(nOut) - 1, L"%u.%u.%u.%u", facts.wProduct[0], facts.wProduct[1],
                   facts.wProduct[2], facts.wProduct[3]);
        pszOut[nOut - 1] = 0;
    } else {
        pszOut[0] = 0;
    }
}

int IsWebAddress(const wchar_t* pszUrl)
{
    if (!pszUrl || wcslen(pszUrl) > 1024)
        return 0;
    const wchar_t* p = nullptr;
    if (_wcsnicmp(pszUrl, L"https://", 8) == 0)
        p = pszUrl + 8;
    else if (_wcsnicmp(pszUrl, L"http://", 7) == 0)
        p = pszUrl + 7;
    else
        return 0;
    const wchar_t* pHost = p;
    while (IsHostChar(*p))
        ++p;
    if (p == pHost || *pHost == L'.' || *pHost == L'-')
        return 0;
    if (*p == L':') {
        const wchar_t* pPort = ++p;
        while (*p >= L'0' && *p <= L'9')
            ++p;
        if (p == pPort || p - pPort > 5)
            return 0;
    }
    if (*p && *p != L'/' && *p != L'?' && *p != L'#')
        return 0;
    for (; *p; ++p)
        if (!IsPathChar(*p))
            return 0;
    return 1;
}
