// The service option set as the per-session threads read it, one snapshot per decision.
#include "engine/service/session/KVThreadSettings.h"
#include "engine/service/host/ServiceHost.h"
#include <wchar.h>

namespace {

void CopyText(wchar_t* pszDst, const wchar_t* pszSrc)
{
    wcsncpy(pszDst, pszSrc, kWarningTextChars - 1);
    pszDst[kWarningTextChars - 1] = 0;
}

}  // namespace

void ReadServiceTimeouts(long* pnTimeout, long* pnMessageTimeout)
{
    std::shared_ptr<const MyOpts> pOpts = serviceOpts.Get();
    *pnTimeout = pOpts ? pOpts->nIdleTimeout : 0;
    *pnMessageTimeout = pOpts ? pOpts->nMsgTimeout : 0;
}

int IsServiceEnabled()
{
    std::shared_ptr<const MyOpts> pOpts = serviceOpts.Get();
    return pOpts && pOpts->bEnable;
}

void ReadServiceWarningOptions(KVWarningOptions& opts)
{
    std::shared_ptr<const MyOpts> pOpts = serviceOpts.Get();
    if (!pOpts)
        return;
    opts.bFullScreen = pOpts->bFullScreen;
    opts.nMessageTimeout = pOpts->nMsgTimeout;
    CopyText(opts.szMessageText, pOpts->szMsgText);
    CopyText(opts.szMessageTextIfLocked, pOpts->szMsgTextLocked);
}
