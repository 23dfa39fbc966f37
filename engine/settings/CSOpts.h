// CSOpts: a word of up to 32 on/off flags with virtual reset, copy and comparison.
#pragma once
#include <windows.h>

class CSOpts {
public:
    DWORD flags = 0;

    CSOpts() = default;
    virtual ~CSOpts() = default;

    int IsOn(DWORD dwMask) const { return (flags & dwMask) != 0; }
    void Set(DWORD dwMask, int bOn)
    {
        if (bOn)
            flags |= dwMask;
        else
            flags &= ~dwMask;
    }
    void Get(DWORD dwMask, int* pbOut) const
    {
        if (pbOut)
            *pbOut = IsOn(dwMask);
    }
    void SetBits(DWORD dwMask, DWORD dwBits) { flags = (flags & ~dwMask) | (dwBits & dwMask); }
    DWORD GetBits(DWORD dwMask) const { return flags & dwMask; }
    DWORD GetAll() const { return flags; }
    void SetAll(DWORD dw) { flags = dw; }
    DWORD* GetPtrAll() { return &flags; }
    operator unsigned() const { return flags; }

    virtual void Reset() { flags = 0; }
    virtual void CopyFrom(const CSOpts* pOther)
    {
        if (pOther)
            flags = pOther->flags;
    }
    // 1 when the words differ (a null other differs).
    virtual int IsDifferent(const CSOpts* pOther) const { return !pOther || flags != pOther->flags; }
};
