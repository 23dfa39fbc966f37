// Export and Import of the main dialog through the system's real file dialogs, driven by
// the test: a round trip of every setting, the overwrite question, a malformed file, cancel,
// and policy-managed settings.
#include "engine/config/BrowseFile.h"
#include "engine/res/ConfigRes.h"
#include "tests/engine/config_about/MainDriver.h"
#include <gtest/gtest.h>
#include <commdlg.h>
#include <dlgs.h>
#include <string>

namespace {

std::wstring TempFile(const wchar_t* pszName)
{
    wchar_t sz[MAX_PATH];
    GetTempPathW(MAX_PATH, sz);
    return std::wstring(sz) + pszName;
}

bool WriteBytes(const std::wstring& strPath, const void* p, DWORD cb)
{
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD cbDone = 0;
    const BOOL bOk = WriteFile(h, p, cb, &cbDone, nullptr);
    CloseHandle(h);
    return bOk && cbDone == cb;
}

std::string ReadBytes(const std::wstring& strPath)
{
    std::string s;
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return s;
    char buf[4096];
    DWORD cb = 0;
    while (ReadFile(h, buf, sizeof(buf), &cb, nullptr) && cb)
        s.append(buf, cb);
    CloseHandle(h);
    return s;
}

BOOL CALLBACK FindEdit(HWND hWnd, LPARAM lParam)
{
    wchar_t szClass[16] = L"";
    GetClassNameW(hWnd, szClass, 16);
    if (_wcsicmp(szClass, L"Edit") != 0 || !IsWindowVisible(hWnd))
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// The file-name box of a file dialog: the old box edt1, or the edit inside the name
// combo box cmb13 of the explorer-style dialog.
HWND FileNameEdit(HWND hFileDlg)
{
    if (HWND h = GetDlgItem(hFileDlg, edt1))
        return h;
    HWND hEdit = nullptr;
    if (HWND hCombo = GetDlgItem(hFileDlg, cmb13))
        EnumChildWindows(hCombo, FindEdit, reinterpret_cast<LPARAM>(&hEdit));
    return hEdit;
}

struct FileDialogSeen {
    bool bFound = false;
    std::wstring strStartText;  // the file-name box as the dialog opened
};

// Waits for the file dialog titled pszTitle that hOwner owns, types pszPath into its
// file-name box (null: leaves it) and presses nButton (IDOK or IDCANCEL).
FileDialogSeen DriveFileDialog(HWND hOwner, const wchar_t* pszTitle, const wchar_t* pszPath, int nButton,
                               HWND* phFileDlg = nullptr)
{
    FileDialogSeen seen;
    HWND hFileDlg = WaitForDialog(0, hOwner, pszTitle);
    if (!hFileDlg)
        return seen;
    seen.bFound = true;
    Sleep(300);
    HWND hEdit = FileNameEdit(hFileDlg);
    wchar_t sz[MAX_PATH] = L"";
    if (hEdit)
        GetWindowTextW(hEdit, sz, MAX_PATH);
    seen.strStartText = sz;
    if (pszPath && hEdit)
        SetWindowTextW(hEdit, pszPath);
    PostMessageW(hFileDlg, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hFileDlg, nButton)));
    if (phFileDlg)
        *phFileDlg = hFileDlg;
    return seen;
}

// Settings with every value away from its default.
void MakeCustom(MyOpts& o)
{
    o.Reset();
    o.bEnable = 1;
    o.nIdleTimeout = 77;
    o.nMsgTimeout = 9;
    o.bFullScreen = 1;
    o.bMonitorKB = 0;
    o.bMonitorMouse = 1;
    o.bMonitorCPU = 1;
    o.nPercentCPU = 63;
    wcscpy(o.szMsgText, L"Logging off in %d minutes <save> & go");
    wcscpy(o.szMsgTextLocked, L"Locked: \"quoted\" text");
    o.listInclude.RemoveAll();
    o.listInclude.Add(L"Remote Desktop Users");
    o.listInclude.Add(L"DOMAIN\\Shift workers");
    o.listExclude.RemoveAll();
    o.listExclude.Add(L"Administrators");
    o.listExclude.Add(L"Operators & co");
    o.bShutdown = 1;
    o.nShutdownTimeout = 45;
    o.nShutdownAction = MyOpts::ActionHibernate;
}

