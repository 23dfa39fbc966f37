// The service option set as the per-session threads read it, one snapshot per decision.
#include "engine/service/session/KVThreadSettings.h"
#include <atomic>
#include <wchar.h>

namespace {

std::atomic<ServiceLink*> pSettingsLink{nullptr};

std::shared_ptr<const MyOpts> Snapshot()
{
    ServiceLink* pLink = pSettingsLink.load();
    return pLink ? pLink->GetOpts().Get() : nullptr;
}

void CopyText(wchar_t* pszDst, const wchar_t* pszSrc)
{
    wcsncpy(pszDst, pszSrc, kWarningTextChars - 1);
    pszDst[kWarningTextChars - 1] = 0;
}

}  // namespace

void SetThreadSettingsLink(ServiceLink* pLink)
{
    pSettingsLink.store(pLink);
}

void ReadServiceTimeouts(long* pnTimeout, long* pnMessageTimeout)
{
    std::shared_ptr<const MyOpts> pOpts = Snapshot();
    *pnTimeout = pOpts ? pOpts->nIdleTimeout : 0;
    *pnMessageTimeout = pOpts ? pOpts->nMsgTimeout : 0;
}

int IsServiceEnabled()
{
    std::shared_ptr<const MyOpts> pOpts = Snapshot();
    return pOpts && pOpts->bEnable;
}

void ReadServiceWarningOptions(KVWarningOptions& opts)
{
    std::shared_ptr<const MyOpts> pOpts = Snapshot();
    if (!pOpts)
        return;
    opts.bFullScreen = pOpts->bFullScreen;
    opts.nMessageTimeout = pOpts->nMsgTimeout;
    CopyText(opts.szMessageText, pOpts->szMsgText);
    CopyText(opts.szMessageTextIfLocked, pOpts->szMsgTextLocked);
}
