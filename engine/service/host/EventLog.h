// The service's reports to the Application log: source "Kelvane", message ids of the engine
// library's message table (engine/res/EventMessages.h), the event type from the severity.
#pragma once
#include <windows.h>
#include "engine/res/EventMessages.h"

// Receives every event in place of the event log (tests): id, type, insertion strings.
typedef void (*EventLogSink)(DWORD dwEventId, WORD wType, WORD nStrings, const wchar_t* const* ppszStrings);

class EventLog {
public:
    // The process's event source; null outside the service role.
    static HANDLE hEventLog;

    // Opens the source "Kelvane" on this computer; nonzero on success.
    static int Open();
    static void Close();
    // Routes every report to pSink instead of the event log; null restores the log. Set it
    // while no service thread reports.
    static void SetSink(EventLogSink pSink);
};

// EVENTLOG_INFORMATION_TYPE, _WARNING_TYPE or _ERROR_TYPE from the top four bits of the id
// (0x6, 0xA, 0xE), else EVENTLOG_SUCCESS.
WORD EventTypeForId(DWORD dwEventId);

// Writes the event with up to two insertion strings; nothing while no source is open and
// no sink is set. A failed write is ignored. Keeps the last error.
void ReportServiceEvent(DWORD dwEventId, const wchar_t* pszInsert1 = nullptr, const wchar_t* pszInsert2 = nullptr);

// Writes the event with the calling thread's last error in decimal as the last insertion
// string, after pszText when one is given. Keeps the last error.
void ReportEventWithError(DWORD dwEventId, const wchar_t* pszText);

struct ClampedSetting;
// One MSG_SETTING_OUT_OF_RANGE warning per setting: its name, what it held, what is used.
// Keeps the last error.
void ReportClampedSettings(const ClampedSetting* pClamped, int nClamped);