TEST(ImpExpPaths, StartPathAndFirstFolder)
{
    const std::wstring strDeep = L"C:\\" + std::wstring(250, L'd');
    struct Start {
        const wchar_t* pszRemembered;
        const wchar_t* pszDocuments;
        const wchar_t* pszWant;
    } starts[] = {
        {L"D:\\Exports\\office.cfg", L"C:\\Users\\a\\Documents", L"D:\\Exports\\office.cfg"},
        {L"", L"C:\\Users\\a\\Documents", L"C:\\Users\\a\\Documents\\Kelvane.cfg"},
        {nullptr, L"C:\\Users\\a\\Documents\\", L"C:\\Users\\a\\Documents\\Kelvane.cfg"},
        {L"", L"", L"Kelvane.cfg"},                                     // no Documents folder
        {L"", strDeep.c_str(), L"Kelvane.cfg"},  // no room for the name
    };
    for (const Start& c : starts) {
        wchar_t sz[MAX_PATH];
        GetImpExpStartPath(c.pszRemembered, c.pszDocuments, sz);
        EXPECT_STREQ(c.pszWant, sz) << (c.pszRemembered ? c.pszRemembered : L"(null)");
    }
    struct Folder {
        const wchar_t* pszPath;
        const wchar_t* pszWant;
    } folders[] = {
        {L"C:\\Users\\a\\Documents\\Kelvane.cfg", L"C:\\Users\\a\\Documents"},
        {L"C:\\Kelvane.cfg", L"C:\\"},           // after a colon the backslash stays
        {L"C:Kelvane.cfg", L"C:"},
        {L"\\\\server\\share\\x.cfg", L"\\\\server\\share"},
        {L"\\\\x.cfg", L"\\\\"},             // after a backslash it stays
        {L"//x.cfg", L"//"},                 // after a slash too
        {L"D:/exports/x.cfg", L"D:/exports"},
        {L"Kelvane.cfg", L""},
        {L"C:\\dir\\", L"C:\\dir"},
        {L"", L""},
    };
    for (const Folder& c : folders) {
        wchar_t sz[MAX_PATH];
        GetImpExpFolder(c.pszPath, sz);
        EXPECT_STREQ(c.pszWant, sz) << c.pszPath;
    }
}

class ImpExpTest : public MainDialogTest {};

