// Loading and storing a flag word and a derived object's members under the root key.
#include "engine/settings/BoolOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"

const wchar_t* const BoolOpts::pszRegTempKeyName = L"Temp";

BoolOpts::BoolOpts(const wchar_t* pszValueName) : CSOptsLoader(&opts), pszRegValueName(pszValueName)
{
}

const wchar_t* BoolOpts::GetRegKeyName()
{
    return ProductInfo::GetAppRootKey();
}

int BoolOpts::MyLoad(int bTemp)
{
    Reset();
    const wchar_t* pszRoot = GetRegKeyName();
    if (!pszRoot) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    RegKey key;
    if (!key.Open(pszRoot, bTemp ? pszRegTempKeyName : nullptr, 0))
        return bTemp ? 0 : OnLoadWithoutRootKey();
    DoLoad(key);
    return 1;
}

int BoolOpts::MyStore(int bTemp)
{
    const wchar_t* pszRoot = GetRegKeyName();
    if (!pszRoot) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    RegKey key;
    if (!key.Open(pszRoot, bTemp ? pszRegTempKeyName : nullptr, 1))
        return 0;
    int bStored = DoStore(key);
    key.Flush();
    return bStored;
}

int BoolOpts::DelTemp()
{
    const wchar_t* pszRoot = GetRegKeyName();
    if (!pszRoot) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    RegKey key;
    if (!key.Open(pszRoot, nullptr, 1))
        return 0;
    return key.DelSubKey(pszRegTempKeyName);
}

int BoolOpts::DoLoad(RegKey& key)
{
    DWORD dw = 0;
    if (key.GetBin(pszRegValueName, &dw, sizeof(dw), nullptr))
        opts.flags = dw;
    OnLoad(key);
    return 1;
}

int BoolOpts::DoStore(RegKey& key)
{
    // A failed store of the members (a GPO that could not be saved) fails the store.
    int bMembers = OnStore(key);
    return key.PutDword(pszRegValueName, opts.flags, 1) && bMembers;
}

int BoolOpts::OnLoad(RegKey&)
{
    return 1;
}

int BoolOpts::OnStore(RegKey&)
{
    return 1;
}

int BoolOpts::OnLoadWithoutRootKey()
{
    return 0;
}
