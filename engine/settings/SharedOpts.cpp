// An option set replaced whole on reload, read through snapshots.
#include "engine/settings/SharedOpts.h"
#include <new>

SharedOpts::SharedOpts(int bReducedLoad, ClampReport pfnReport) : bReduced(bReducedLoad), pfnClampReport(pfnReport)
{
}

std::shared_ptr<MyOpts> SharedOpts::MakeNew() const
{
    MyOpts* p = new (std::nothrow) MyOpts;
    if (!p)
        return nullptr;
    p->bReducedLoad = bReduced;
    try {
        return std::shared_ptr<MyOpts>(p);
    } catch (...) {
        return nullptr;  // the failed constructor has deleted p
    }
}

std::shared_ptr<const MyOpts> SharedOpts::Current() const
{
    CritSecLock guard(lockCurrent);
    return pCurrent;
}

std::shared_ptr<const MyOpts> SharedOpts::Get()
{
    std::shared_ptr<const MyOpts> p = Current();
    if (p)
        return p;
    CritSecLock guard(lockReload);
    p = Current();
    if (!p) {
        std::shared_ptr<MyOpts> pNew = MakeNew();
        if (pNew) {
            pNew->Reset();
            Swap(pNew);
        }
        p = pNew;
    }
    return p;
}

void SharedOpts::Swap(std::shared_ptr<const MyOpts> pNew)
{
    std::shared_ptr<const MyOpts> pOld;
    {
        CritSecLock guard(lockCurrent);
        pOld = pCurrent;
        pCurrent = pNew;
    }
    // pOld is released here, outside the lock, unless a reader still holds it.
}

int SharedOpts::Reload(int* pbChanged)
{
    CritSecLock guard(lockReload);
    std::shared_ptr<MyOpts> pNew = MakeNew();
    if (!pNew) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        if (pbChanged)
            *pbChanged = 0;
        return 0;
    }
    int nResult = pNew->Load();
    DWORD dwErr = GetLastError();
    enum { kMaxClamped = 8 };
    ClampedSetting aClamped[kMaxClamped];
    const int nClamped = pNew->ClampToRanges(aClamped, kMaxClamped);
    if (nClamped && pfnClampReport)
        pfnClampReport(aClamped, nClamped < kMaxClamped ? nClamped : kMaxClamped);
    std::shared_ptr<const MyOpts> pOld = Current();
    if (pbChanged)
        *pbChanged = pOld ? pOld->IsDifferent(pNew.get()) : 1;
    Swap(pNew);
    SetLastError(dwErr);
    return nResult;
}

int SharedOpts::Set(const MyOpts& opts)
{
    CritSecLock guard(lockReload);
    std::shared_ptr<MyOpts> pNew = MakeNew();
    if (!pNew)
        return 0;
    pNew->CopyFrom(&opts);
    pNew->CopyGPOFrom(&opts);
    pNew->bTemp = opts.bTemp;
    pNew->bReducedLoad = opts.bReducedLoad;
    pNew->hrGPO = opts.hrGPO;
    Swap(pNew);
    return 1;
}
