// A scripted system for per-session threads, and a recording event sink.
#include "FakeThreadOps.h"
#include "engine/service/EventLog.h"
#include "engine/service/KVThread.h"
#include <sddl.h>

namespace {

CritSec eventLock;
std::vector<RecordedEvent> recorded;

void RecordEvent(DWORD dwEventId, WORD, WORD nStrings, const wchar_t* const* ppszStrings)
{
    RecordedEvent e{dwEventId, {}};
    for (WORD i = 0; i < nStrings; i++)
        e.inserts.push_back(ppszStrings[i] ? ppszStrings[i] : L"(null)");
    CritSecLock lock(eventLock);
    recorded.push_back(e);
}

}  // namespace

EventRecorder::EventRecorder()
{
    CritSecLock lock(eventLock);
    recorded.clear();
    EventLog::SetSink(RecordEvent);
}

EventRecorder::~EventRecorder()
{
    EventLog::SetSink(nullptr);
}

std::vector<RecordedEvent> EventRecorder::Events()
{
    CritSecLock lock(eventLock);
    return recorded;
}

void FakeThreadOps::Record(const std::wstring& call)
{
    CritSecLock lock(critSec);
    calls.push_back(call);
}

std::vector<std::wstring> FakeThreadOps::Calls()
{
    CritSecLock lock(critSec);
    return calls;
}

int FakeThreadOps::CountCalls(const std::wstring& prefix)
{
    int n = 0;
    for (const std::wstring& c : Calls())
        n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

void FakeThreadOps::WaitPolls(int nMore)
{
    const LONG nTarget = nPolls + nMore;
    WaitUntil([&] { return nPolls >= nTarget || KVThread::GetThreadCount() == 0; });
}

std::wstring FakeThreadOps::ProcessUserSid()
{
    std::wstring sid;
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return sid;
    BYTE buf[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD cb = 0;
    wchar_t* psz = nullptr;
    if (GetTokenInformation(hToken, TokenUser, buf, sizeof(buf), &cb) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, &psz)) {
        sid = psz;
        LocalFree(psz);
    }
    CloseHandle(hToken);
    return sid;
}

DWORD FakeThreadOps::GetPollMs()
{
    InterlockedIncrement(&nPolls);
    return 5;
}

void FakeThreadOps::ReadTimeouts(long* pnTimeout, long* pnMessageTimeout)
{
    *pnTimeout = nTimeout;
    *pnMessageTimeout = nMessageTimeout;
}

int FakeThreadOps::GetSessionUserSid(DWORD, wchar_t* pszSid, int nSidChars)
{
    if (!bHasToken) {
        SetLastError(ERROR_NO_TOKEN);
        return 0;
    }
    wcsncpy(pszSid, sid.c_str(), static_cast<size_t>(nSidChars));
    pszSid[nSidChars - 1] = 0;
    return 1;
}

int FakeThreadOps::StartInSession(DWORD, const wchar_t* pszCmdLine)
{
    Record(L"start " + std::wstring(pszCmdLine));
    CritSecLock lock(critSec);
    if (nStartFailures < 0 || nAttempts++ < nStartFailures) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return 0;
    }
    return 1;
}

void FakeThreadOps::PauseBeforeRetry(DWORD dwMs)
{
    Record(L"pause " + std::to_wstring(dwMs));
}

int FakeThreadOps::SendSessionMessage(DWORD, const wchar_t* pszTitle, const wchar_t* pszText, DWORD dwTimeoutSeconds)
{
    Record(L"message " + std::wstring(pszTitle) + L"|" + pszText + L"|" + std::to_wstring(dwTimeoutSeconds));
    return 1;
}

int FakeThreadOps::LogoffSession(DWORD dwSessionId)
{
    Record(L"logoff " + std::to_wstring(dwSessionId));
    if (!bLogoffWorks) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return 1;
}

int FakeThreadOps::GetExePath(wchar_t* pszPath, int nPathChars)
{
    wcsncpy(pszPath, L"C:\\Program Files\\Kelvane\\KV64.EXE", static_cast<size_t>(nPathChars));
    return 1;
}
