// The warning-text editor and the data-loss warning as real modal dialogs, driven from a
// second thread by window messages: clicks, keys, text, and a command sent to a disabled OK.
#include "engine/config/DlgCustomMsg.h"
#include "engine/config/DlgWarningDataLoss.h"
#include "engine/res/ConfigRes.h"
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <functional>
#include <string>

namespace {

struct FindCtx {
    const wchar_t* pszCaption;
    HWND hFound;
};

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM lParam)
{
    FindCtx* pCtx = reinterpret_cast<FindCtx*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    wchar_t szClass[32] = L"", szText[64] = L"";
    GetClassNameW(hWnd, szClass, 32);
    GetWindowTextW(hWnd, szText, 64);
    if (dwPid == GetCurrentProcessId() && wcscmp(szClass, L"#32770") == 0 && IsWindowVisible(hWnd) &&
        wcscmp(szText, pCtx->pszCaption) == 0) {
        pCtx->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Runs the script on a second thread as soon as the dialog with that caption is up.
class Driver {
public:
    Driver(const wchar_t* pszCaption, std::function<void(HWND)> fn) : pszWanted(pszCaption), script(std::move(fn))
    {
        hThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
    }
    ~Driver()
    {
        WaitForSingleObject(hThread, 30000);
        CloseHandle(hThread);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    bool Found() const { return bFound; }

private:
    static DWORD WINAPI ThreadProc(void* p)
    {
        Driver* pThis = static_cast<Driver*>(p);
        FindCtx ctx = {pThis->pszWanted, nullptr};
        for (int i = 0; i < 400 && !ctx.hFound; ++i) {
            EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&ctx));
            if (!ctx.hFound)
                Sleep(50);
        }
        if (!ctx.hFound)
            return 0;
        pThis->bFound = true;
        pThis->script(ctx.hFound);
        return 0;
    }
    const wchar_t* pszWanted;
    std::function<void(HWND)> script;
    HANDLE hThread = nullptr;
    bool bFound = false;
};

bool IsOkEnabled(HWND hDlg)
{
    return IsWindowEnabled(GetDlgItem(hDlg, IDOK)) != FALSE;
}

UINT Checked(HWND hDlg)
{
    return static_cast<UINT>(SendDlgItemMessageW(hDlg, IDC_CFG_DATA_LOSS_AGREE, BM_GETCHECK, 0, 0));
}

// Presses a key the way the keyboard does: the dialog's loop sees it for the focused control.
void Key(HWND hDlg, WPARAM vk)
{
    HWND hTarget = GetDlgItem(hDlg, IDC_CFG_DATA_LOSS_AGREE);
    if (!hTarget)
        hTarget = GetDlgItem(hDlg, IDCANCEL);
    PostMessageW(hTarget, WM_KEYDOWN, vk, 1);
    PostMessageW(hTarget, WM_KEYUP, vk, 0xC0000001);
    Sleep(300);
}

std::wstring EditText(HWND hDlg)
{
    wchar_t sz[1024] = L"";
    GetDlgItemTextW(hDlg, IDC_CFG_CUSTOM_MSG_TEXT, sz, 1024);
    return sz;
}

class SmallDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseEngineLibrary() != nullptr);
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
    }
};

