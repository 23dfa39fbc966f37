// The file dialogs of the settings utility's Export and Import: where they start, and the
// system's save and open dialogs around that.
#pragma once
#include <windows.h>

// The path the dialog starts with (MAX_PATH characters): the remembered path, else
// pszDocuments followed by "\Kelvane.cfg" (the file name alone without a Documents folder).
void GetImpExpStartPath(const wchar_t* pszRemembered, const wchar_t* pszDocuments, wchar_t* pszOut);
// The folder shown first (MAX_PATH characters): pszPath without its file name, and without
// a trailing backslash or slash unless the character before it is a slash, a colon or a
// backslash ("C:\" and "\\" stay). Empty when the path names no folder.
void GetImpExpFolder(const wchar_t* pszPath, wchar_t* pszOut);

// BrowseForFile's answers.
enum BrowseResult { BrowseFailed = -1, BrowseCancelled = 0, BrowseChosen = 1 };

// The system's save dialog (bSave: asks before overwriting, the folder must exist) or open
// dialog (the file must exist), titled pszTitle, with one file type "All Files" (*.*) and
// no default extension, leaving the current folder alone. pszPath (MAX_PATH characters)
// holds the start path and receives the choice. A start path the dialog refuses is
// replaced by its file name alone, then by nothing. BrowseFailed leaves the dialog's error
// code in *pdwError (may be null).
int BrowseForFile(HWND hOwner, int bSave, const wchar_t* pszTitle, wchar_t* pszPath, DWORD* pdwError = nullptr);
