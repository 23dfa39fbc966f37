// Storage of the terminal-services stand-in: the scripted sessions and the records of calls,
// kept in the registry so that every process of the prefix (services too) shares them.
//
// HKLM\Software\KelvaneTest\Wts (64-bit view from both bitnesses):
//   "Sessions"  REG_MULTI_SZ  one "id|state|user|domain|station|logon" per session, in
//                             order (logon: FILETIME in decimal, 0 or absent: none);
//                             absent: one active session for the caller (its own session
//                             id, user name and computer name)
//   "Fail"      REG_MULTI_SZ  "Function" or "Function=error": that function fails
//   "Response"  REG_DWORD     answer of a waiting WTSSendMessageW (default IDOK)
//   "ProcessSessions" REG_MULTI_SZ  one "pid|session" per process that the process lists
//                             put in another session than its own
//   "Next"      REG_DWORD     sequence number of the next record
//   Records\<8 digits>  REG_SZ  one call: "name=value" fields separated by tabs; values
//                               escape '\\', tab, CR and LF as \\ \t \r \n
// Writers of Sessions and Records hold the named mutex for the whole change.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

namespace WtsStore {

const wchar_t* const pszKey = L"Software\\KelvaneTest\\Wts";
const wchar_t* const pszRecordsKey = L"Software\\KelvaneTest\\Wts\\Records";
const wchar_t* const pszMutex = L"Global\\KelvaneTestWtsStore";

struct Session {
    DWORD dwId = 0;
    int nState = 0;  // WTS_CONNECTSTATE_CLASS: 0 active, 1 connected, 4 disconnected, ...
    std::wstring sUser;
    std::wstring sDomain;
    std::wstring sStation;
    long long llLogonTime = 0;  // FILETIME of the logon; 0: none is given
};

typedef std::vector<std::pair<std::wstring, std::wstring>> Fields;

// Holds the store's mutex for a scope (waits at most 10 s, then goes on without it).
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    HANDLE hMutex;
    int bOwned;
};

// Opens or creates a key of the store in the 64-bit view; null on failure.
HKEY OpenKey(const wchar_t* pszPath, int bCreate);

// Reads the script; 0 when there is none (the caller then plays its default session).
int ReadSessions(std::vector<Session>& sessions);
// Replaces the script; an empty list means no session at all (not the default).
int WriteSessions(const std::vector<Session>& sessions);

// The scripted sessions of processes, by process id.
std::vector<std::pair<DWORD, DWORD>> ReadProcessSessions();
int WriteProcessSessions(const std::vector<std::pair<DWORD, DWORD>>& moved);

// Error a scripted failure of pszFunction returns, or 0 when the function works.
DWORD FailureOf(const wchar_t* pszFunction);

std::wstring EncodeFields(const Fields& fields);
Fields DecodeFields(const std::wstring& sText);
// Appends one record; its sequence number, or 0 when it could not be stored.
DWORD AppendRecord(const Fields& fields);

} // namespace WtsStore
