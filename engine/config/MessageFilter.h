// The settings dialog's opening for the monitor's activity reports, which the elevated
// utility receives from a process of the user's normal rights.
#pragma once
#include <windows.h>

// The shape of user32's ChangeWindowMessageFilterEx (the last argument may be null).
typedef BOOL(WINAPI* MessageFilterExFn)(HWND hWnd, UINT uMsg, DWORD dwAction, void* pChangeFilter);

// Puts pfn in the place of the system's call (null: the system's again). Tests only.
void SetMessageFilterExForTests(MessageFilterExFn pfn);

// Lets the registered "TessaroMessage", which carries the activity reports, through the
// privilege isolation to hDlg alone: MSGFLT_ALLOW of that one message on that window
// (Windows 7 and later). Before Windows 7, where only the process-wide filter exists, it
// adds the message to that one; where neither exists there is no isolation. The filter
// knows messages, not codes: the message's other codes come through as well, and the
// monitor still reports only to a dialog of its own session. Nonzero when the message is
// let through or nothing stops it.
int AllowActivityReports(HWND hDlg);
