// What the installer tests ask Windows about an installed package, printed to stdout:
//   kvpkg_probe eventtext ID   the text of message ID from the event source's message file
//   kvpkg_probe shortcut LNK   the target path of a shortcut
// Exit code 0 when the answer could be had, 1 otherwise (with the reason on stderr).
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <stdio.h>
#include <wchar.h>

namespace {

const wchar_t kSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Kelvane";

int EventText(const wchar_t* pszId)
{
    DWORD dwId = wcstoul(pszId, nullptr, 16);
    wchar_t szFile[MAX_PATH] = {}, szExpanded[MAX_PATH] = {};
    DWORD cb = sizeof(szFile) - sizeof(wchar_t);
    LONG err = RegGetValueW(HKEY_LOCAL_MACHINE, kSourceKey, L"EventMessageFile", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                            nullptr, szFile, &cb);
    if (err != ERROR_SUCCESS) {
        fwprintf(stderr, L"no EventMessageFile (%ld)\n", err);
        return 1;
    }
    ExpandEnvironmentStringsW(szFile, szExpanded, MAX_PATH);
    HMODULE hLib = LoadLibraryExW(szExpanded, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!hLib) {
        fwprintf(stderr, L"cannot load %ls (%lu)\n", szExpanded, GetLastError());
        return 1;
    }
    wchar_t szText[1024] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, hLib, dwId, 0x409, szText, 1024, nullptr);
    FreeLibrary(hLib);
    if (!n) {
        fwprintf(stderr, L"no message %08lX in %ls (%lu)\n", dwId, szExpanded, GetLastError());
        return 1;
    }
    while (n && (szText[n - 1] == L'\r' || szText[n - 1] == L'\n' || szText[n - 1] == L' '))
        szText[--n] = 0;
    wprintf(L"%ls\n", szText);
    return 0;
}

int ShortcutTarget(const wchar_t* pszLink)
{
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    int rc = 1;
    IShellLinkW* pLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&pLink)))) {
        IPersistFile* pFile = nullptr;
        if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)))) {
            wchar_t szPath[MAX_PATH] = {};
            if (SUCCEEDED(pFile->Load(pszLink, STGM_READ)) && SUCCEEDED(pLink->GetPath(szPath, MAX_PATH, nullptr, SLGP_RAWPATH))) {
                wprintf(L"%ls\n", szPath);
                rc = 0;
            } else {
                fwprintf(stderr, L"cannot read the shortcut %ls\n", pszLink);
            }
            pFile->Release();
        }
        pLink->Release();
    }
    CoUninitialize();
    return rc;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"eventtext") == 0)
        return EventText(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"shortcut") == 0)
        return ShortcutTarget(argv[2]);
    fwprintf(stderr, L"usage: kvpkg_probe eventtext ID | shortcut LNK\n");
    return 2;
}
