// Registry documents as files: export to UTF-16LE, import from UTF-16, UTF-8 or ANSI text.
#include "foundation/RegXmlTree.h"
#include "foundation/XmlTreeRes.h"
#include <new>
#include <stdio.h>
#include <wchar.h>

namespace {

// Settings files are a few kilobytes; anything beyond this is not one.
const DWORD kMaxFileBytes = 16 * 1024 * 1024;

// Lends a caller's key handle to a RegKey without taking it over.
class BorrowedKey : public RegKey {
public:
    explicit BorrowedKey(HKEY h) : RegKey(h) {}
    ~BorrowedKey() override { hKey = nullptr; }
};

bool ReadWholeFile(const wchar_t* pszPath, std::vector<unsigned char>& bytes)
{
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool bOk = GetFileSizeEx(h, &size) != 0;
    DWORD dwError = bOk ? ERROR_SUCCESS : GetLastError();
    if (bOk && size.QuadPart > kMaxFileBytes) {
        bOk = false;
        dwError = ERROR_FILE_TOO_LARGE;
    }
    if (bOk) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD cbDone = 0;
        while (bOk && cbDone < bytes.size()) {
            DWORD cbRead = 0;
            if (!ReadFile(h, bytes.data() + cbDone, static_cast<DWORD>(bytes.size()) - cbDone, &cbRead, nullptr)) {
                bOk = false;
                dwError = GetLastError();
            } else if (cbRead == 0) {
                bytes.resize(cbDone);
            }
            cbDone += cbRead;
        }
    }
    CloseHandle(h);
    if (!bOk)
        SetLastError(dwError);
    return bOk;
}

// Writes the data to a new file beside pszPath, then moves it over pszPath in one step.
// On failure the temporary file is removed and pszPath is untouched.
bool WriteFileReplacing(const wchar_t* pszPath, const void* pData, DWORD cbData)
{
    // Replacing would succeed on some systems where writing would not: a read-only file
    // stays, and so does a folder of that name.
    DWORD dwAttr = GetFileAttributesW(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::wstring strPath(pszPath);
    size_t nSep = strPath.find_last_of(L"\\/:");
    std::wstring strFolder = nSep == std::wstring::npos ? std::wstring() : strPath.substr(0, nSep + 1);
    std::wstring strTemp;
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD dwSeed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int nTry = 0; nTry < 64 && h == INVALID_HANDLE_VALUE; ++nTry) {
        wchar_t szName[16];
        _snwprintf(szName, 16, L"~kv%04X.tmp", static_cast<unsigned>((dwSeed + static_cast<DWORD>(nTry) * 7919u) & 0xFFFF));
        szName[15] = 0;
        strTemp = strFolder + szName;
        h = CreateFileW(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const BYTE* pb = static_cast<const BYTE*>(pData);
    DWORD cbDone = 0;
    bool bOk = true;
    while (bOk && cbDone < cbData) {
        DWORD cbWritten = 0;
        bOk = WriteFile(h, pb + cbDone, cbData - cbDone, &cbWritten, nullptr) && cbWritten > 0;
        cbDone += cbWritten;
    }
    bOk = bOk && FlushFileBuffers(h);
    DWORD dwError = bOk ? ERROR_SUCCESS : GetLastError();
    CloseHandle(h);
    if (bOk && !MoveFileExW(strTemp.c_str(), pszPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        bOk = false;
        dwError = GetLastError();
    }
    if (!bOk) {
        DeleteFileW(strTemp.c_str());
        SetLastError(dwError ? dwError : ERROR_WRITE_FAULT);
    }
    return bOk;
}

bool IsKeptControl(unsigned char c)
{
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 0x1A;
}

// The bytes in the code page, after the control characters of 8-bit text became ".".
std::wstring FromCodePage(UINT uCodePage, const std::string& str)
{
    if (str.empty())
        return std::wstring();
    int n = MultiByteToWideChar(uCodePage, 0, str.data(), static_cast<int>(str.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring wstr(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(uCodePage, 0, str.data(), static_cast<int>(str.size()), &wstr[0], n);
    return wstr;
}

std::string Kept8Bit(const unsigned char* pb, size_t cb)
{
    std::string str(reinterpret_cast<const char*>(pb), cb);
    for (char& c : str) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 || u == 0x7F) && !IsKeptControl(u))
            c = '.';
    }
    return str;
}

// Offset of the first byte that does not belong to a well-formed UTF-8 sequence (no
// overlong forms, no surrogates, nothing beyond U+10FFFF); the size when all do.
size_t FirstBadUtf8(const std::string& str)
{
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(str.data());
    size_t cb = str.size();
    for (size_t i = 0; i < cb;) {
        unsigned char c = pb[i];
        size_t nMore = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80)
            nMore = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            nMore = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            nMore = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nMore = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else
            return i;
        if (i + nMore >= cb + (nMore ? 0 : 1))
            return i;
        for (size_t k = 1; k <= nMore; ++k) {
            unsigned char t = pb[i + k];
            if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF))
                return i;
        }
        i += nMore + 1;
    }
    return cb;
}