TEST_F(ImpExpTest, ExportedFileImportsBackToTheSameSettings)
{
    const std::wstring strFile = TempFile(L"kv_about_roundtrip.cfg");
    const char junk[] = "not yet a settings file";
    ASSERT_TRUE(WriteBytes(strFile, junk, sizeof(junk)));  // the save dialog asks before replacing it
    {
        MyOpts stored;
        MakeCustom(stored);
        stored.nIdleTimeout = 50;  // the dialog's edit below makes it 77
        ASSERT_TRUE(stored.Store());
    }
    MyOpts exported;
    FileDialogSeen seen;
    std::wstring strOverwrite;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            // An edit not applied yet is exported too.
            SetDlgItemTextW(hMain, IDC_CFG_IDLE_TIMEOUT, L"77");
            Press(hMain, IDC_CFG_EXPORT);
            HWND hFileDlg = nullptr;
            seen = DriveFileDialog(hMain, L"Export settings", strFile.c_str(), IDOK, &hFileDlg);
            ASSERT_TRUE(seen.bFound);
            strOverwrite = AnswerBox(hFileDlg, IDYES);
            EXPECT_TRUE(WaitGone(hFileDlg));
            SyncWith(hMain);
            exported.CopyFrom(&pDlg->opts);
            EXPECT_EQ(strFile, std::wstring(pDlg->config.szImpExpPath));
            // Leave without storing: No to the question.
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            AnswerBox(hMain, IDNO);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    ASSERT_TRUE(bRan);
    // The dialog started in Documents with "Kelvane.cfg".
    EXPECT_NE(std::wstring::npos, seen.strStartText.find(L"Kelvane.cfg")) << seen.strStartText;
    EXPECT_NE(std::wstring::npos, strOverwrite.find(L"already exists")) << strOverwrite;
    EXPECT_EQ(77, exported.nIdleTimeout);
    const std::string bytes = ReadBytes(strFile);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ('\xFF', bytes[0]);
    EXPECT_EQ('\xFE', bytes[1]);

    // Back to the defaults, then import: every value comes back, the controls show them.
    {
        MyOpts def;
        def.Reset();
        ASSERT_TRUE(def.Store());
    }
    MyOpts imported;
    std::wstring strIdle, strFirstInclude;
    bRan = false;
    RunWith(
        [&](HWND hMain) {
            EXPECT_EQ(L"10", ItemText(hMain, IDC_CFG_IDLE_TIMEOUT));
            Press(hMain, IDC_CFG_IMPORT);
            HWND hFileDlg = nullptr;
            seen = DriveFileDialog(hMain, L"Import settings", nullptr, IDOK, &hFileDlg);  // the remembered path
            ASSERT_TRUE(seen.bFound);
            EXPECT_TRUE(WaitGone(hFileDlg));
            SyncWith(hMain);
            imported.CopyFrom(&pDlg->opts);
            strIdle = ItemText(hMain, IDC_CFG_IDLE_TIMEOUT);
            wchar_t sz[128] = L"";
            SendDlgItemMessageW(hMain, IDC_CFG_INCLUDE, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(sz));
            strFirstInclude = sz;
            EXPECT_EQ(static_cast<LRESULT>(BST_CHECKED), SendDlgItemMessageW(hMain, IDC_CFG_ENABLE, BM_GETCHECK, 0, 0));
            PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
            AnswerBox(hMain, IDNO);
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    ASSERT_TRUE(bRan);
    EXPECT_NE(std::wstring::npos, seen.strStartText.find(L"kv_about_roundtrip.cfg")) << seen.strStartText;
    EXPECT_EQ(0, imported.IsDifferent(&exported));
    MyOpts custom;
    MakeCustom(custom);
    EXPECT_EQ(0, imported.IsDifferent(&custom)) << "every value of the file";
    EXPECT_EQ(L"77", strIdle);
    EXPECT_EQ(L"DOMAIN\\Shift workers", strFirstInclude);  // the list sorts itself
    DeleteFileW(strFile.c_str());
}

// A file with a number outside its range is refused with a box that names the value and
// what the file holds; the dialog's settings and fields stay as they were.
TEST_F(ImpExpTest, OutOfRangeFileIsRefusedByName)
{
    struct RangeFile {
        const wchar_t* pszFile;
        const wchar_t* pszData;
        std::wstring strMessage;
    } files[] = {
        {L"kv_about_range_timeout.cfg", L"<DATA Name=\"Timeout\" Type=\"REG_DWORD\" Value=\"0\"/>",
         L"The file sets \"Timeout\" to \"0\", but it must be a whole number from 1 to 9999.\n\nNothing was imported."},
        {L"kv_about_range_cpu.cfg", L"<DATA Name=\"PercentCPU\" Type=\"REG_SZ\" Value=\"-5\"/>",
         L"The file sets \"PercentCPU\" to \"-5\", but it must be a whole number from 1 to 100.\n\nNothing was imported."},
    };
    {
        MyOpts stored;
        MakeCustom(stored);
        ASSERT_TRUE(stored.Store());
    }
    for (const RangeFile& f : files) {
        const std::wstring strPath = TempFile(f.pszFile);
        const std::wstring doc = std::wstring(L"\xFEFF<?xml version=\"1.0\"?>\r\n") + f.pszData + L"\r\n";
        ASSERT_TRUE(WriteBytes(strPath, doc.data(), static_cast<DWORD>(doc.size() * sizeof(wchar_t))));
        MyOpts before, after;
        std::wstring strMessage, strIdle;
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                SyncWith(hMain);
                before.CopyFrom(&pDlg->opts);
                Press(hMain, IDC_CFG_IMPORT);
                HWND hFileDlg = nullptr;
                EXPECT_TRUE(DriveFileDialog(hMain, L"Import settings", strPath.c_str(), IDOK, &hFileDlg).bFound);
                WaitGone(hFileDlg);
                strMessage = AnswerBox(hMain, IDOK);
                SyncWith(hMain);
                after.CopyFrom(&pDlg->opts);
                strIdle = ItemText(hMain, IDC_CFG_IDLE_TIMEOUT);
                PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
                EXPECT_TRUE(WaitGone(hMain));
            },
            &bRan);
        EXPECT_TRUE(bRan);
        EXPECT_EQ(f.strMessage, strMessage);
        EXPECT_EQ(0, after.IsDifferent(&before));
        EXPECT_EQ(L"77", strIdle);
        DeleteFileW(strPath.c_str());
    }
}

