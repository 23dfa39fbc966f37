// WtsScript: the test side of the terminal-services stand-in (tests/standins/wtsapi32).
//
// Every program of a test prefix reaches the stand-in wtsapi32.dll instead of the system's
// (tests/rig/prefix.d/wtsapi32.sh installs it), services included. A test scripts the
// sessions the stand-in plays and reads what the programs did with them:
//
//   WtsScript::Reset();                                   // no script, no records
//   WtsScript::SetSessions({ { 2, WTSActive, L"alice", L"PC" },
//                            { 3, WTSDisconnected, L"bob", L"CORP" } });
//   ... start the program or service under test ...
//   WtsRecord r;
//   ASSERT_TRUE(WtsScript::WaitForRecord(L"logoff", 3, 60000, &r));
//   r.Get(L"wait")  ->  L"0"
//
// Without a script the stand-in plays one active session: the caller's own session id,
// user name and computer name (as domain), station "Console". A log-off removes the
// session from the script. The WTSSessionInfo record holds at most 16 characters of the
// domain and 20 of the user name, as the system's record does. Calls whose records are
// kept, with their fields besides kind, session, pid, ok (1/0) and module (path of the
// stand-in that answered):
//   "token"      WTSQueryUserToken (a copy of the caller's token; fails for a session
//                without user)
//   "logoff"     WTSLogoffSession: wait
//   "message"    WTSSendMessageW: title, text, titlebytes, textbytes, style (hex),
//                timeout, wait
//   "register"   WTSRegisterSessionNotification: hwnd (hex), flags; session = caller's
//   "unregister" WTSUnRegisterSessionNotification: hwnd
// WTSEnumerateProcessesExW (level 1) lists the prefix's processes with their processor times,
// each in its own session unless SetProcessSession moved it; it keeps no record.
// State lives in the registry of the prefix and is shared by every process and both
// bitnesses: tests that use it take the ctest lock "wts" (kv_add_test ... LOCKS wts).
// Link the static library kvstandin_wts.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

struct WtsSession {
    DWORD dwId;
    int nState;  // WTS_CONNECTSTATE_CLASS
    std::wstring sUser;
    std::wstring sDomain;
    std::wstring sStation;  // empty: "Console" for the first session, "RDP-Tcp#<id>" after
    // Logon time (FILETIME) of WTSSessionInfo; 0: the time the script got the session.
    long long llLogonTime = 0;
};

struct WtsRecord {
    DWORD dwSeq = 0;  // order of the calls across all processes
    std::vector<std::pair<std::wstring, std::wstring>> fields;

    // Value of a field, empty when it is missing.
    std::wstring Get(const wchar_t* pszName) const;
    std::wstring Kind() const { return Get(L"kind"); }
    DWORD Session() const;
    DWORD Pid() const;
};

class WtsScript {
public:
    // Removes the script, the failures and every record.
    static int Reset();
    // Replaces the scripted sessions (an empty list: no session at all).
    static int SetSessions(const std::vector<WtsSession>& sessions);
    static std::vector<WtsSession> GetSessions();
    // Changes one session's state, or adds or removes one session, while programs run.
    static int SetState(DWORD dwId, int nState);
    static int AddSession(const WtsSession& session);
    static int RemoveSession(DWORD dwId);
    // Functions that fail from now on, each "WTSLogoffSession" (ERROR_ACCESS_DENIED) or
    // "WTSLogoffSession=1234"; "WTSSessionInfo" fails only that information class, as
    // systems before Windows Vista do. An empty list: nothing fails.
    static int SetFailures(const std::vector<std::wstring>& functions);
    // Answer of a WTSSendMessageW that waits (default IDOK).
    static int SetResponse(DWORD dwResponse);
    // WTSEnumerateProcessesExW lists the process in dwSession from now on; 0xFFFFFFFF puts it
    // back in its own session.
    static int SetProcessSession(DWORD dwProcessId, DWORD dwSession);

    // Records in call order; pszKind null for all kinds.
    static std::vector<WtsRecord> GetRecords(const wchar_t* pszKind);
    static int ClearRecords();
    // Waits up to dwTimeout ms for a record of the kind for the session (0xFFFFFFFF: any);
    // nonzero when one came, copied into pOut when given.
    static int WaitForRecord(const wchar_t* pszKind, DWORD dwSession, DWORD dwTimeout, WtsRecord* pOut);

    // Posts WM_WTSSESSION_CHANGE (wParam nCode, lParam dwSession) to every window that is
    // registered for notifications right now; the number of windows it reached.
    static int PostSessionChange(WPARAM nCode, DWORD dwSession);
};