struct NamedCodePage {
    const char* pszName;
    UINT uCodePage;
};

// Encodings a declaration may name, besides "UTF-8" and the "windows-", "cp" and
// "ISO-8859-" families.
const NamedCodePage kCodePages[] = {
    {"us-ascii", 20127}, {"ascii", 20127},   {"latin1", 28591},     {"shift_jis", 932}, {"gb2312", 936},
    {"gbk", 936},        {"big5", 950},      {"euc-kr", 51949},     {"koi8-r", 20866},  {"koi8-u", 21866},
    {"euc-jp", 20932},   {"iso-2022-jp", 50220},
};

// The code page an encoding name stands for; 0 when unknown, CP_UTF8 for UTF-8, and
// 1200 for the UTF-16 names.
UINT CodePageOfName(const std::string& strName)
{
    std::string s;
    for (char c : strName)
        s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (s == "utf-8" || s == "utf8")
        return CP_UTF8;
    if (s == "utf-16" || s == "utf-16le" || s == "utf-16be" || s == "ucs-2")
        return 1200;
    for (const NamedCodePage& n : kCodePages)
        if (s == n.pszName)
            return n.uCodePage;
    unsigned int u = 0;
    char cEnd = 0;
    if ((sscanf(s.c_str(), "windows-%u%c", &u, &cEnd) == 1 || sscanf(s.c_str(), "cp%u%c", &u, &cEnd) == 1) && u >= 874 &&
        u <= 1258)
        return u;
    if (sscanf(s.c_str(), "iso-8859-%u%c", &u, &cEnd) == 1 && u >= 1 && u <= 15 && u != 12)
        return 28590 + u;
    return 0;
}

// The "encoding" of an XML declaration at the start of 8-bit text; false when none.
bool DeclaredEncoding(const std::string& str, std::string& strEncoding)
{
    size_t i = 0;
    while (i < str.size() && (str[i] == ' ' || str[i] == '\t' || str[i] == '\r' || str[i] == '\n'))
        ++i;
    if (str.compare(i, 5, "<?xml") != 0)
        return false;
    size_t nEnd = str.find("?>", i);
    if (nEnd == std::string::npos)
        return false;
    std::string decl = str.substr(i + 5, nEnd - i - 5);
    size_t nAt = decl.find("encoding");
    if (nAt == std::string::npos)
        return false;
    size_t k = nAt + 8;
    while (k < decl.size() && (decl[k] == ' ' || decl[k] == '\t'))
        ++k;
    if (k >= decl.size() || decl[k] != '=')
        return false;
    ++k;
    while (k < decl.size() && (decl[k] == ' ' || decl[k] == '\t'))
        ++k;
    if (k >= decl.size() || (decl[k] != '"' && decl[k] != '\''))
        return false;
    size_t nClose = decl.find(decl[k], k + 1);
    if (nClose == std::string::npos)
        return false;
    strEncoding = decl.substr(k + 1, nClose - k - 1);
    return true;
}

unsigned int LineAt(const std::string& str, size_t nPos)
{
    unsigned int nLine = 1;
    for (size_t i = 0; i < nPos && i < str.size(); ++i)
        if (str[i] == '\n')
            ++nLine;
    return nLine;
}

int EncodingFault(XmlParseError* pError, int nStringId, unsigned int nLine, const std::string& strName, DWORD dwError)
{
    SetLastError(dwError);
    if (pError) {
        *pError = XmlParseError();
        pError->nStringId = nStringId;
        pError->nLine = nLine;
        size_t n = 0;
        for (; n < strName.size() && n < 255; ++n)
            pError->szName[n] = static_cast<wchar_t>(static_cast<unsigned char>(strName[n]));
        pError->szName[n] = 0;
    }
    return 0;
}

