// Test helpers for registry documents: a scratch registry key and a scratch folder,
// both removed before and after, and whole-file reads and writes.
#pragma once
#include "foundation/RegKey.h"
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <string>
#include <vector>

// "HKCU\Software\Tessaro\KelvaneTests\<name>-<pid>", fresh and empty.
class ScratchKey {
public:
    explicit ScratchKey(const wchar_t* pszName)
    {
        wchar_t sz[128];
        _snwprintf(sz, 128, L"%s-%lu", pszName, static_cast<unsigned long>(GetCurrentProcessId()));
        sz[127] = 0;
        strName = sz;
        Remove();
        hKey = RegKey::OpenKey(Path().c_str(), 1);
    }
    ~ScratchKey()
    {
        if (hKey)
            RegCloseKey(hKey);
        Remove();
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    std::wstring Path() const { return L"HKCU\\Software\\Tessaro\\KelvaneTests\\" + strName; }
    HKEY hKey = nullptr;

private:
    void Remove()
    {
        RegKey parent(RegKey::OpenKey(L"HKCU\\Software\\Tessaro\\KelvaneTests", 1));
        parent.DelSubKey(strName.c_str());
    }
    std::wstring strName;
};

// The content of a key as sorted lines "subkey path:value name=type:data", for comparing.
inline void DumpKeyInto(HKEY hKey, const std::wstring& prefix, std::vector<std::wstring>& lines)
{
    wchar_t szName[512];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 512;
        DWORD dwType = 0;
        BYTE data[2048];
        DWORD cb = sizeof(data);
        if (RegEnumValueW(hKey, i, szName, &cch, nullptr, &dwType, data, &cb) != ERROR_SUCCESS)
            break;
        std::wstring line = prefix + L":" + szName + L"=";
        wchar_t sz[16];
        if (dwType == REG_SZ) {
            line += L"SZ:" + std::wstring(reinterpret_cast<wchar_t*>(data), cb / 2 ? cb / 2 - 1 : 0);
        } else if (dwType == REG_DWORD && cb == 4) {
            _snwprintf(sz, 16, L"%lu", *reinterpret_cast<unsigned long*>(data));
            line += L"DWORD:" + std::wstring(sz);
        } else {
            _snwprintf(sz, 16, L"T%lu:", static_cast<unsigned long>(dwType));
            line += sz;
            for (DWORD b = 0; b < cb; ++b) {
                _snwprintf(sz, 16, L"%02X", data[b]);
                line += sz;
            }
        }
        lines.push_back(line);
    }
    for (DWORD i = 0;; ++i) {
        DWORD cch = 512;
        if (RegEnumKeyExW(hKey, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY hSub = nullptr;
        if (RegOpenKeyExW(hKey, szName, 0, KEY_READ, &hSub) == ERROR_SUCCESS) {
            std::wstring sub = prefix.empty() ? std::wstring(szName) : prefix + L"\\" + szName;
            lines.push_back(sub + L"\\");
            DumpKeyInto(hSub, sub, lines);
            RegCloseKey(hSub);
        }
    }
}

inline std::wstring DumpKey(HKEY hKey)
{
    std::vector<std::wstring> lines;
    DumpKeyInto(hKey, L"", lines);
    std::sort(lines.begin(), lines.end());
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\n";
    return text;
}

// A fresh folder below the temporary folder, deleted with its files afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* pszName)
    {
        wchar_t szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        wchar_t sz[MAX_PATH];
        _snwprintf(sz, MAX_PATH, L"%s%s-%lu", szTemp, pszName, static_cast<unsigned long>(GetCurrentProcessId()));
        sz[MAX_PATH - 1] = 0;
        strPath = sz;
        Remove();
        CreateDirectoryW(strPath.c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring File(const wchar_t* pszName) const { return strPath + L"\\" + pszName; }
    const std::wstring& Path() const { return strPath; }

    // Names of the files in the folder.
    std::vector<std::wstring> List() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((strPath + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L".."))
                names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return names;
    }

private:
    void Remove()
    {
        for (const std::wstring& name : List()) {
            std::wstring path = File(name.c_str());
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(strPath.c_str());
    }
    std::wstring strPath;
};

inline std::vector<unsigned char> ReadBytes(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return bytes;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

inline bool WriteBytes(const std::wstring& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    bool bOk = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && bOk;
}

inline std::vector<unsigned char> Utf16LE(const std::wstring& text, bool bBom = true)
{
    std::vector<unsigned char> bytes;
    if (bBom) {
        bytes.push_back(0xFF);
        bytes.push_back(0xFE);
    }
    for (wchar_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    return bytes;
}

inline std::vector<unsigned char> Utf16BE(const std::wstring& text)
{
    std::vector<unsigned char> bytes = {0xFE, 0xFF};
    for (wchar_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c >> 8));
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    }
    return bytes;
}

// Text in a code page (CP_UTF8 gets its byte-order mark).
inline std::vector<unsigned char> InCodePage(const std::wstring& text, UINT uCodePage)
{
    std::vector<unsigned char> bytes;
    if (uCodePage == CP_UTF8)
        bytes = {0xEF, 0xBB, 0xBF};
    int n = WideCharToMultiByte(uCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(uCodePage, 0, text.data(), static_cast<int>(text.size()), &s[0], n, nullptr, nullptr);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return bytes;
}
