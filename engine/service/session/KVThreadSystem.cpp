// The per-session thread's operations on the running system: terminal services, tokens,
// the signal events, process starts in the session and the service's option set.
#include "engine/service/session/KVThreadOps.h"
#include "engine/service/session/KVThread.h"
#include "engine/service/session/KVThreadSettings.h"
#include "engine/service/session/MonitorSignals.h"
#include "engine/service/session/SessionProcess.h"
#include "engine/service/session/Signals.h"
#include "foundation/ProductInfo.h"
#include "foundation/WtsApi32.h"
#include <wtsapi32.h>
#include <wchar.h>

namespace {

// Closes a token handle when it goes out of scope.
struct TokenHandle {
    HANDLE h = nullptr;
    ~TokenHandle()
    {
        if (h) {
            DWORD dwError = GetLastError();
            CloseHandle(h);
            SetLastError(dwError);
        }
    }
};

// The user's token of the session, as a primary token: its linked token when it has one
// (the full token of an administrator under User Account Control), else a duplicate.
int GetPrimaryToken(DWORD dwSessionId, TokenHandle& primary)
{
    TokenHandle user;
    if (!WtsApi32::WTSQueryUserToken(dwSessionId, &user.h)) {
        user.h = nullptr;
        return 0;
    }
    TOKEN_LINKED_TOKEN linked = {};
    DWORD cb = 0;
    if (GetTokenInformation(user.h, TokenLinkedToken, &linked, sizeof(linked), &cb) && linked.LinkedToken) {
        primary.h = linked.LinkedToken;
        return 1;
    }
    if (!DuplicateTokenEx(user.h, TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY, nullptr,
                          SecurityImpersonation, TokenPrimary, &primary.h)) {
        primary.h = nullptr;
        return 0;
    }
    return 1;
}

void CopyName(wchar_t* pszDst, const wchar_t* pszSrc, size_t nSrcChars)
{
    size_t n = 0;
    while (n < nSrcChars && n < kSessionNameChars - 1 && pszSrc[n])
        n++;
    wmemcpy(pszDst, pszSrc, n);
    pszDst[n] = 0;
}

// One string of the session; 0 when the query failed.
int QuerySessionString(DWORD dwSessionId, WTS_INFO_CLASS infoClass, wchar_t* pszDst)
{
    wchar_t* pBuf = nullptr;
    DWORD cb = 0;
    if (!WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, infoClass, &pBuf, &cb))
        return 0;
    if (pBuf)
        CopyName(pszDst, pBuf, cb / sizeof(wchar_t));
    WtsApi32::WTSFreeMemory(pBuf);
    return 1;
}

class SystemThreadOps : public KVThreadOps {
public:
    DWORD GetTickCount() override { return ::GetTickCount(); }
    DWORD WaitForSignals(DWORD nCount, const HANDLE* phWait, DWORD dwMs) override
    {
        return WaitForMultipleObjects(nCount, phWait, FALSE, dwMs);
    }
    void ReadTimeouts(long* pnTimeout, long* pnMessageTimeout) override
    {
        ReadServiceTimeouts(pnTimeout, pnMessageTimeout);
    }
    int IsEnabled() override { return IsServiceEnabled(); }
    void ReadWarningOptions(KVWarningOptions& opts) override { ReadServiceWarningOptions(opts); }

    int CreateSessionEvents(HANDLE* phIdle, HANDLE* phCancel) override
    {
        *phIdle = CreateSignalEvent(0);
        *phCancel = *phIdle ? CreateSignalEvent(0) : nullptr;
        if (*phCancel)
            return 1;
        DWORD dwError = GetLastError();
        if (*phIdle)
            CloseHandle(*phIdle);
        *phIdle = nullptr;
        SetLastError(dwError);
        return 0;
    }

    HANDLE GetQuitEvent() override { return ::GetQuitEvent(); }

