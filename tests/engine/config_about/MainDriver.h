// The main settings dialog run modally on the test's thread, on a scratch root key, while a
// second thread drives it by window messages; helpers to find and answer its boxes.
#pragma once
#include "engine/config/DlgMain.h"
#include "foundation/ProductInfo.h"
#include "tests/common/ScratchKey.h"
#include "tests/engine/config_common/DlgDriver.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

extern const wchar_t kPolicyKey[];

class MainDialogTest : public testing::Test {
protected:
    ScratchKey scratch{L"ConfigAbout", true};
    AppInstance app{GetModuleHandleW(nullptr), nullptr};

    void SetUp() override;
    void TearDown() override;
    // Runs the dialog on this thread while the script drives it from another one; the
    // result of Modal. *pbRan tells that the script got to its end.
    INT_PTR RunWith(std::function<void(HWND)> script, bool* pbRan);
    // The dialog RunWith is running (null outside it). The script reads it only after a
    // message to the dialog's thread (SyncWith) has returned.
    DlgMain* pDlg = nullptr;
    static void SyncWith(HWND hMain) { SendMessageW(hMain, WM_NULL, 0, 0); }
    // Marks the computer's settings as managed by the machine policy key.
    void SetPolicy();
};
