// Scratch registry keys for the settings tests: a scratch application root key and the
// machine policy key, both removed before and after each test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"

extern const wchar_t* const kScratchRoot;

struct StoredValue {
    DWORD dwType = 0;
    std::vector<BYTE> data;
    bool operator==(const StoredValue& o) const { return dwType == o.dwType && data == o.data; }
};

// Removes a key path with everything below it.
void DeleteKeyPath(const wchar_t* pszParent, const wchar_t* pszChild);
// Opens or creates pszPath (relative to the scratch root when it has no root name).
HKEY CreatePath(const std::wstring& path);
void PutRaw(HKEY h, const wchar_t* pszName, DWORD dwType, const void* p, DWORD cb);
void PutText(HKEY h, const wchar_t* pszName, const std::wstring& text, DWORD dwType = REG_SZ);
void PutDwordRaw(HKEY h, const wchar_t* pszName, DWORD dw);
// Value as stored; dwType REG_NONE with no data, and false, when it is missing.
bool GetRaw(HKEY h, const wchar_t* pszName, StoredValue* pv);
// Every value of a key by name.
std::vector<std::pair<std::wstring, StoredValue>> AllValues(HKEY h);

// Fixture: the scratch root registered as the application root key; scratch root and
// machine policy key absent at start and at end.
class ScratchKeys : public ::testing::Test {
protected:
    AppInstance app{GetModuleHandleW(nullptr), L"settings-test"};
    void SetUp() override;
    void TearDown() override;
    static void Clean();
};
