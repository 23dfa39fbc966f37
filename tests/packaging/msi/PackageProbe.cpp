// What the installer tests ask Windows about an installed package, printed to stdout:
//   kvpkg_probe eventtext ID   the text of message ID from the event source's message file
//   kvpkg_probe shortcut LNK   the target path of a shortcut
//   kvpkg_probe rows MSI SQL   the rows that a query of the package's tables returns, one
//                              line each, the fields separated by "|"
//   kvpkg_probe install MSI    installs the package with the installer's basic interface,
//                              printing and closing the messages it shows the user
//                              ("message: TEXT"), then "result: N", the installer's result
//   kvpkg_probe fail           exits with 1 at once: the step that fails a test package
//   kvpkg_probe open EXE       starts the settings utility EXE, prints the first line of its
//                              status panel, the engine library it loaded and, after the
//                              close command, its exit code
// Exit code 0 when the answer could be had, 1 otherwise (with the reason on stderr).
#include <windows.h>
#include <objbase.h>
#include <msi.h>
#include <msiquery.h>
#include <shlobj.h>
#include <tlhelp32.h>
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

struct FindCtx {
    DWORD dwPid;
    HWND hFound;
};

BOOL CALLBACK FindSettingsDialog(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"";
    GetClassNameW(hWnd, szClass, 32);
    if (dwPid != pCtx->dwPid || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd) || !GetDlgItem(hWnd, 1031))
        return TRUE;
    pCtx->hFound = hWnd;
    return FALSE;
}

// The path of the process's module whose file name starts with "KV" and ends with ".dll".
bool EngineModule(DWORD dwPid, wchar_t* pszPath)
{
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, dwPid);
    if (hSnap == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W me = {sizeof(me)};
    bool bFound = false;
    for (BOOL b = Module32FirstW(hSnap, &me); b && !bFound; b = Module32NextW(hSnap, &me)) {
        const size_t n = wcslen(me.szModule);
        if (_wcsnicmp(me.szModule, L"KV", 2) == 0 && n > 4 && _wcsicmp(me.szModule + n - 4, L".dll") == 0) {
            wcscpy(pszPath, me.szExePath);
            bFound = true;
        }
    }
    CloseHandle(hSnap);
    return bFound;
}

int OpenUtility(const wchar_t* pszExe)
{
    wchar_t szLine[MAX_PATH + 2];
    _snwprintf(szLine, MAX_PATH + 2, L"\"%ls\"", pszExe);
    szLine[MAX_PATH + 1] = 0;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(pszExe, szLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        fwprintf(stderr, L"cannot start %ls (%lu)\n", pszExe, GetLastError());
        return 1;
    }
    FindCtx ctx = {pi.dwProcessId, nullptr};
    for (int i = 0; i < 600 && !ctx.hFound && WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT; ++i)
        EnumWindows(FindSettingsDialog, reinterpret_cast<LPARAM>(&ctx));
    int rc = 1;
    if (ctx.hFound) {
        wchar_t szText[1024] = L"", szEngine[MAX_PATH] = L"";
        GetDlgItemTextW(ctx.hFound, 1023, szText, 1024);
        EngineModule(pi.dwProcessId, szEngine);
        wprintf(L"%ls\n%ls\n", szText, szEngine);
        PostMessageW(ctx.hFound, WM_SYSCOMMAND, SC_CLOSE, 0);
        rc = 0;
    } else {
        fwprintf(stderr, L"%ls showed no settings dialog\n", pszExe);
    }
    DWORD dwExit = 0xFFFFFFFF;
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 0xDEAD);
    GetExitCodeProcess(pi.hProcess, &dwExit);
    wprintf(L"%lu\n", dwExit);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return rc;
}

} // namespace

