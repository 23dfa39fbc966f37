// Export and import file dialogs: start path and folder rules, and the common dialogs.
#include "engine/config/BrowseFile.h"
#include "engine/res/ConfigRes.h"
#include "foundation/SystemApi.h"
#include "toolkit/StringId.h"
#include <wchar.h>

namespace {

const wchar_t kDefaultFileName[] = L"Kelvane.cfg";

void CopyPath(wchar_t* pszOut, const wchar_t* psz)
{
    wcsncpy(pszOut, psz, MAX_PATH - 1);
    pszOut[MAX_PATH - 1] = 0;
}

bool IsSlash(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

const wchar_t* FileNamePart(const wchar_t* pszPath)
{
    const wchar_t* pName = pszPath;
    for (const wchar_t* p = pszPath; *p; ++p)
        if (IsSlash(*p) || *p == L':')
            pName = p + 1;
    return pName;
}

} // namespace

void GetImpExpStartPath(const wchar_t* pszRemembered, const wchar_t* pszDocuments, wchar_t* pszOut)
{
    if (pszRemembered && *pszRemembered) {
        CopyPath(pszOut, pszRemembered);
        return;
    }
    pszOut[0] = 0;
    if (pszDocuments && *pszDocuments) {
        const size_t n = wcslen(pszDocuments);
        if (n + 1 + wcslen(kDefaultFileName) < MAX_PATH) {
            wcscpy(pszOut, pszDocuments);
            if (!IsSlash(pszOut[n - 1]))
                wcscat(pszOut, L"\\");
        }
    }
    wcscat(pszOut, kDefaultFileName);
}

void GetImpExpFolder(const wchar_t* pszPath, wchar_t* pszOut)
{
    CopyPath(pszOut, pszPath);
    wchar_t* pName = const_cast<wchar_t*>(FileNamePart(pszOut));
    *pName = 0;
    const size_t n = wcslen(pszOut);
    if (n >= 2 && IsSlash(pszOut[n - 1]) && !IsSlash(pszOut[n - 2]) && pszOut[n - 2] != L':')
        pszOut[n - 1] = 0;
}

int BrowseForFile(HWND hOwner, int bSave, const wchar_t* pszTitle, wchar_t* pszPath, DWORD* pdwError)
{
    wchar_t szAllFiles[64];
    LoadStringById(-IDS_CFG_ALL_FILES, szAllFiles, 48);
    // "All Files", NUL, "*.*", NUL, NUL.
    wchar_t szFilter[64] = {};
    const size_t nName = wcslen(szAllFiles);
    wcscpy(szFilter, szAllFiles);
    wcscpy(szFilter + nName + 1, L"*.*");

    wchar_t szFolder[MAX_PATH];
    GetImpExpFolder(pszPath, szFolder);
    wchar_t szFile[MAX_PATH];
    CopyPath(szFile, pszPath);
    for (int nTry = 0; nTry < 3; ++nTry) {
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = hOwner;
        ofn.lpstrFilter = szFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = szFolder[0] ? szFolder : nullptr;
        ofn.lpstrTitle = pszTitle;
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                    (bSave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        const BOOL bOk = bSave ? SystemApi::GetSaveFileNameW(&ofn) : SystemApi::GetOpenFileNameW(&ofn);
        if (bOk) {
            CopyPath(pszPath, szFile);
            return BrowseChosen;
        }
        const DWORD dwError = SystemApi::CommDlgExtendedError();
        if (dwError == 0)
            return BrowseCancelled;
        if (dwError != FNERR_INVALIDFILENAME || !szFile[0]) {
            if (pdwError)
                *pdwError = dwError;
            return BrowseFailed;
        }
        // A remembered path the dialog does not take: its file name alone, then nothing.
        wchar_t szName[MAX_PATH];
        CopyPath(szName, nTry == 0 ? FileNamePart(szFile) : L"");
        CopyPath(szFile, szName);
    }
    if (pdwError)
        *pdwError = FNERR_INVALIDFILENAME;
    return BrowseFailed;
}
