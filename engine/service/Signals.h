// What passes between the service, the session monitors, the warning process and the
// configuration utility: service controls, named events, command lines, the monitor's
// window class and message codes, and the settings dialog's shared window handle.
#pragma once
#include <windows.h>
#include "toolkit/CompanyMsg.h"

// The service "Kelvane"; also its display name and the event source's name.
extern const wchar_t kServiceName[];

// User-defined service controls, sent with SERVICE_USER_DEFINED_CONTROL access.
const DWORD KV_CONTROL_RELOAD = 128;          // reload the settings, admit sessions without a thread
const DWORD KV_CONTROL_END_MONITORING = 129;  // end every monitor and service thread; keep running

// Named events, by base name; the full name is "Global\" and the base name. Only the service
// creates them, and only as their creator: an existing name means "go on without it".
extern const wchar_t kQuitEventName[];   // "KelvaneEventQuit": manual-reset, set when monitoring ends
extern const wchar_t kIdleEventFmt[];    // "KelvaneEventIdle-%ld": auto-reset, activity in the session
extern const wchar_t kCancelEventFmt[];  // "KelvaneEventCancel-%ld": auto-reset, the session is ending
// The rights the other side opens them with, and the trustee that gets them for the quit event.
const DWORD kQuitEventUserAccess = SYNCHRONIZE;
const DWORD kSessionEventUserAccess = EVENT_MODIFY_STATE;
extern const wchar_t kInteractiveUsers[];  // "IU"
// Access list of every event: the trustee (an SDDL account string or SID) gets the given
// rights, SYSTEM, the service's own account, all access; nobody else anything.
extern const wchar_t kEventAccessFmt[];  // "D:(A;;0x%lX;;;%s)(A;;GA;;;SY)"

// Formats kEventAccessFmt; 0 (last error ERROR_INSUFFICIENT_BUFFER) when it does not fit.
int FormatEventAccess(wchar_t* pszBuf, int nBuf, DWORD dwAccess, const wchar_t* pszTrustee);
// Base name of a session's event from kIdleEventFmt or kCancelEventFmt; 0 when it does not fit.
int FormatSessionEventName(wchar_t* pszBuf, int nBuf, const wchar_t* pszFmt, DWORD dwSessionId);

// Command lines the service starts in a user's session: the executable's path (quoted when
// it holds a blank), a blank, the switch, ":" and the session id.
extern const wchar_t kMonitorSwitch[];  // "/monitor"
extern const wchar_t kWarningSwitch[];  // "/msg"
const int kRoleCmdLineChars = 260;
// 0 (last error ERROR_INSUFFICIENT_BUFFER, pszBuf empty) when the line does not fit in nBuf.
int BuildRoleCmdLine(wchar_t* pszBuf, int nBuf, const wchar_t* pszExePath, const wchar_t* pszSwitch,
                     DWORD dwSessionId);

// The session monitor's hidden top-level window: class and title; one per session, found
// with FindWindowW(kMonitorWndClass, nullptr) on the caller's desktop.
extern const wchar_t kMonitorWndClass[];  // "KELVANE_MONITOR"

// Codes (wParam) of the product message "TessaroMessage" between the processes.
enum KVMonitorCode {
    KVMSG_MONITOR_QUIT = 301,    // to the monitor: destroy the window and end
    KVMSG_MONITOR_RELOAD = 302,  // utility -> monitor: reload the option set; lParam 0
    KVMSG_ACTIVITY = 303,        // monitor -> settings dialog: lParam is a KVActivity
    KVMSG_SHOW_WARNING = 304,    // warning process -> monitor: show the warning; lParam session id
};

// Kinds of activity a monitor reports.
enum KVActivity {
    ACTIVITY_MOUSE = 1,
    ACTIVITY_KEYBOARD = 2,
    ACTIVITY_CPU = 3,
    ACTIVITY_SESSION = 4,  // session connect or unlock
};

// Window of the open main settings dialog, in the engine library's shared data section
// (".SDATA"): every process that loads the library sees the same value. Null while no
// dialog is open. Any such process can write it: a reader must check whom it talks to.
void SetSharedDlgMainWnd(HWND hWnd);
HWND GetSharedDlgMainWnd();