int Rows(const wchar_t* pszPackage, const wchar_t* pszQuery)
{
    MSIHANDLE hDb = 0, hView = 0;
    UINT err = MsiOpenDatabaseW(pszPackage, MSIDBOPEN_READONLY, &hDb);
    if (err == ERROR_SUCCESS)
        err = MsiDatabaseOpenViewW(hDb, pszQuery, &hView);
    if (err == ERROR_SUCCESS)
        err = MsiViewExecute(hView, 0);
    if (err != ERROR_SUCCESS) {
        fwprintf(stderr, L"cannot query %ls: %u\n", pszPackage, err);
        if (hDb)
            MsiCloseHandle(hDb);
        return 1;
    }
    MSIHANDLE hRecord = 0;
    while (MsiViewFetch(hView, &hRecord) == ERROR_SUCCESS) {
        UINT nFields = MsiRecordGetFieldCount(hRecord);
        for (UINT i = 1; i <= nFields; ++i) {
            wchar_t szField[2048] = L"";
            DWORD n = 2048;
            MsiRecordGetStringW(hRecord, i, szField, &n);
            wprintf(L"%ls%ls", i > 1 ? L"|" : L"", szField);
        }
        wprintf(L"\n");
        MsiCloseHandle(hRecord);
    }
    MsiViewClose(hView);
    MsiCloseHandle(hView);
    MsiCloseHandle(hDb);
    return 0;
}

INT CALLBACK ShowMessage(LPVOID, UINT uType, LPCWSTR pszMessage)
{
    UINT uKind = uType & 0xFF000000;
    if ((uKind == INSTALLMESSAGE_ERROR || uKind == INSTALLMESSAGE_WARNING || uKind == INSTALLMESSAGE_USER) && pszMessage &&
        *pszMessage) {
        wprintf(L"message: %ls\n", pszMessage);
        fflush(stdout);
        return IDOK;
    }
    return 0;
}

// Prints and closes the message boxes of this process (the installer's own user interface).
BOOL CALLBACK CloseBox(HWND hWnd, LPARAM)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[64] = L"", szText[1024] = L"";
    GetClassNameW(hWnd, szClass, 64);
    if (dwPid != GetCurrentProcessId() || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd))
        return TRUE;
    GetDlgItemTextW(hWnd, 0xFFFF, szText, 1024);
    if (szText[0]) {
        wprintf(L"message: %ls\n", szText);
        fflush(stdout);
    }
    PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

DWORD WINAPI WatchBoxes(LPVOID pDone)
{
    while (!*static_cast<volatile LONG*>(pDone)) {
        EnumWindows(CloseBox, 0);
        Sleep(100);
    }
    return 0;
}

int Install(const wchar_t* pszPackage)
{
    volatile LONG bDone = 0;
    HANDLE hWatch = CreateThread(nullptr, 0, WatchBoxes, const_cast<LONG*>(&bDone), 0, nullptr);
    MsiSetInternalUI(INSTALLUILEVEL_BASIC, nullptr);
    MsiSetExternalUIW(ShowMessage, INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING | INSTALLLOGMODE_USER, nullptr);
    UINT err = MsiInstallProductW(pszPackage, L"");
    Sleep(300);
    InterlockedExchange(const_cast<LONG*>(&bDone), 1);
    if (hWatch) {
        WaitForSingleObject(hWatch, 5000);
        CloseHandle(hWatch);
    }
    wprintf(L"result: %u\n", err);
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"install") == 0)
        return Install(argv[2]);
    if (argc == 2 && wcscmp(argv[1], L"fail") == 0)
        return 1;
    if (argc == 4 && wcscmp(argv[1], L"rows") == 0)
        return Rows(argv[2], argv[3]);
    if (argc == 3 && wcscmp(argv[1], L"eventtext") == 0)
        return EventText(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"shortcut") == 0)
        return ShortcutTarget(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"open") == 0)
        return OpenUtility(argv[2]);
    fwprintf(stderr, L"usage: kvpkg_probe eventtext ID | shortcut LNK | rows MSI SQL | install MSI | fail | open EXE\n");
    return 2;
}