    int StartInSession(DWORD dwSessionId, const wchar_t* pszCmdLine, const KVMonitorSignals* pSignals,
                       DWORD* pdwProcessId, HANDLE* phProcess) override
    {
        TokenHandle primary;
        if (!GetPrimaryToken(dwSessionId, primary))
            return 0;
        return StartProcessAsUser(primary.h, pszCmdLine, pSignals, pdwProcessId, phProcess);
    }

    void PauseBeforeRetry(DWORD dwMs, HANDLE hWake) override
    {
        if (!hWake || WaitForSingleObject(hWake, dwMs) == WAIT_FAILED)
            Sleep(dwMs);
    }

    int IsSessionActive(DWORD dwSessionId) override
    {
        wchar_t* pBuf = nullptr;
        DWORD cb = 0;
        if (!WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, WTSConnectState, &pBuf, &cb))
            return 1;
        int bActive = 1;
        if (pBuf && cb >= sizeof(WTS_CONNECTSTATE_CLASS))
            bActive = *reinterpret_cast<WTS_CONNECTSTATE_CLASS*>(pBuf) == WTSActive;
        WtsApi32::WTSFreeMemory(pBuf);
        return bActive;
    }

    int SendSessionMessage(DWORD dwSessionId, const wchar_t* pszTitle, const wchar_t* pszText,
                           DWORD dwTimeoutSeconds) override
    {
        DWORD dwResponse = 0;
        return WtsApi32::WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, const_cast<wchar_t*>(pszTitle),
                               static_cast<DWORD>(wcslen(pszTitle) * sizeof(wchar_t)), const_cast<wchar_t*>(pszText),
                               static_cast<DWORD>(wcslen(pszText) * sizeof(wchar_t)),
                               MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST | MB_SERVICE_NOTIFICATION,
                               dwTimeoutSeconds, &dwResponse, FALSE);
    }

    int LogoffSession(DWORD dwSessionId) override
    {
        return WtsApi32::WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, dwSessionId, FALSE);
    }

    // A session whose connect state cannot be read no longer exists.
    int QuerySessionIdentity(DWORD dwSessionId, KVSessionIdentity& id) override
    {
        id = KVSessionIdentity();
        wchar_t* pBuf = nullptr;
        DWORD cb = 0;
        if (!WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, WTSConnectState, &pBuf,
                                                   &cb))
            return 0;
        WtsApi32::WTSFreeMemory(pBuf);
        ReadSessionAccount(dwSessionId, id);
        return 1;
    }

    int GetExePath(wchar_t* pszPath, int nPathChars) override
    {
        DWORD n = GetModuleFileNameW(KVModule::hExe, pszPath, static_cast<DWORD>(nPathChars));
        if (n == 0 || n >= static_cast<DWORD>(nPathChars)) {
            if (n)
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        return 1;
    }
};

}  // namespace

int ReadSessionAccount(DWORD dwSessionId, KVSessionIdentity& id)
{
    id = KVSessionIdentity();
    wchar_t* pBuf = nullptr;
    DWORD cb = 0;
    if (WtsApi32::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, dwSessionId, WTSSessionInfo, &pBuf, &cb)) {
        if (pBuf && cb >= sizeof(WTSINFOW)) {
            const WTSINFOW* pInfo = reinterpret_cast<const WTSINFOW*>(pBuf);
            CopyName(id.szDomain, pInfo->Domain, sizeof(pInfo->Domain) / sizeof(wchar_t));
            CopyName(id.szUser, pInfo->UserName, sizeof(pInfo->UserName) / sizeof(wchar_t));
            id.llLogonTime = pInfo->LogonTime.QuadPart;
        }
        WtsApi32::WTSFreeMemory(pBuf);
        return 1;
    }
    const int bDomain = QuerySessionString(dwSessionId, WTSDomainName, id.szDomain);
    const int bUser = QuerySessionString(dwSessionId, WTSUserName, id.szUser);
    return bDomain || bUser;
}

KVThreadOps& GetSystemThreadOps()
{
    static SystemThreadOps ops;
    return ops;
}
