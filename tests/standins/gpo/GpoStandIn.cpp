// Test stand-in for the system's Group Policy Object: an in-process COM server whose GPOs
// live in the registry of the current user (layout in GpoStandIn.h). Never shipped.
#include "tests/standins/gpo/GpoStandIn.h"
#include <windows.h>
#include <objbase.h>
#include <gpedit.h>
#include <new>
#include <string>
#include <stdio.h>
#include <wchar.h>

namespace {

const CLSID kClsid = {0xEA502722, 0xA23D, 0x11D1, {0xA7, 0xD3, 0x00, 0x00, 0xF8, 0x75, 0x71, 0xE3}};
const IID kIid = {0xEA502723, 0xA23D, 0x11D1, {0xA7, 0xD3, 0x00, 0x00, 0xF8, 0x75, 0x71, 0xE3}};

volatile LONG nObjects = 0;

DWORD ReadDword(HKEY hKey, const wchar_t* pszName, DWORD dwDefault)
{
    DWORD dw = 0;
    DWORD cb = sizeof(dw);
    DWORD dwType = 0;
    if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dw), &cb) != ERROR_SUCCESS ||
        dwType != REG_DWORD)
        return dwDefault;
    return dw;
}

bool ReadText(HKEY hKey, const wchar_t* pszName, wchar_t* psz, DWORD nChars)
{
    DWORD cb = (nChars - 1) * sizeof(wchar_t);
    psz[0] = 0;
    if (RegQueryValueExW(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(psz), &cb) != ERROR_SUCCESS)
        return false;
    psz[cb / sizeof(wchar_t)] = 0;
    return true;
}

HRESULT CopyOut(const wchar_t* psz, LPOLESTR pszOut, int nMax)
{
    if (!pszOut || nMax <= 0)
        return E_INVALIDARG;
    if (wcslen(psz) >= static_cast<size_t>(nMax))
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    wcscpy(pszOut, psz);
    return S_OK;
}

const wchar_t* const kSections[] = {L"Machine", L"User"};

// Copies the sections of the GPO key into its "AtOpen" subkey, replacing an older copy.
void KeepSectionsAtOpen(HKEY hGpo)
{
    RegDeleteTreeW(hGpo, L"AtOpen");
    for (const wchar_t* pszSection : kSections) {
        HKEY hSection = nullptr;
        if (RegOpenKeyExW(hGpo, pszSection, 0, KEY_READ, &hSection) != ERROR_SUCCESS)
            continue;
        RegCloseKey(hSection);
        HKEY hCopy = nullptr;
        const std::wstring copy = std::wstring(L"AtOpen\\") + pszSection;
        if (RegCreateKeyExW(hGpo, copy.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hCopy, nullptr) ==
            ERROR_SUCCESS) {
            RegCopyTreeW(hGpo, pszSection, hCopy);
            RegCloseKey(hCopy);
        }
    }
}

// Puts the sections back as KeepSectionsAtOpen found them (emptied when they were missing).
void RestoreSectionsAtOpen(HKEY hGpo)
{
    for (const wchar_t* pszSection : kSections) {
        HKEY hSection = nullptr;
        if (RegOpenKeyExW(hGpo, pszSection, 0, KEY_ALL_ACCESS, &hSection) != ERROR_SUCCESS)
            continue;
        RegDeleteTreeW(hSection, nullptr);
        const std::wstring copy = std::wstring(L"AtOpen\\") + pszSection;
        RegCopyTreeW(hGpo, copy.c_str(), hSection);
        RegCloseKey(hSection);
    }
}

void GuidText(const GUID* pGuid, wchar_t* psz, int n)
{
    if (!pGuid || !StringFromGUID2(*pGuid, psz, n))
        wcscpy(psz, L"null");
}

