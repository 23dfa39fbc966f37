// Registry documents as files: export to UTF-16LE, import from UTF-16, UTF-8 or ANSI text.
#include "foundation/RegXmlTree.h"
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

std::wstring FromCodePage(UINT uCodePage, const unsigned char* pb, size_t cb)
{
    std::string str(reinterpret_cast<const char*>(pb), cb);
    for (char& c : str) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 || u == 0x7F) && !IsKeptControl(u))
            c = '.';
    }
    if (str.empty())
        return std::wstring();
    int n = MultiByteToWideChar(uCodePage, 0, str.data(), static_cast<int>(str.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring wstr(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(uCodePage, 0, str.data(), static_cast<int>(str.size()), &wstr[0], n);
    return wstr;
}

} // namespace

std::wstring DecodeRegXmlText(const std::vector<unsigned char>& bytes)
{
    size_t cb = bytes.size();
    const unsigned char* pb = bytes.data();
    if (cb >= 2 && ((pb[0] == 0xFF && pb[1] == 0xFE) || (pb[0] == 0xFE && pb[1] == 0xFF))) {
        bool bBigEndian = pb[0] == 0xFE;
        size_t nChars = (cb - 2) / 2;
        std::wstring wstr;
        wstr.reserve(nChars);
        for (size_t i = 0; i < nChars; ++i) {
            unsigned char b0 = pb[2 + 2 * i];
            unsigned char b1 = pb[3 + 2 * i];
            wchar_t c = static_cast<wchar_t>(bBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
            if (c == 0)
                break;
            wstr += c;
        }
        return wstr;
    }
    if (cb >= 3 && pb[0] == 0xEF && pb[1] == 0xBB && pb[2] == 0xBF)
        return FromCodePage(CP_UTF8, pb + 3, cb - 3);
    return FromCodePage(CP_ACP, pb, cb);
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

int ImportRegKey(HKEY hKey, const wchar_t* pszPath, XmlParseError* pError)
{
    if (!pszPath || !*pszPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(pszPath, bytes))
            return 0;
        std::wstring text = DecodeRegXmlText(bytes);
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
        if (!IsRegXmlTreeWritable(tree)) {
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        BorrowedKey key(hKey);
        key.DelAll();
        return WriteRegKeyFromTree(key, tree);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
