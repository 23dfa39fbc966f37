// The entry's system operations: the shell start that hands the line on exactly, the
// utility's path, the two message boxes, and the run in this process.
#include "engine/config/ConfigEntry.h"
#include "engine/config/ActivatePrev.h"
#include "engine/config/Elevation.h"
#include "engine/res/ConfigRes.h"
#include "foundation/ProductInfo.h"
#include "toolkit/StringId.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <objbase.h>
#include <string>

namespace {

std::wstring BinPath(const wchar_t* pszFile)
{
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring path(sz);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + pszFile;
}

std::wstring ReadUtf16(const std::wstring& file)
{
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return L"<missing>";
    std::wstring text(GetFileSize(h, nullptr) / sizeof(wchar_t), L'\0');
    DWORD cb = 0;
    if (!text.empty())
        ReadFile(h, &text[0], static_cast<DWORD>(text.size() * sizeof(wchar_t)), &cb, nullptr);
    CloseHandle(h);
    return text;
}

std::wstring EngineString(int nId)
{
    wchar_t sz[1024];
    LoadStringById(-nId, sz, 1024);
    return sz;
}

class SystemOps : public testing::Test {
protected:
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    std::wstring strOut;
    void SetUp() override
    {
        ASSERT_TRUE(UseEngineLibrary() != nullptr);
        ProductInfo::EnterApp(&app);
        strOut = BinPath(L"config_echo.out");
        SetEnvironmentVariableW(L"KV_ECHO_OUT", strOut.c_str());
    }
    void TearDown() override
    {
        ProductInfo::LeaveApp(&app);
        DeleteFileW(strOut.c_str());
    }

    // Starts the echo child as the relaunch would and returns the line its entry received.
    std::wstring Relayed(const wchar_t* pszVerb, const std::wstring& params)
    {
        DeleteFileW(strOut.c_str());
        HANDLE hProcess = nullptr;
        DWORD dwError = 1;
        if (!MyShellExec(nullptr, pszVerb, BinPath(L"config_echo.exe").c_str(), params.c_str(), nullptr, &hProcess,
                         &dwError)) {
            ADD_FAILURE() << "MyShellExec failed with " << dwError;
            return L"<not started>";
        }
        EXPECT_EQ(0u, dwError);
        EXPECT_TRUE(hProcess != nullptr);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hProcess, 60000));
        DWORD dwExit = 0;
        GetExitCodeProcess(hProcess, &dwExit);
        CloseHandle(hProcess);
        EXPECT_EQ(7u, dwExit);
        return ReadUtf16(strOut);
    }
};

// Through the real shell and process start: the restarted copy's entry, after stripping the
// marker, sees the administrator's line unchanged.
TEST_F(SystemOps, ShellStartHandsTheLineOnExactly)
{
    const wchar_t* const lines[] = {
        L"",
        L"/import \"C:\\Program Files\\Tessaro\\My Settings.cfg\"",
        L"  two leading blanks",
        L"say \"hi  there\"   \"\" \"a\\\"b\" end",
        L"\"unbalanced quote",
    };
    for (const wchar_t* pszVerb : {static_cast<const wchar_t*>(nullptr), L"runas"}) {
        for (const wchar_t* pszLine : lines) {
            wchar_t szParams[512];
            ASSERT_TRUE(BuildRelaunchParams(pszLine, szParams, 512));
            std::wstring seen = Relayed(pszVerb, szParams);
            int bMarked = 0;
            EXPECT_EQ(std::wstring(pszLine), StripRelaunchMarker(seen.c_str(), &bMarked))
                << (pszVerb ? "runas: " : "default: ") << std::string(seen.begin(), seen.end());
            EXPECT_EQ(1, bMarked);
        }
    }
}

TEST_F(SystemOps, ShellStartOfMissingFileFails)
{
    HANDLE hProcess = reinterpret_cast<HANDLE>(1);
    DWORD dwError = 0;
    EXPECT_EQ(0, MyShellExec(nullptr, nullptr, BinPath(L"no-such-program.exe").c_str(), L"a b", nullptr, &hProcess,
                             &dwError));
    EXPECT_EQ(nullptr, hProcess);
    EXPECT_NE(0u, dwError);
    EXPECT_EQ(dwError, GetLastError());
}

TEST_F(SystemOps, UtilityPathIsBesideTheEngineLibrary)
{
    SystemConfigEntryOps ops(nullptr, 0);
    wchar_t szPath[MAX_PATH];
    ASSERT_TRUE(ops.GetUtilityPath(szPath, MAX_PATH));
    wchar_t szEngine[MAX_PATH];
    GetModuleFileNameW(KVModule::Engine(), szEngine, MAX_PATH);
    std::wstring engine(szEngine);
    std::wstring expected = engine.substr(0, engine.find_last_of(L'\\') + 1) + ConfigUtilityFileName();
    EXPECT_EQ(expected, szPath);
    EXPECT_STREQ(sizeof(void*) == 8 ? L"Kelvane64.EXE" : L"Kelvane32.EXE", ConfigUtilityFileName());
    // A buffer too small for the path is refused, not cut.
    EXPECT_FALSE(ops.GetUtilityPath(szPath, static_cast<int>(expected.size())));
}

TEST_F(SystemOps, QuestionAndReportAreOwnerlessBoxesWithTheirTexts)
{
    SystemConfigEntryOps ops(nullptr, 0);
    BoxWatcher watcher(IDNO);
    EXPECT_EQ(IDNO, ops.AskRestartAsAdmin());
    watcher.SetButton(IDOK);
    ops.ReportStillNoRights();
    auto boxes = watcher.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(L"The Administrator rights are required for this action.\n\nRestart as Administrator?", boxes[0].strText);
    EXPECT_EQ(EngineString(IDS_CFG_STILL_NO_RIGHTS), boxes[1].strText);
    for (const SeenBox& box : boxes) {
        EXPECT_EQ(L"Kelvane", box.strCaption);
        EXPECT_EQ(nullptr, box.hOwner);
    }
}

struct RunSeen {
    int nCalls = 0;
    std::wstring strLine;
    HRESULT hrCoInit = E_FAIL;
    int bUpDownClass = 0;
};
RunSeen runSeen;

int RecordRun(const wchar_t* pszCmdLine)
{
    ++runSeen.nCalls;
    runSeen.strLine = pszCmdLine;
    runSeen.hrCoInit = CoInitialize(nullptr);
    if (SUCCEEDED(runSeen.hrCoInit))
        CoUninitialize();
    WNDCLASSW wc;
    runSeen.bUpDownClass = GetClassInfoW(nullptr, L"msctls_updown32", &wc) ? 1 : 0;
    return 0;
}

// With the rights there, the dialog runs in this process with the common controls and COM
// ready, and sees the line.
TEST_F(SystemOps, RunsTheDialogWithControlsAndComReady)
{
    runSeen = RunSeen();
    SystemConfigEntryOps ops(RecordRun, 0x6B32);
    EXPECT_EQ(0, ops.RunHere(L"a \"b c\""));
    EXPECT_EQ(1, runSeen.nCalls);
    EXPECT_EQ(L"a \"b c\"", runSeen.strLine);
    EXPECT_EQ(S_FALSE, runSeen.hrCoInit);  // already initialised by the entry
    EXPECT_EQ(1, runSeen.bUpDownClass);
}

} // namespace
