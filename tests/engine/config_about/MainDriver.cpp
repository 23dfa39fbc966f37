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
    HKEY hPolicy = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &hPolicy, nullptr));
    DWORD dwOne = 1;
    RegSetValueExW(hPolicy, MyOpts::pszEnable, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne), sizeof(dwOne));
    RegCloseKey(hPolicy);
    // The product key of a computer under policy exists (the service's setup made it).
    HKEY hRoot = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.Root(), scratch.RelPath(), 0, nullptr, 0, KEY_READ, nullptr, &hRoot,
                                             nullptr));
    RegCloseKey(hRoot);
}
