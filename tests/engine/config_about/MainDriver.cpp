// Driving the main settings dialog from a second thread.
#include "tests/engine/config_about/MainDriver.h"
#include "engine/res/ConfigRes.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/EngineModule.h"
#include <commctrl.h>

const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Tessaro\\Kelvane";

void MainDialogTest::SetUp()
{
    ASSERT_TRUE(UseEngineLibrary() != nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    ProductInfo::EnterApp(&app);
    app.SetAppRootKey(scratch.Path());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
}

void MainDialogTest::TearDown()
{
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
    ProductInfo::LeaveApp(&app);
}

INT_PTR MainDialogTest::RunWith(std::function<void(HWND)> script, bool* pbRan)
{
    return RunDlgMainWith(std::move(script), pbRan, &pDlg);
}

void MainDialogTest::SetPolicy()
{
    ASSERT_TRUE(SetMachinePolicyEnable(scratch));
}
