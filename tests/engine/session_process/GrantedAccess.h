// The rights that a handle of this process was granted, read with NtQueryObject, for the
// start test and its probe.
#pragma once
#include <windows.h>

// The rights of h; ~0 when h is no handle of this process or the query is not available.
inline DWORD GrantedAccess(HANDLE h)
{
    struct ObjectBasicInformation {
        ULONG Attributes;
        ACCESS_MASK GrantedAccess;
        ULONG HandleCount;
        ULONG PointerCount;
        ULONG Reserved[10];
    };
    typedef LONG(NTAPI * PfnNtQueryObject)(HANDLE, int, void*, ULONG, ULONG*);
    static PfnNtQueryObject pfn = reinterpret_cast<PfnNtQueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    ObjectBasicInformation info = {};
    if (!pfn || pfn(h, 0, &info, sizeof(info), nullptr) != 0)
        return ~0u;
    return info.GrantedAccess;
}
