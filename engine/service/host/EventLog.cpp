// Event-log reporting of the service.
#include "engine/service/host/EventLog.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
#include <stdio.h>

HANDLE EventLog::hEventLog = nullptr;

namespace {

EventLogSink pEventSink = nullptr;

void WriteEvent(DWORD dwEventId, WORD nStrings, const wchar_t** ppszStrings)
{
    WORD wType = EventTypeForId(dwEventId);
    if (pEventSink) {
        pEventSink(dwEventId, wType, nStrings, ppszStrings);
        return;
    }
    if (EventLog::hEventLog)
        ReportEventW(EventLog::hEventLog, wType, 0, dwEventId, nullptr, nStrings, 0,
                     nStrings ? ppszStrings : nullptr, nullptr);
}

} // namespace

int EventLog::Open()
{
    Close();
    hEventLog = RegisterEventSourceW(nullptr, kServiceName);
    return hEventLog != nullptr;
}

void EventLog::Close()
{
    if (hEventLog) {
        DeregisterEventSource(hEventLog);
        hEventLog = nullptr;
    }
}

void EventLog::SetSink(EventLogSink pSink)
{
    pEventSink = pSink;
}

WORD EventTypeForId(DWORD dwEventId)
{
    switch (dwEventId >> 28) {
    case 0x6:
        return EVENTLOG_INFORMATION_TYPE;
    case 0xA:
        return EVENTLOG_WARNING_TYPE;
    case 0xE:
        return EVENTLOG_ERROR_TYPE;
    default:
        return EVENTLOG_SUCCESS;
    }
}

void ReportServiceEvent(DWORD dwEventId, const wchar_t* pszInsert1, const wchar_t* pszInsert2)
{
    DWORD dwError = GetLastError();
    const wchar_t* apsz[2] = {pszInsert1, pszInsert2};
    WORD nStrings = pszInsert2 ? 2 : pszInsert1 ? 1 : 0;
    if (nStrings == 2 && !pszInsert1)
        apsz[0] = L"";
    WriteEvent(dwEventId, nStrings, apsz);
    SetLastError(dwError);
}

void ReportEventWithError(DWORD dwEventId, const wchar_t* pszText)
{
    DWORD dwError = GetLastError();
    wchar_t szCode[20];
    _snwprintf(szCode, 20, L"%ld", static_cast<long>(dwError));
    szCode[19] = 0;
    const wchar_t* apsz[2] = {pszText, szCode};
    if (pszText)
        WriteEvent(dwEventId, 2, apsz);
    else
        WriteEvent(dwEventId, 1, apsz + 1);
    SetLastError(dwError);
}

void ReportClampedSettings(const ClampedSetting* pClamped, int nClamped)
{
    DWORD dwError = GetLastError();
    for (int i = 0; pClamped && i < nClamped; ++i) {
        wchar_t szHeld[16], szUsed[16];
        _snwprintf(szHeld, 16, L"%d", pClamped[i].nHeld);
        szHeld[15] = 0;
        _snwprintf(szUsed, 16, L"%d", pClamped[i].nUsed);
        szUsed[15] = 0;
        const wchar_t* apsz[3] = {pClamped[i].pszName, szHeld, szUsed};
        WriteEvent(MSG_SETTING_OUT_OF_RANGE, 3, apsz);
    }
    SetLastError(dwError);
}
