// The main settings dialog run modally on the test's thread, on a scratch root key, while a
// second thread drives it by window messages; helpers to find and answer its boxes.
#pragma once
#include "engine/config/DlgMain.h"
#include "foundation/ProductInfo.h"
#include "tests/common/ScratchKey.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

// A visible dialog of this process with control nItem (0: any), owned by hOwner (null:
// any) and, when pszTitle is given, with that title.
HWND WaitForDialog(int nItem, HWND hOwner = nullptr, const wchar_t* pszTitle = nullptr, int nTries = 300);
bool WaitGone(HWND hWnd);
// Posts a button's click: the handler may run a modal box, which a sent message would wait on.
void Press(HWND hDlg, int nId);
// Answers the message box that hOwner owns with nButton; returns its text.
std::wstring AnswerBox(HWND hOwner, int nButton);
std::wstring ItemText(HWND hDlg, int nId);
RECT ItemRect(HWND hDlg, int nId);  // client coordinates of hDlg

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
