// Common-controls window subclassing, looked up at run time: SetWindowSubclass and its kin.
#pragma once
#include <windows.h>
#include <commctrl.h>

class ShellSubclass {
public:
    // Chooses the subclass id and the window-property tag; called once by the engine
    // library's DllMain. Until then the mechanism counts as unavailable.
    static void Initialize(UINT_PTR uIdSubclass, const wchar_t* pszTag);
    // Looks the three functions up in COMCTL32 on first use (once per process, under a
    // process-wide lock); nonzero when all three were found and Initialize has run.
    static int IsAvailable();
    // Subclasses hWnd with pfnProc and dwRefData under the chosen id and marks it with the
    // tag property. Fails for a window that already carries the mark.
    static int Set(HWND hWnd, SUBCLASSPROC pfnProc, DWORD_PTR dwRefData);
    static int Remove(HWND hWnd, SUBCLASSPROC pfnProc);
    // Nonzero while hWnd carries the mark of Set.
    static int IsSubclassed(HWND hWnd);
    static LRESULT DefProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    static UINT_PTR uIdSubclass;
    static wchar_t szTag[32];
};
