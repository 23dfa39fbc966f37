// The settings utility's run: application registration around the entry.
#include "engine/config/ConfigMain.h"
#include "foundation/ProductInfo.h"

const wchar_t kConfigRootKey[] = L"HKLM\\SOFTWARE\\Tessaro\\Kelvane";

namespace {

class ConfigAppScope {
public:
    explicit ConfigAppScope(HINSTANCE hExe) : app(hExe, nullptr)
    {
        ProductInfo::EnterApp(&app);
        app.SetAppRootKey(kConfigRootKey);
    }
    ~ConfigAppScope() { ProductInfo::LeaveApp(&app); }
    ConfigAppScope(const ConfigAppScope&) = delete;
    ConfigAppScope& operator=(const ConfigAppScope&) = delete;

private:
    AppInstance app;
};

} // namespace

int RunDoWinMainCFG(HINSTANCE hExe, const wchar_t* pszCmdLine, SystemConfigEntryOps::RunDialogFn pfnRunDialog)
{
    KVModule::hExe = hExe;
    ConfigAppScope scope(hExe);
    SystemConfigEntryOps ops(pfnRunDialog, kDlgMainInstance);
    return RunConfigEntry(pszCmdLine, ops);
}