TEST_F(ImpExpTest, MalformedFileAndCancelChangeNothing)
{
    const std::wstring strBad = TempFile(L"kv_about_malformed.cfg");
    const std::wstring strNone = TempFile(L"kv_about_never_written.cfg");
    DeleteFileW(strNone.c_str());
    const char bad[] = "\xFF\xFE<\0K\0E\0Y\0 \0N\0a\0m\0e\0=\0\"\0";  // a document cut short
    ASSERT_TRUE(WriteBytes(strBad, bad, sizeof(bad) - 1));
    {
        MyOpts stored;
        MakeCustom(stored);
        ASSERT_TRUE(stored.Store());
    }
    struct Step {
        const char* pszName;
        int nButton;       // of the file dialog
        int bExport;
        const std::wstring* pstrPath;
        int bErrorBox;
    } steps[] = {
        {"malformed import", IDOK, 0, &strBad, 1},
        {"cancelled import", IDCANCEL, 0, &strBad, 0},
        {"cancelled export", IDCANCEL, 1, &strNone, 0},
    };
    for (const Step& st : steps) {
        MyOpts before, after;
        std::wstring strError, strIdleBefore, strIdleAfter, strPathBefore, strPathAfter;
        bool bFound = false, bOtherBox = false;
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                SyncWith(hMain);
                before.CopyFrom(&pDlg->opts);
                strPathBefore = pDlg->config.szImpExpPath;
                strIdleBefore = ItemText(hMain, IDC_CFG_IDLE_TIMEOUT);
                Press(hMain, st.bExport ? IDC_CFG_EXPORT : IDC_CFG_IMPORT);
                HWND hFileDlg = nullptr;
                bFound = DriveFileDialog(hMain, st.bExport ? L"Export settings" : L"Import settings",
                                         st.pstrPath->c_str(), st.nButton, &hFileDlg)
                             .bFound;
                WaitGone(hFileDlg);
                if (st.bErrorBox)
                    strError = AnswerBox(hMain, IDOK);
                else
                    bOtherBox = WaitForDialog(0, hMain, nullptr, 10) != nullptr;
                SyncWith(hMain);
                after.CopyFrom(&pDlg->opts);
                strPathAfter = pDlg->config.szImpExpPath;
                strIdleAfter = ItemText(hMain, IDC_CFG_IDLE_TIMEOUT);
                // Nothing changed, so the close command does not ask.
                PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
                EXPECT_TRUE(WaitGone(hMain)) << st.pszName;
            },
            &bRan);
        EXPECT_TRUE(bRan) << st.pszName;
        EXPECT_TRUE(bFound) << st.pszName;
        if (st.bErrorBox) {
            EXPECT_NE(L"<no box>", strError) << st.pszName;
            EXPECT_FALSE(strError.empty()) << st.pszName;
            EXPECT_EQ(std::wstring::npos, strError.find(L"completed successfully")) << st.pszName;
            // The parser's own account of the fault, with its line, not the system's text.
            EXPECT_EQ(0u, strError.find(L"Error parsing XML document in line 1")) << strError;
        } else {
            EXPECT_FALSE(bOtherBox) << st.pszName;
        }
        EXPECT_EQ(0, after.IsDifferent(&before)) << st.pszName;
        EXPECT_EQ(strIdleBefore, strIdleAfter) << st.pszName;
        EXPECT_EQ(strPathBefore, strPathAfter) << st.pszName;
        EXPECT_EQ(L"77", strIdleAfter) << st.pszName;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strNone.c_str()));
    DeleteFileW(strBad.c_str());
}