// Strict UTF-8, or the fault naming it.
int FromUtf8(const std::string& str, std::wstring& text, XmlParseError* pError)
{
    size_t nBad = FirstBadUtf8(str);
    if (nBad < str.size())
        return EncodingFault(pError, IDS_XML_NOT_IN_ENCODING, LineAt(str, nBad), "UTF-8", ERROR_NO_UNICODE_TRANSLATION);
    text = FromCodePage(CP_UTF8, str);
    return 1;
}

} // namespace

int DecodeRegXmlText(const std::vector<unsigned char>& bytes, std::wstring& text, XmlParseError* pError)
{
    text.clear();
    size_t cb = bytes.size();
    const unsigned char* pb = bytes.data();
    if (cb >= 2 && ((pb[0] == 0xFF && pb[1] == 0xFE) || (pb[0] == 0xFE && pb[1] == 0xFF))) {
        bool bBigEndian = pb[0] == 0xFE;
        size_t nChars = (cb - 2) / 2;
        text.reserve(nChars);
        for (size_t i = 0; i < nChars; ++i) {
            unsigned char b0 = pb[2 + 2 * i];
            unsigned char b1 = pb[3 + 2 * i];
            wchar_t c = static_cast<wchar_t>(bBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
            if (c == 0)
                break;
            text += c;
        }
        return 1;
    }
    if (cb >= 3 && pb[0] == 0xEF && pb[1] == 0xBB && pb[2] == 0xBF)
        return FromUtf8(Kept8Bit(pb + 3, cb - 3), text, pError);
    std::string str = Kept8Bit(pb, cb);
    std::string strEncoding;
    if (DeclaredEncoding(str, strEncoding)) {
        UINT uCodePage = CodePageOfName(strEncoding);
        if (uCodePage == CP_UTF8)
            return FromUtf8(str, text, pError);
        if (uCodePage == 1200)
            return EncodingFault(pError, IDS_XML_NOT_IN_ENCODING, 1, strEncoding, ERROR_INVALID_DATA);
        if (!uCodePage || !IsValidCodePage(uCodePage))
            return EncodingFault(pError, IDS_XML_UNKNOWN_ENCODING, 1, strEncoding, ERROR_INVALID_DATA);
        text = FromCodePage(uCodePage, str);
        return 1;
    }
    if (FirstBadUtf8(str) == str.size())
        text = FromCodePage(CP_UTF8, str);
    else
        text = FromCodePage(CP_ACP, str);
    return 1;
}

int ExportRegXmlTree(const RegXmlTree& tree, const wchar_t* pszPath)
{
    if (!pszPath || !*pszPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        wchar_t* pszCount = nullptr;
        size_t nChars = tree.Put(pszCount);
        // The byte-order mark takes the place of the terminating zero in the file.
        std::vector<wchar_t> text(nChars + 1);
        text[0] = 0xFEFF;
        wchar_t* pszOut = &text[1];
        tree.Put(pszOut);
        return WriteFileReplacing(pszPath, text.data(), static_cast<DWORD>(nChars * sizeof(wchar_t))) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

int ExportRegKey(HWND, HKEY hKey, const wchar_t* pszPath)
{
    if (!hKey) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    try {
        RegXmlTree tree;
        BorrowedKey key(hKey);
        ReadRegKeyToTree(key, tree);
        return ExportRegXmlTree(tree, pszPath);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

int ImportRegKeyWith(HKEY hKey, const wchar_t* pszPath, XmlParseError* pError, RegWriteOps& ops)
{
    if (pError)
        *pError = XmlParseError();
    if (!pszPath || !*pszPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(pszPath, bytes))
            return 0;
        std::wstring text;
        if (!DecodeRegXmlText(bytes, text, pError))
            return 0;
        if (text.empty()) {
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        if (!hKey) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        RegXmlTree tree;
        const wchar_t* pszText = text.c_str();
        if (!tree.Get(pszText, pError))
            return 0;
        RegImage image;
        if (!BuildRegImage(tree, image, pError))
            return 0;
        return ReplaceRegKeyContent(hKey, image, ops);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

int ImportRegKey(HKEY hKey, const wchar_t* pszPath, XmlParseError* pError)
{
    RegWriteOps ops;
    return ImportRegKeyWith(hKey, pszPath, pError, ops);
}
