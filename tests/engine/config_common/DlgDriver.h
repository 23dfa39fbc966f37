// Driving the settings utility's dialogs from a second thread of the test: finding this
// process's windows, pressing buttons, answering boxes, and the main dialog run modally on
// the test's thread while a script drives it.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

class DlgMain;
class ScratchKey;

// A visible top-level window of this process of the class, with control nItem (0: any),
// owned by hOwner (null: any), waited for up to nTries * 50 ms.
HWND WaitForWindow(const wchar_t* pszClass, int nItem, HWND hOwner, int nTries = 300);
// The same for a dialog box, with the title when pszTitle is given.
HWND WaitForDialog(int nItem, HWND hOwner = nullptr, const wchar_t* pszTitle = nullptr, int nTries = 300);
bool WaitGone(HWND hWnd);
// Posts a button's click: the handler may run a modal box, which a sent message would wait on.
void Press(HWND hDlg, int nId);
// Answers the message box that hOwner owns with nButton; its text, or "<no box>".
std::wstring AnswerBox(HWND hOwner, int nButton, int nTries = 300);
std::wstring ItemText(HWND hDlg, int nId);
RECT ItemRect(HWND hDlg, int nId);  // client coordinates of hDlg

// Runs the main dialog modally on this thread while script drives it from another one, once
// the dialog is up and past its first refresh; the result of Modal. *pbRan tells that the
// script got to its end. *ppDlg, when given, points to the dialog while it runs.
INT_PTR RunDlgMainWith(std::function<void(HWND)> script, bool* pbRan, DlgMain** ppDlg = nullptr);

// Puts "Enable" into the machine policy key, so that the computer's settings are managed by
// policy, and makes the scratch product key exist, as the service's setup would have.
// Nonzero when both keys could be written.
bool SetMachinePolicyEnable(const ScratchKey& scratch);
