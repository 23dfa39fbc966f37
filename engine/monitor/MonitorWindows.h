// The session monitor's window as the processes of a session find it: by its class, by the
// process it belongs to, and whether that process runs this product's host executable.
#pragma once
#include <windows.h>

// A top-level window of class kMonitorWndClass on this desktop: with dwProcessId nonzero, one
// of that process; with 0, the first whose process runs this product's host executable.
// Null when there is none.
HWND FindMonitorWindow(DWORD dwProcessId);

// What a new monitor makes of the windows of its class that it finds at its start.
struct MonitorWindowCensus {
    int nOwn = 0;         // of processes that run this host executable (a monitor before it)
    int nForeign = 0;     // of any other program
    HWND hForeign = nullptr;  // the first of those
};
// Counts the windows of the class on this desktop.
MonitorWindowCensus CountMonitorWindows();
// Full path of the program of the window's process (empty text when it cannot be read).
int GetWindowProgram(HWND hWnd, wchar_t* pszPath, DWORD nChars);
// Nonzero when the window's process runs this product's service host executable (the one in
// the engine library's folder). A process whose program cannot be read counts as this
// product's.
int IsOwnProgramsWindow(HWND hWnd);

// Sends the product message to a window of another process, bounded: abort-if-hung and
// kCrossProcessSendMs. Nonzero when it was delivered and answered in time.
const UINT kCrossProcessSendMs = 2000;
int SendMyCompanyMsgBounded(HWND hWnd, WPARAM wCode, LPARAM lValue);
// The same to every window of the class on this desktop, whoever made it, so that a window
// that never answers keeps no message from the monitor. Returns how many answered.
int SendToMonitorWindows(WPARAM wCode, LPARAM lValue);