class StandInGPO : public IGroupPolicyObject {
public:
    StandInGPO() { InterlockedIncrement(&nObjects); }
    virtual ~StandInGPO()
    {
        if (hGpo)
            RegCloseKey(hGpo);
        InterlockedDecrement(&nObjects);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIid)) {
            *ppv = static_cast<IGroupPolicyObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&nRefs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG n = InterlockedDecrement(&nRefs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    STDMETHODIMP New(LPOLESTR, LPOLESTR, DWORD) override { return E_NOTIMPL; }

    STDMETHODIMP OpenDSGPO(LPOLESTR pszPath, DWORD dwFlags) override
    {
        if (!pszPath || hGpo)
            return E_INVALIDARG;
        HKEY hRoot = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KV_GPO_STANDIN_ROOT, 0, KEY_READ, &hRoot) != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        HRESULT hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        wchar_t szName[256];
        for (DWORD i = 0;; ++i) {
            DWORD cch = 256;
            if (RegEnumKeyExW(hRoot, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            HKEY hGpoKey = nullptr;
            if (RegOpenKeyExW(hRoot, szName, 0, KEY_ALL_ACCESS, &hGpoKey) != ERROR_SUCCESS)
                continue;
            wchar_t szPath[1024];
            if (ReadText(hGpoKey, L"Path", szPath, 1024) && _wcsicmp(szPath, pszPath) == 0) {
                DWORD dwFail = ReadDword(hGpoKey, L"FailOpen", 0);
                if (dwFail) {
                    hr = static_cast<HRESULT>(dwFail);
                    RegCloseKey(hGpoKey);
                } else {
                    hGpo = hGpoKey;
                    wcscpy(szGpoName, szName);
                    dwOpenFlags = dwFlags;
                    if (dwFlags & GPO_OPEN_LOAD_REGISTRY)
                        KeepSectionsAtOpen(hGpo);
                    hr = S_OK;
                }
                break;
            }
            RegCloseKey(hGpoKey);
        }
        RegCloseKey(hRoot);
        return hr;
    }

    STDMETHODIMP OpenLocalMachineGPO(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OpenRemoteMachineGPO(LPOLESTR, DWORD) override { return E_NOTIMPL; }

    STDMETHODIMP Save(BOOL bMachine, BOOL bAdd, GUID* pGuidExtension, GUID* pGuid) override
    {
        if (!hGpo)
            return E_UNEXPECTED;
        DWORD dwCount = ReadDword(hGpo, L"SaveCount", 0) + 1;
        RegSetValueExW(hGpo, L"SaveCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwCount), sizeof(dwCount));
        wchar_t szExt[64];
        wchar_t szTool[64];
        GuidText(pGuidExtension, szExt, 64);
        GuidText(pGuid, szTool, 64);
        wchar_t szLast[256];
        _snwprintf(szLast, 256, L"machine=%d add=%d ext=%s tool=%s", bMachine ? 1 : 0, bAdd ? 1 : 0, szExt, szTool);
        szLast[255] = 0;
        RegSetValueExW(hGpo, L"LastSave", 0, REG_SZ, reinterpret_cast<const BYTE*>(szLast),
                       static_cast<DWORD>((wcslen(szLast) + 1) * sizeof(wchar_t)));
        const HRESULT hr = static_cast<HRESULT>(ReadDword(hGpo, L"FailSave", S_OK));
        if (FAILED(hr) && (dwOpenFlags & GPO_OPEN_LOAD_REGISTRY))
            RestoreSectionsAtOpen(hGpo);
        return hr;
    }

    STDMETHODIMP Delete() override { return E_NOTIMPL; }

    STDMETHODIMP GetName(LPOLESTR pszName, int cchMaxLength) override
    {
        return hGpo ? CopyOut(szGpoName, pszName, cchMaxLength) : E_UNEXPECTED;
    }

    STDMETHODIMP GetDisplayName(LPOLESTR pszName, int cchMaxLength) override
    {
        if (!hGpo)
            return E_UNEXPECTED;
        wchar_t sz[1024];
        ReadText(hGpo, L"DisplayName", sz, 1024);
        return CopyOut(sz, pszName, cchMaxLength);
    }

    STDMETHODIMP SetDisplayName(LPOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetPath(LPOLESTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetDSPath(DWORD, LPOLESTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetFileSysPath(DWORD, LPOLESTR, int) override { return E_NOTIMPL; }

    STDMETHODIMP GetRegistryKey(DWORD dwSection, HKEY* phKey) override
    {
        if (!phKey)
            return E_POINTER;
        *phKey = nullptr;
        if (!hGpo || !(dwOpenFlags & GPO_OPEN_LOAD_REGISTRY))
            return E_UNEXPECTED;
        DWORD dwFail = ReadDword(hGpo, L"FailKey", 0);
        if (dwFail)
            return static_cast<HRESULT>(dwFail);
        const wchar_t* pszSection = dwSection == GPO_SECTION_MACHINE ? L"Machine" : dwSection == GPO_SECTION_USER ? L"User" : nullptr;
        if (!pszSection)
            return E_INVALIDARG;
        LONG r = RegCreateKeyExW(hGpo, pszSection, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phKey, nullptr);
        return r == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(r);
    }

    STDMETHODIMP GetOptions(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetOptions(DWORD, DWORD) override { return E_NOTIMPL; }

    STDMETHODIMP GetType(GROUP_POLICY_OBJECT_TYPE* gpoType) override
    {
        if (!gpoType)
            return E_POINTER;
        if (!hGpo)
            return E_UNEXPECTED;
        *gpoType = static_cast<GROUP_POLICY_OBJECT_TYPE>(ReadDword(hGpo, L"Type", GPOTypeDS));
        return S_OK;
    }

    STDMETHODIMP GetMachineName(LPOLESTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertySheetPages(HPROPSHEETPAGE**, UINT*) override { return E_NOTIMPL; }

private:
    LONG nRefs = 1;
    HKEY hGpo = nullptr;
    DWORD dwOpenFlags = 0;
    wchar_t szGpoName[256] = L"";
};

class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        StandInGPO* p = new (std::nothrow) StandInGPO;
        if (!p)
            return E_OUTOFMEMORY;
        HRESULT hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory factory;

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!IsEqualCLSID(rclsid, kClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow()
{
    return nObjects == 0 ? S_OK : S_FALSE;
}
