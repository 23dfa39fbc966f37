// Finds, reads and closes extended message boxes (dialog 27042) of any process from a test:
// caption, text, the visible buttons, default and focus, topmost state, the check box and
// which of the four icons the icon button shows on the screen.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct MsgExButton {
    int nId = 0;
    std::wstring strText;
    RECT rc = {};  // screen coordinates
    bool bDefault = false;
    bool bFocused = false;
};

struct MsgExView {
    HWND hDlg = nullptr;
    std::wstring strCaption;
    std::wstring strText;
    bool bTopmost = false;
    RECT rcWindow = {};
    RECT rcClient = {};                // screen coordinates
    RECT rcText = {}, rcFrame = {}, rcLine = {};  // screen coordinates
    int nTemplateLeft = 0;             // the first button's left edge in the template, in pixels
    std::vector<MsgExButton> buttons;  // visible ones, left to right
    std::wstring strLive;              // the line under the text, when it is shown
    bool bLiveVisible = false;
    RECT rcLive = {};                  // screen coordinates
    bool bCheckVisible = false;
    bool bCheckEnabled = false;
    int nIconId = 0;                   // icon resource shown, 0 when none matches the screen
};

// A visible dialog 27042 of process dwPid (any process when 0) other than hNot, waited for.
HWND FindMsgEx(DWORD dwPid, HWND hNot = nullptr, DWORD dwMs = 10000);
MsgExView ReadMsgEx(HWND hDlg);
// The icon of the dialog's icon button, read from the screen: the best matching of the
// engine library's icons 27022 to 27025, 0 when none matches closely.
int MatchMsgExIcon(HWND hDlg);

enum class MsgExClose { FirstButton, SecondButton, CancelButton, Esc, Enter, CloseBox, KeyY, KeyN };
// Closes the box the way a user would, with posted input (no real input devices), and
// waits for it to go. False when that way did not close it: the box is then cancelled.
bool CloseMsgEx(HWND hDlg, MsgExClose how);
const char* CloseName(MsgExClose how);
bool WaitGone(HWND hWnd, DWORD dwMs = 10000);
// The log-off warning's countdown line, "Log off in M:SS" or "Log off in H:MM:SS", as
// seconds; -1 when it reads otherwise.
long CountdownSeconds(const std::wstring& strLine);
