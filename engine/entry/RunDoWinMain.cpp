// DoWinMain: registers the current application, dispatches the command line to its role.
#include "engine/entry/RunDoWinMain.h"
#include "engine/entry/Dispatch.h"
#include "engine/entry/Roles.h"
#include "foundation/ProductInfo.h"

const wchar_t kProductRootKey[] = L"HKLM\\SOFTWARE\\Tessaro\\Kelvane";

namespace {

int RunRole(const KVCommand& cmd)
{
    switch (cmd.role) {
    case KVRole::Monitor:
        return RunSessionMonitor(cmd.nSessionId, cmd.pszRest);
    case KVRole::Warning:
        RunWarningRole(cmd.nSessionId, cmd.pszRest);
        return 0;
    case KVRole::UninstallMsi:
        return SendServiceControl(129);
    case KVRole::Load:
        return InstallService(nullptr, 0);
    case KVRole::LoadSilent:
        return InstallService(nullptr, 1);
    case KVRole::Unload:
        return UninstallService(nullptr, 0);
    case KVRole::UnloadSilent:
        return UninstallService(nullptr, 1);
    case KVRole::Service:
        RunServiceRole();
        return 0;
    case KVRole::Nothing:
        break;
    }
    return 0;
}

// Keeps the application registered for exactly the duration of the call.
class AppScope {
public:
    explicit AppScope(HINSTANCE hExe) : app(hExe, nullptr)
    {
        ProductInfo::EnterApp(&app);
        app.SetAppRootKey(kProductRootKey);
    }
    ~AppScope() { ProductInfo::LeaveApp(&app); }
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

private:
    AppInstance app;
};

} // namespace

int RunDoWinMain(HINSTANCE hExe, const wchar_t* pszCmdLine)
{
    KVModule::hExe = hExe;
    AppScope scope(hExe);
    KVCommand cmd = ParseDoWinMainLine(pszCmdLine);
    return ExitCodeFor(cmd.role, RunRole(cmd));
}
