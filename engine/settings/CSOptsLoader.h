// CSOptsLoader: abstract face of an object that holds a flag word and can be loaded,
// stored, reset, copied and compared.
#pragma once
#include "engine/settings/CSOpts.h"

class CSOptsLoader {
public:
    // pFlags holds the flag word; not owned, may be null (every query then yields 0).
    explicit CSOptsLoader(CSOpts* pFlags) : pOpts(pFlags) {}
    virtual ~CSOptsLoader() = default;
    CSOptsLoader(const CSOptsLoader&) = delete;
    CSOptsLoader& operator=(const CSOptsLoader&) = delete;

    virtual int Load() = 0;
    virtual int Store() = 0;
    virtual void Reset()
    {
        if (pOpts)
            pOpts->Reset();
    }
    // The base versions copy and compare the flag words only.
    virtual void CopyFrom(const CSOptsLoader* pOther)
    {
        if (pOpts && pOther)
            pOpts->CopyFrom(pOther->pOpts);
    }
    virtual int IsDifferent(const CSOptsLoader* pOther) const
    {
        if (!pOther)
            return 1;
        if (!pOpts || !pOther->pOpts)
            return pOpts != pOther->pOpts;
        return pOpts->IsDifferent(pOther->pOpts);
    }

    int IsOn(DWORD dwMask) const { return pOpts ? pOpts->IsOn(dwMask) : 0; }
    void Set(DWORD dwMask, int bOn)
    {
        if (pOpts)
            pOpts->Set(dwMask, bOn);
    }
    void Get(DWORD dwMask, int* pbOut) const
    {
        if (pbOut)
            *pbOut = IsOn(dwMask);
    }
    void SetBits(DWORD dwMask, DWORD dwBits)
    {
        if (pOpts)
            pOpts->SetBits(dwMask, dwBits);
    }
    DWORD GetBits(DWORD dwMask) const { return pOpts ? pOpts->GetBits(dwMask) : 0; }
    DWORD GetAll() const { return pOpts ? pOpts->GetAll() : 0; }
    void SetAll(DWORD dw)
    {
        if (pOpts)
            pOpts->SetAll(dw);
    }
    DWORD* GetPtrAll() { return pOpts ? pOpts->GetPtrAll() : nullptr; }
    operator unsigned() const { return GetAll(); }

protected:
    CSOpts* pOpts;
};
