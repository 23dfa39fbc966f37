// The product's registered window message "TessaroMessage": its id, and sending or posting it
// with a code (wParam) and a value (lParam).
#pragma once
#include <windows.h>

extern const wchar_t kCompanyMsgName[];  // "TessaroMessage"

// Id of the registered message; registered on first use and cached for the process.
UINT GetMyCompanyMsg();

// SendMessageW / PostMessageW of the product message. A null window: nothing, result 0.
LRESULT SendMyCompanyMsg(HWND hWnd, WPARAM wCode, LPARAM lValue);
BOOL PostMyCompanyMsg(HWND hWnd, WPARAM wCode, LPARAM lValue);
