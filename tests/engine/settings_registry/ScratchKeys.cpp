// Scratch registry keys for the settings tests.
#include "ScratchKeys.h"
#include "engine/settings/Policy.h"

const wchar_t* const kScratchRoot = L"HKCU\\Software\\KelvaneTest\\Settings";

void DeleteKeyPath(const wchar_t* pszParent, const wchar_t* pszChild)
{
    RegKey parent;
    if (parent.Open(pszParent, nullptr, 0)) {
        parent.Close();
        ASSERT_TRUE(parent.Open(pszParent, nullptr, 1));
        ASSERT_TRUE(parent.DelSubKey(pszChild));
    }
}

HKEY CreatePath(const std::wstring& path)
{
    std::wstring full = path.rfind(L"HK", 0) == 0 ? path : std::wstring(kScratchRoot) + L"\\" + path;
    HKEY h = RegKey::OpenKey(full.c_str(), 1);
    EXPECT_NE(nullptr, h) << "cannot create the scratch key";
    return h;
}

void PutRaw(HKEY h, const wchar_t* pszName, DWORD dwType, const void* p, DWORD cb)
{
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, pszName, 0, dwType, static_cast<const BYTE*>(p), cb));
}

void PutText(HKEY h, const wchar_t* pszName, const std::wstring& text, DWORD dwType)
{
    PutRaw(h, pszName, dwType, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void PutDwordRaw(HKEY h, const wchar_t* pszName, DWORD dw)
{
    PutRaw(h, pszName, REG_DWORD, &dw, sizeof(dw));
}

bool GetRaw(HKEY h, const wchar_t* pszName, StoredValue* pv)
{
    *pv = StoredValue();
    DWORD cb = 0;
    if (RegQueryValueExW(h, pszName, nullptr, &pv->dwType, nullptr, &cb) != ERROR_SUCCESS)
        return false;
    pv->data.resize(cb);
    return RegQueryValueExW(h, pszName, nullptr, &pv->dwType, cb ? pv->data.data() : nullptr, &cb) == ERROR_SUCCESS;
}

std::vector<std::pair<std::wstring, StoredValue>> AllValues(HKEY h)
{
    std::vector<std::pair<std::wstring, StoredValue>> v;
    for (DWORD i = 0;; ++i) {
        wchar_t szName[260];
        DWORD cch = 260;
        if (RegEnumValueW(h, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        StoredValue sv;
        GetRaw(h, szName, &sv);
        v.emplace_back(szName, sv);
    }
    return v;
}

void ScratchKeys::Clean()
{
    DeleteKeyPath(L"HKCU\\Software\\KelvaneTest", L"Settings");
    DeleteKeyPath(L"HKLM\\SOFTWARE\\Policies\\Tessaro", L"Kelvane");
}

void ScratchKeys::SetUp()
{
    Clean();
    app.SetAppRootKey(kScratchRoot);
    ProductInfo::EnterApp(&app);
}

void ScratchKeys::TearDown()
{
    ProductInfo::LeaveApp(&app);
    Clean();
}