TEST_F(SmallDialogs, DataLossWarningNeedsTheAgreementBox)
{
    bool bChecked = false;
    Driver driver(L"WARNING", [&](HWND hDlg) {
        EXPECT_EQ(static_cast<UINT>(BST_UNCHECKED), Checked(hDlg));
        EXPECT_FALSE(IsOkEnabled(hDlg));
        Key(hDlg, VK_RETURN);  // the disabled default button does not answer
        EXPECT_TRUE(IsWindow(hDlg));
        SendDlgItemMessageW(hDlg, IDC_CFG_DATA_LOSS_AGREE, BM_CLICK, 0, 0);
        EXPECT_TRUE(IsOkEnabled(hDlg));
        SendDlgItemMessageW(hDlg, IDC_CFG_DATA_LOSS_AGREE, BM_CLICK, 0, 0);
        EXPECT_FALSE(IsOkEnabled(hDlg));
        SendDlgItemMessageW(hDlg, IDC_CFG_DATA_LOSS_AGREE, BM_CLICK, 0, 0);
        EXPECT_TRUE(IsOkEnabled(hDlg));
        bChecked = true;
        SendDlgItemMessageW(hDlg, IDOK, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(1, ConfirmDataLossWarning(nullptr));
    EXPECT_TRUE(driver.Found());
    EXPECT_TRUE(bChecked);
}

TEST_F(SmallDialogs, DataLossWarningCancelEscAndTheBoxClearOnEveryOpening)
{
    struct Case {
        const char* pszWhat;
        bool bTickFirst;
        int nHow;  // 0 Cancel button, 1 Esc key
    } cases[] = {{"cancel", false, 0}, {"esc", false, 1}, {"ticked, then cancel", true, 0}, {"ticked, then esc", true, 1}};
    for (const Case& c : cases) {
        Driver driver(L"WARNING", [&](HWND hDlg) {
            EXPECT_EQ(static_cast<UINT>(BST_UNCHECKED), Checked(hDlg)) << c.pszWhat;
            EXPECT_FALSE(IsOkEnabled(hDlg)) << c.pszWhat;
            if (c.bTickFirst)
                SendDlgItemMessageW(hDlg, IDC_CFG_DATA_LOSS_AGREE, BM_CLICK, 0, 0);
            if (c.nHow == 0)
                SendDlgItemMessageW(hDlg, IDCANCEL, BM_CLICK, 0, 0);
            else
                Key(hDlg, VK_ESCAPE);
        });
        EXPECT_EQ(0, ConfirmDataLossWarning(nullptr)) << c.pszWhat;
        EXPECT_TRUE(driver.Found()) << c.pszWhat;
    }
}

const wchar_t kDefault[] = L"Press OK to keep your session active.\r\nYou will be logged off in %d minute(s).";

TEST_F(SmallDialogs, CustomMessageEditor)
{
    struct Case {
        const char* pszWhat;
        std::wstring strOption;
        const wchar_t* pszTyped;  // null: leave the text as shown
        int nButton;
        std::wstring strShown;
        std::wstring strAfter;
        int nChanged;
    } cases[] = {
        {"empty shows the default, OK keeps it empty", L"", nullptr, IDOK, kDefault, L"", 0},
        {"default with blanks around stays empty", L"", L" \r\n Press OK to keep your session active.\r\nYou will be logged off in %d minute(s).\r\n\t", IDOK, kDefault, L"", 0},
        {"own text trimmed", L"", L"  Save your work now.\r\n", IDOK, kDefault, L"Save your work now.", 1},
        {"case change kept", L"", L"press OK to keep your session active.\r\nYou will be logged off in %d minute(s).", IDOK, kDefault,
         L"press OK to keep your session active.\r\nYou will be logged off in %d minute(s).", 1},
        {"back to the default empties the option", L"Old text", kDefault, IDOK, L"Old text", L"", 1},
        {"cancel keeps the option", L"Old text", L"New text", IDCANCEL, L"Old text", L"Old text", 0},
    };
    for (const Case& c : cases) {
        wchar_t szOption[kCustomMsgChars];
        wcscpy(szOption, c.strOption.c_str());
        std::wstring shown;
        Driver driver(L"Kelvane", [&](HWND hDlg) {
            shown = EditText(hDlg);
            EXPECT_TRUE(IsOkEnabled(hDlg)) << c.pszWhat;
            if (c.pszTyped)
                SetDlgItemTextW(hDlg, IDC_CFG_CUSTOM_MSG_TEXT, c.pszTyped);
            SendDlgItemMessageW(hDlg, c.nButton, BM_CLICK, 0, 0);
        });
        EXPECT_EQ(c.nChanged, EditCustomMsg(nullptr, szOption, kDefault, 0)) << c.pszWhat;
        EXPECT_TRUE(driver.Found()) << c.pszWhat;
        EXPECT_EQ(c.strShown, shown) << c.pszWhat;
        EXPECT_EQ(c.strAfter, szOption) << c.pszWhat;
    }
}

TEST_F(SmallDialogs, CustomMessageEditorCutsLongTextAndIsReadOnlyUnderPolicy)
{
    wchar_t szOption[kCustomMsgChars] = L"";
    Driver typing(L"Kelvane", [&](HWND hDlg) {
        SetDlgItemTextW(hDlg, IDC_CFG_CUSTOM_MSG_TEXT, std::wstring(700, L'z').c_str());
        SendDlgItemMessageW(hDlg, IDOK, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(1, EditCustomMsg(nullptr, szOption, kDefault, 0));
    EXPECT_EQ(std::wstring(kCustomMsgChars - 1, L'z'), szOption);

    // Read-only: the current text shows, OK is disabled, and even a command sent straight to
    // the dialog stores nothing.
    wcscpy(szOption, L"Managed text");
    std::wstring shown;
    Driver readOnly(L"Kelvane", [&](HWND hDlg) {
        shown = EditText(hDlg);
        EXPECT_FALSE(IsOkEnabled(hDlg));
        SetDlgItemTextW(hDlg, IDC_CFG_CUSTOM_MSG_TEXT, L"Changed anyway");
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDOK)));
    });
    EXPECT_EQ(0, EditCustomMsg(nullptr, szOption, kDefault, 1));
    EXPECT_EQ(L"Managed text", shown);
    EXPECT_STREQ(L"Managed text", szOption);
}

} // namespace
