// BoolOpts: a flag word kept as a named DWORD value under the application's root key,
// with hooks through which a derived class loads and stores its other members.
#pragma once
#include "engine/settings/CSOptsLoader.h"

class RegKey;

class BoolOpts : public CSOptsLoader {
public:
    static const wchar_t* const pszRegTempKeyName;

    // pszValueName names the DWORD value of the flag word; not owned, must outlive the object.
    explicit BoolOpts(const wchar_t* pszValueName);

    // From the root key (or its "Temp" subkey): reset, then read the flag word and OnLoad.
    // 1 when the key opened; a missing root key leaves the load to OnLoadWithoutRootKey.
    int Load() override { return MyLoad(0); }
    // To the root key (or "Temp"), created when missing: OnStore, then the flag word, then
    // a flush. 0 when the key could not be opened (nothing written) or when OnStore failed
    // (a GPO that could not be saved), else 1.
    int Store() override { return MyStore(0); }
    int LoadTemp() { return MyLoad(1); }
    int StoreTemp() { return MyStore(1); }
    int MyLoad(int bTemp);
    int MyStore(int bTemp);
    // Deletes the "Temp" subkey with all it holds; 1 also when there was none, 0 when the
    // root key could not be opened for writing.
    int DelTemp();

    static const wchar_t* GetTempSubKey() { return pszRegTempKeyName; }
    const wchar_t* GetRegValueName() const { return pszRegValueName; }
    void SetRegValueName(const wchar_t* pszName) { pszRegValueName = pszName; }

    virtual int DoLoad(RegKey& key);
    virtual int DoStore(RegKey& key);
    // Hooks for the derived class's members; the key is open for reading or for writing.
    virtual int OnLoad(RegKey& key);
    virtual int OnStore(RegKey& key);
    // A load (not of "Temp") whose root key could not be opened; the object is reset and the
    // last error is the open's. The base returns 0 and reads nothing.
    virtual int OnLoadWithoutRootKey();
    // Path of the application's root key (the registered application's), or null.
    virtual const wchar_t* GetRegKeyName();

protected:
    CSOpts opts;
    const wchar_t* pszRegValueName;
};
