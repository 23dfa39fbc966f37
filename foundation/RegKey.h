// RegKey: owner of one registry key handle, opened from text paths such as
// "HKLM\SOFTWARE\Tessaro\Kelvane"; typed values written only when they change.
#pragma once
#include <windows.h>

class RegKey {
public:
    HKEY hKey = nullptr;
    DWORD dwEnumIndex = 0;

    RegKey() = default;
    explicit RegKey(HKEY h) : hKey(h) {}
    virtual ~RegKey();
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Opens every level of a text path for reading, or opens-or-creates it for writing.
    // A path of a root name alone yields the predefined root handle. Null on failure;
    // nothing stays open then.
    static HKEY OpenKey(const wchar_t* pszPath, int bCreate);
    // One open (KEY_READ) or open-or-create (KEY_ALL_ACCESS) of a path relative to hParent.
    static HKEY OpenKey(HKEY hParent, const wchar_t* pszSubPath, int bCreate);

    // Joins pszPath and pszPath2 as "%s\%s" and opens the result; keeps the handle.
    int Open(const wchar_t* pszPath, const wchar_t* pszPath2, int bCreate);
    void Close();
    int IsOpen() const { return hKey != nullptr; }
    int Flush();

    // Length of the text left in the buffer; see the class notes for the default rules.
    int GetStr(const wchar_t* pszName, wchar_t* pszBuf, int nBufChars, const wchar_t* pszDefault);
    int GetBin(const wchar_t* pszName, void* pBuf, DWORD cbBuf, DWORD* pdwType);
    int PutDword(const wchar_t* pszName, DWORD dwValue, int bOnlyIfChanged);
    int PutStr(const wchar_t* pszName, const wchar_t* pszText, int bOnlyIfChanged);
    int PutBin(const wchar_t* pszName, const void* pData, DWORD cbData, DWORD dwType);
    int DelValue(const wchar_t* pszName);

    // Deletes the subkey and everything below it; nonzero when it is gone afterwards.
    int DelSubKey(const wchar_t* pszSubKey);
    // Empties the key: every subkey, the default value and every value. Always 1.
    int DelAll();

    static int IsPredefinedRoot(HKEY h);
};

// Nonzero when this process may create keys under "HKLM\Software".
int IsPowerUser();
