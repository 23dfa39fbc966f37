// What passes between the service, the session monitors, the warning process and the
// configuration utility: service controls, the monitors' signals, command lines, the monitor's
// window class and message codes, and the settings dialog's shared window handle.
#pragma once
#include <windows.h>
#include "toolkit/CompanyMsg.h"

// The service "Kelvane"; also its display name and the event source's name.
extern const wchar_t kServiceName[];

// User-defined service controls, sent with SERVICE_USER_DEFINED_CONTROL access.
const DWORD KV_CONTROL_RELOAD = 128;          // reload the settings, admit sessions without a thread
const DWORD KV_CONTROL_END_MONITORING = 129;  // end every monitor and service thread; keep running
// While monitoring has ended (after 129, until 128 or a start), the running service reports
// ERROR_SERVICE_SPECIFIC_ERROR as its Win32 exit code with this service-specific code.
const DWORD KV_EXIT_MONITORING_ENDED = 129;

// The signals a monitor shares with the service that started it. They have no names, so no
// other account can create one first, open one or keep one set: the service creates them
// (access list kSignalAccessList, SYSTEM only) and hands each monitor its own duplicates,
// each with the one right the monitor needs, through handle inheritance limited to exactly
// these handles. Their values follow the session id on the monitor's command line:
// "/monitor:<id> /signals:<idle>,<cancel>,<quit>,<service>", each in hexadecimal.
enum KVSignalSlot {
    KV_SIGNAL_IDLE = 0,     // auto-reset event: activity in the session (EVENT_MODIFY_STATE)
    KV_SIGNAL_CANCEL = 1,   // auto-reset event: the session is ending (EVENT_MODIFY_STATE)
    KV_SIGNAL_QUIT = 2,     // manual-reset event of the service: monitoring ends (SYNCHRONIZE)
    KV_SIGNAL_SERVICE = 3,  // the service's process: a monitor ends with it (SYNCHRONIZE)
    KV_SIGNAL_COUNT = 4,
};
struct KVMonitorSignals {
    HANDLE ah[KV_SIGNAL_COUNT] = {};
};
// The right each slot is handed over with.
DWORD MonitorSignalAccess(int nSlot);
extern const wchar_t kSignalsSwitch[];     // "/signals"
extern const wchar_t kSignalAccessList[];  // "D:(A;;GA;;;SY)"
// " /signals:<idle>,<cancel>,<quit>,<service>"; 0 (last error ERROR_INSUFFICIENT_BUFFER,
// pszBuf empty) when it does not fit, 0 (ERROR_INVALID_HANDLE) when a handle is missing.
int FormatMonitorSignals(wchar_t* pszBuf, int nBuf, const KVMonitorSignals& signals);
// Reads the values from the text after the session id of a monitor's command line: one
// "/signals:" switch with four nonzero hexadecimal values of at most eight digits, separated
// by commas, and nothing else but blanks. Anything else: 0, and *pSignals all null.
int ParseMonitorSignals(const wchar_t* pszArgs, KVMonitorSignals* pSignals);

// Command lines the service starts in a user's session: the executable's path (quoted when
// it holds a blank), a blank, the switch, ":" and the session id.
extern const wchar_t kMonitorSwitch[];  // "/monitor"
// Exit code of a monitor that found this product's monitor still holding its desktop and left
// the session to it; the service does not start another one for that end.
const DWORD kMonitorExitYielded = 3;
extern const wchar_t kWarningSwitch[];  // "/msg"
// The warning process is told which process is the session's monitor, so that it hands the
// warning to that monitor's window alone: "/msg:<id> /monitor-pid:<pid>", the id in decimal.
extern const wchar_t kMonitorPidSwitch[];  // "/monitor-pid"
// " /monitor-pid:<pid>"; 0 (last error ERROR_INSUFFICIENT_BUFFER, pszBuf empty) when it does
// not fit, 0 (ERROR_INVALID_PARAMETER) for pid 0.
int FormatMonitorPid(wchar_t* pszBuf, int nBuf, DWORD dwProcessId);
// The pid from the text after the session id of a warning process's command line: one
// "/monitor-pid:" switch with a nonzero decimal of at most ten digits that fits 32 bits, and
// nothing else but blanks. Anything else: 0.
DWORD ParseMonitorPid(const wchar_t* pszArgs);
// The service also tells the warning process the minutes that its clock applies for this
// warning, after the monitor's pid when there is one: "/msg:<id>[ /monitor-pid:<pid>] /minutes:<n>".
extern const wchar_t kMinutesSwitch[];  // "/minutes"
// " /minutes:<n>"; 0 (last error ERROR_INSUFFICIENT_BUFFER, pszBuf empty) when it does not
// fit, 0 (ERROR_INVALID_PARAMETER) for a number below 1.
int FormatWarningMinutes(wchar_t* pszBuf, int nBuf, long nMinutes);
// What the text after the session id of a warning process's command line names; 0 for
// what it leaves out.
struct KVWarningRequest {
    DWORD dwMonitorPid = 0;
    DWORD dwMinutes = 0;
};
// Reads an optional "/monitor-pid:" switch followed by an optional "/minutes:" switch, each
// with a nonzero decimal of at most ten digits that fits 32 bits, in that order, separated
// and surrounded only by blanks; null or blank text names nothing. Nonzero when the text is
// all that; anything else: 0, and *pRequest names nothing. Whether the minutes are usable is
// the reader's rule (WarningMinutes).
int ParseWarningArgs(const wchar_t* pszArgs, KVWarningRequest* pRequest);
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
    // warning process -> monitor: show the warning for lParam minutes, those the service's
    // clock applies; a number outside "MessageTimeout"'s range counts as none (code 304)
    KVMSG_SHOW_WARNING_MINUTES = 305,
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
