// Common-controls window subclassing, looked up once per process.
#include "toolkit/ShellSubclass.h"
#include <wchar.h>

UINT_PTR ShellSubclass::uIdSubclass = 0;
wchar_t ShellSubclass::szTag[32] = L"";

namespace {

typedef BOOL(WINAPI* PfnSetWindowSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
typedef BOOL(WINAPI* PfnRemoveWindowSubclass)(HWND, SUBCLASSPROC, UINT_PTR);
typedef LRESULT(WINAPI* PfnDefSubclassProc)(HWND, UINT, WPARAM, LPARAM);

PfnSetWindowSubclass pfnSetWindowSubclass = nullptr;
PfnRemoveWindowSubclass pfnRemoveWindowSubclass = nullptr;
PfnDefSubclassProc pfnDefSubclassProc = nullptr;
LONG bLookedUp = 0;

// Serialises the lookup and every subclass call of the process.
struct SubclassLock {
    CRITICAL_SECTION cs;
    SubclassLock() { InitializeCriticalSection(&cs); }
    ~SubclassLock() { DeleteCriticalSection(&cs); }
    static CRITICAL_SECTION* Get()
    {
        static SubclassLock lock;
        return &lock.cs;
    }
};

class Locked {
public:
    Locked() { EnterCriticalSection(SubclassLock::Get()); }
    ~Locked() { LeaveCriticalSection(SubclassLock::Get()); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void LookUp()
{
    if (bLookedUp)
        return;
    bLookedUp = 1;
    HMODULE hComCtl = GetModuleHandleW(L"COMCTL32");
    if (!hComCtl)
        hComCtl = LoadLibraryW(L"COMCTL32");
    if (!hComCtl)
        return;
    pfnSetWindowSubclass = reinterpret_cast<PfnSetWindowSubclass>(
        reinterpret_cast<void*>(GetProcAddress(hComCtl, "SetWindowSubclass")));
    pfnRemoveWindowSubclass = reinterpret_cast<PfnRemoveWindowSubclass>(
        reinterpret_cast<void*>(GetProcAddress(hComCtl, "RemoveWindowSubclass")));
    pfnDefSubclassProc = reinterpret_cast<PfnDefSubclassProc>(
        reinterpret_cast<void*>(GetProcAddress(hComCtl, "DefSubclassProc")));
}

} // namespace

void ShellSubclass::Initialize(UINT_PTR uId, const wchar_t* pszTag)
{
    Locked lock;
    uIdSubclass = uId;
    _snwprintf(szTag, sizeof(szTag) / sizeof(szTag[0]), L"%s", pszTag ? pszTag : L"");
    szTag[sizeof(szTag) / sizeof(szTag[0]) - 1] = 0;
}

int ShellSubclass::IsAvailable()
{
    Locked lock;
    LookUp();
    return uIdSubclass != 0 && szTag[0] && pfnSetWindowSubclass && pfnRemoveWindowSubclass &&
           pfnDefSubclassProc;
}

int ShellSubclass::Set(HWND hWnd, SUBCLASSPROC pfnProc, DWORD_PTR dwRefData)
{
    if (!IsAvailable())
        return 0;
    Locked lock;
    if (GetPropW(hWnd, szTag))
        return 0;
    if (!pfnSetWindowSubclass(hWnd, pfnProc, uIdSubclass, dwRefData))
        return 0;
    SetPropW(hWnd, szTag, reinterpret_cast<HANDLE>(uIdSubclass));
    return 1;
}

int ShellSubclass::Remove(HWND hWnd, SUBCLASSPROC pfnProc)
{
    if (!IsAvailable())
        return 0;
    Locked lock;
    RemovePropW(hWnd, szTag);
    return pfnRemoveWindowSubclass(hWnd, pfnProc, uIdSubclass) ? 1 : 0;
}

int ShellSubclass::IsSubclassed(HWND hWnd)
{
    return szTag[0] && GetPropW(hWnd, szTag) != nullptr;
}

LRESULT ShellSubclass::DefProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!pfnDefSubclassProc)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return pfnDefSubclassProc(hWnd, uMsg, wParam, lParam);
}