TEST_F(ImpExpTest, RememberedPathTheDialogRefusesStillOpensIt)
{
    // Another administrator's "ImpExpPath" may name anything.
    const std::wstring strFile = TempFile(L"kv_about_after_bad_path.cfg");
    DeleteFileW(strFile.c_str());
    const wchar_t* const paths[] = {L"C:\\no\\such\\folder\\a|b<c>.cfg", L"\\\\?\\GLOBALROOT\\x.cfg", L"::::"};
    for (const wchar_t* pszPath : paths) {
        {
            MyConfig config;
            config.Load();
            wcscpy(config.szImpExpPath, pszPath);
            ASSERT_TRUE(config.Store());
        }
        bool bFound = false, bBox = false;
        std::wstring strStart;
        bool bRan = false;
        RunWith(
            [&](HWND hMain) {
                Press(hMain, IDC_CFG_EXPORT);
                HWND hFileDlg = nullptr;
                FileDialogSeen seen = DriveFileDialog(hMain, L"Export settings", strFile.c_str(), IDOK, &hFileDlg);
                bFound = seen.bFound;
                strStart = seen.strStartText;
                WaitGone(hFileDlg);
                bBox = WaitForDialog(0, hMain, nullptr, 10) != nullptr;
                if (bBox)
                    AnswerBox(hMain, IDOK);
                PostMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
                EXPECT_TRUE(WaitGone(hMain));
            },
            &bRan);
        EXPECT_TRUE(bRan) << pszPath;
        EXPECT_TRUE(bFound) << pszPath;
        EXPECT_FALSE(bBox) << pszPath;
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strFile.c_str())) << pszPath;
        DeleteFileW(strFile.c_str());
        MyConfig config;
        config.Load();
        EXPECT_EQ(strFile, std::wstring(config.szImpExpPath)) << pszPath;
    }
}

TEST_F(ImpExpTest, UnderPolicyExportWorksAndImportIsRefusedEvenByMessage)
{
    SetPolicy();
    const std::wstring strFile = TempFile(L"kv_about_policy.cfg");
    DeleteFileW(strFile.c_str());
    bool bImportEnabled = true, bExportEnabled = false, bImportDialog = false;
    bool bRan = false;
    RunWith(
        [&](HWND hMain) {
            bImportEnabled = IsWindowEnabled(GetDlgItem(hMain, IDC_CFG_IMPORT)) != 0;
            bExportEnabled = IsWindowEnabled(GetDlgItem(hMain, IDC_CFG_EXPORT)) != 0;
            // Any program of the session can post the command of the disabled button.
            Press(hMain, IDC_CFG_IMPORT);
            bImportDialog = WaitForDialog(0, hMain, L"Import settings", 20) != nullptr;
            Press(hMain, IDC_CFG_EXPORT);
            HWND hFileDlg = nullptr;
            EXPECT_TRUE(DriveFileDialog(hMain, L"Export settings", strFile.c_str(), IDOK, &hFileDlg).bFound);
            WaitGone(hFileDlg);
            Press(hMain, IDOK);  // closes without storing
            EXPECT_TRUE(WaitGone(hMain));
        },
        &bRan);
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(bImportEnabled);
    EXPECT_TRUE(bExportEnabled);
    EXPECT_FALSE(bImportDialog);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strFile.c_str()));
    DeleteFileW(strFile.c_str());
}

} // namespace
