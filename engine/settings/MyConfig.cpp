// The configuration utility's preferences in the product key.
#include "engine/settings/MyConfig.h"
#include "foundation/RegKey.h"

static_assert(sizeof(MyWindowPlacement) == 44, "the stored placement record is 44 bytes");

const wchar_t* const MyConfig::pszImpExpPath = L"ImpExpPath";
const wchar_t* const MyConfig::pszGPOPath = L"GPOPath";
const wchar_t* const MyConfig::pszDlgMain = L"DlgMain";

namespace {

void StorePath(RegKey& key, const wchar_t* pszName, const wchar_t* pszPath)
{
    if (pszPath[0])
        key.PutStr(pszName, pszPath, 1);
    else
        key.DelValue(pszName);
}

} // namespace

MyConfig::MyConfig() : BoolOpts(L"Config")
{
}

void MyConfig::Reset()
{
    BoolOpts::Reset();
    szImpExpPath[0] = 0;
    szGPOPath[0] = 0;
}

int MyConfig::OnLoad(RegKey& key)
{
    key.GetStr(pszImpExpPath, szImpExpPath, nPathChars, nullptr);
    key.GetStr(pszGPOPath, szGPOPath, nPathChars, nullptr);
    key.GetBin(pszDlgMain, &wpDlgMain, sizeof(wpDlgMain), nullptr);
    return 1;
}

int MyConfig::OnStore(RegKey& key)
{
    StorePath(key, pszImpExpPath, szImpExpPath);
    StorePath(key, pszGPOPath, szGPOPath);
    key.PutBin(pszDlgMain, &wpDlgMain, sizeof(wpDlgMain), REG_BINARY);
    return 1;
}
