// Test stand-in for the system's directory object picker: an in-process COM server for
// IDsObjectPicker whose selection is scripted in the registry of the current user, and which
// records what it was initialised with (layout in PickerStandIn.h). Never shipped.
#include "tests/standins/picker/PickerStandIn.h"
#include <objbase.h>
#include <new>
#include <stdio.h>
#include <wchar.h>

namespace {

volatile LONG nObjects = 0;

// What a selection path outside the block would name: a reader that follows such a path
// finds a well-formed account here.
const wchar_t kOutsidePath[] = L"WinNT://OUTSIDE/intruder";

class Key {
public:
    Key() { RegCreateKeyExW(HKEY_CURRENT_USER, KV_PICKER_STANDIN_ROOT, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr); }
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
    DWORD Dword(const wchar_t* pszName, DWORD dwDefault) const
    {
        DWORD dw = 0, cb = sizeof(dw), dwType = 0;
        if (!h || RegQueryValueExW(h, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dw), &cb) != ERROR_SUCCESS ||
            dwType != REG_DWORD)
            return dwDefault;
        return dw;
    }
    void PutText(const wchar_t* pszName, const wchar_t* psz) const
    {
        if (h)
            RegSetValueExW(h, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(psz),
                           static_cast<DWORD>((wcslen(psz) + 1) * sizeof(wchar_t)));
    }
    void PutDword(const wchar_t* pszName, DWORD dw) const
    {
        if (h)
            RegSetValueExW(h, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof(dw));
    }
    void PutQword(const wchar_t* pszName, ULONGLONG n) const
    {
        if (h)
            RegSetValueExW(h, pszName, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&n), sizeof(n));
    }
    std::vector<PickedItem> Items() const
    {
        std::vector<PickedItem> items;
        DWORD cb = 0, dwType = 0;
        if (!h || RegQueryValueExW(h, L"Items", nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS || dwType != REG_MULTI_SZ)
            return items;
        std::vector<wchar_t> buf(cb / sizeof(wchar_t) + 2, 0);
        RegQueryValueExW(h, L"Items", nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &cb);
        std::vector<std::wstring> parts;
        for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1)
            parts.push_back(p);
        for (size_t i = 0; i + 2 < parts.size(); i += 3)
            items.push_back(PickedItem{parts[i], parts[i + 1], parts[i + 2]});
        return items;
    }

private:
    HKEY h = nullptr;
};

class Selection : public IDataObject {
public:
    Selection(std::vector<PickedItem> list, int nFaultOf) : items(std::move(list)), nFault(nFaultOf)
    {
        InterlockedIncrement(&nObjects);
    }
    virtual ~Selection() { InterlockedDecrement(&nObjects); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *ppv = static_cast<IDataObject*>(this);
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

    STDMETHODIMP GetData(FORMATETC* pFmt, STGMEDIUM* pMedium) override
    {
        if (!pFmt || !pMedium)
            return E_POINTER;
        if (pFmt->cfFormat != RegisterClipboardFormatW(CFSTR_DSOP_DS_SELECTION_LIST) || !(pFmt->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        if (nFault == FaultNoData)
            return E_FAIL;
        HGLOBAL h = BuildSelectionBlock(items, nFault, kOutsidePath);
        if (!h)
            return E_OUTOFMEMORY;
        pMedium->tymed = TYMED_HGLOBAL;
        pMedium->hGlobal = h;
        pMedium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    LONG nRefs = 1;
    std::vector<PickedItem> items;
    int nFault;
};

class Picker : public IDsObjectPicker {
public:
    Picker() { InterlockedIncrement(&nObjects); }
    virtual ~Picker() { InterlockedDecrement(&nObjects); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDsObjectPicker)) {
            *ppv = static_cast<IDsObjectPicker*>(this);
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

    STDMETHODIMP Initialize(PDSOP_INIT_INFO pInit) override
    {
        Key key;
        if (!pInit)
            return E_POINTER;
        wchar_t sz[512];
        _snwprintf(sz, 512, L"scopes=%lu options=0x%lX target=%ls attrs=%lu", pInit->cDsScopeInfos, pInit->flOptions,
                   pInit->pwzTargetComputer ? pInit->pwzTargetComputer : L"(null)", pInit->cAttributesToFetch);
        sz[511] = 0;
        key.PutText(L"Init", sz);
        for (ULONG i = 0; i < pInit->cDsScopeInfos && i < 2 && pInit->aDsScopeInfos; ++i) {
            const DSOP_SCOPE_INIT_INFO& s = pInit->aDsScopeInfos[i];
            _snwprintf(sz, 512,
                       L"size=%lu type=0x%lX flags=0x%lX both=0x%lX mixed=0x%lX native=0x%lX down=0x%lX dc=%ls path=%ls",
                       s.cbSize, s.flType, s.flScope, s.FilterFlags.Uplevel.flBothModes,
                       s.FilterFlags.Uplevel.flMixedModeOnly, s.FilterFlags.Uplevel.flNativeModeOnly,
                       s.FilterFlags.flDownlevel, s.pwzDcName ? s.pwzDcName : L"(null)",
                       s.pwzADsPath ? s.pwzADsPath : L"(null)");
            sz[511] = 0;
            key.PutText(i == 0 ? L"Scope0" : L"Scope1", sz);
        }
        bInitialised = true;
        return static_cast<HRESULT>(key.Dword(L"FailInit", S_OK));
    }

    STDMETHODIMP InvokeDialog(HWND hParent, IDataObject** ppSelection) override
    {
        Key key;
        if (!ppSelection)
            return E_POINTER;
        *ppSelection = nullptr;
        key.PutQword(L"Owner", reinterpret_cast<ULONG_PTR>(hParent));
        key.PutDword(L"Invokes", key.Dword(L"Invokes", 0) + 1);
        if (!bInitialised)
            return E_UNEXPECTED;
        const HRESULT hr = static_cast<HRESULT>(key.Dword(L"Invoke", S_OK));
        if (hr != S_OK)
            return hr;
        Selection* p = new (std::nothrow) Selection(key.Items(), static_cast<int>(key.Dword(L"Fault", FaultNone)));
        if (!p)
            return E_OUTOFMEMORY;
        *ppSelection = p;
        return S_OK;
    }

private:
    LONG nRefs = 1;
    bool bInitialised = false;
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
        Picker* p = new (std::nothrow) Picker;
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
    if (!IsEqualCLSID(rclsid, CLSID_DsObjectPicker))
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow()
{
    return nObjects == 0 ? S_OK : S_FALSE;
}
