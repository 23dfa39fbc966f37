// The MsgEx family: the toolkit's own message dialog (DlgMsgEx) with a large icon, a plain or
// mini-HTML message, the system box's button sets, an optional "Don't show this message
// again" check box and topmost options. One MsgEx box at a time per process.
#pragma once
#include <windows.h>

// MsgEx's own flag bits, beside the low bits of the system box (button set, icon, default
// button, MB_TOPMOST).
const UINT MSGEX_LASTERROR = 0x80000000u;      // append the last system error's text
const UINT MSGEX_TOPMOST_ONCE = 0x40000000u;   // topmost until first activated
const UINT MSGEX_HTML = 0x20000000u;           // the message is mini-HTML
const UINT MSGEX_RETRY_ON_DEVICE = 0x10000000u; // Retry sets: a device arrival presses Retry
const UINT MSGEX_SHIELD = 0x02000000u;         // elevation shield on the first button
const UINT MSGEX_CONTINUE = 0x01000000u;       // sets 1 and 5: the cancel button reads "&Continue"

// Text buffers, in characters, terminator included.
const int kMsgExTextChars = 2048;
const int kMsgExCheckTextChars = 1024;

// What a box does beyond the message: a line under the text that its owner keeps up to
// date, a screen rectangle to centre on, and a call when it is answered. Owned by the caller
// for the time of the box; every member may be left empty.
struct MsgExLive {
    // Writes the line (nChars with the terminator) and returns the milliseconds until it
    // changes next, 0 when it stays as it is. Called when the box opens and then as it asks.
    UINT(CALLBACK* pfnLine)(void* pData, wchar_t* pszLine, int nChars) = nullptr;
    // Called once with the result when the box has been answered, before its window goes.
    void(CALLBACK* pfnAnswered)(void* pData, int nResult) = nullptr;
    void* pData = nullptr;
    // Centre the box on this screen rectangle (kept inside it) instead of over its owner.
    const RECT* prcCentre = nullptr;
};

// Each returns the id of the button that closed the box (IDOK, IDCANCEL, IDRETRY, IDYES,
// IDNO, IDCONTINUE), or -1 when the dialog could not be created. Text arguments may be
// string ids (toolkit/StringId.h). A null owner means the thread's active window.
int MsgEx(HWND hOwner, UINT uFlags, const wchar_t* pszTextOrId);
// MsgEx with a live line, a place and an answer call (pLive may be null).
int MsgExLiveBox(HWND hOwner, UINT uFlags, const wchar_t* pszTextOrId, const MsgExLive* pLive);
int MsgExFmt(HWND hOwner, UINT uFlags, const wchar_t* pszFmtOrId, ...);
// With the check box: *pnCheck gives its first state and receives its last one; a nonzero
// *pnCheck on entry shows nothing and returns the default button's id at once.
int MsgExFmt(HWND hOwner, UINT uFlags, int* pnCheck, const wchar_t* pszFmtOrId, ...);

// What a link click in an HTML message does: the callback's nonzero result closes the box
// with that value. Without one the owner chain is asked with the product message, code 150.
typedef unsigned(CALLBACK* MsgExLinkCallback)(HWND hDlg, void* pData);
void MsgExSetLinkCallback(MsgExLinkCallback pfnCallback, void* pData);

// Size in pixels of the box's icon: 48, or 64 on a screen of 144 dots per inch or more.
int MsgExIconSize();

// The window of the MsgEx dialog open in this process, or null.
HWND MsgExGetOpenWnd();
