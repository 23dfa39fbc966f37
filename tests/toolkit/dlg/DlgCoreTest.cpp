// Dialog framework: modal and modeless creation, routing of commands to the handlers,
// bound controls, closing rules, dialog hooks, the toolkit codes of the product message
// and who may send the pointer codes, the probes.
#include "toolkit/CSCtrl.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSDlgChild.h"
#include "toolkit/CSDlgMain.h"
#include "toolkit/CompanyMsg.h"
#include "toolkit/ShellSubclass.h"
#include "tests/common/ScratchKey.h"
#include "tests/toolkit/dlg/DlgTestRes.h"
#include "tests/toolkit/dlg/DlgTestUtil.h"
#include <shlobj.h>
#include <wctype.h>
#include <string>
#include <vector>

namespace {

// Records what the framework calls; onInit runs at the end of OnInitDialog, onShown once
// after the first WM_SHOWWINDOW (when every control is bound and the controls are filled).
class TraceDlg : public CSDlg {
public:
    std::string trace;
    std::function<void(TraceDlg*)> onInit;
    std::function<void(TraceDlg*)> onShown;
    int nUpdateDataResult = 1;
    int nCanCloseResult = 1;
    std::vector<WPARAM> companyCodes;
    const wchar_t* pszPage = nullptr;
    std::vector<int> pageAsked;
    std::vector<POINT> mouseMoves;

    int OnInitDialog(WPARAM wParam, LPARAM lParam) override
    {
        trace += "init;";
        int nResult = CSDlg::OnInitDialog(wParam, lParam);
        if (onInit)
            onInit(this);
        return nResult;
    }
    int UpdateControls() override
    {
        trace += "update;";
        return 1;
    }
    void OnShowWindow(int bShow, int nStatus) override
    {
        CSDlg::OnShowWindow(bShow, nStatus);
        if (onShown) {
            auto fn = onShown;
            onShown = nullptr;
            fn(this);
        }
    }
    int UpdateData() override
    {
        trace += "data;";
        if (!nUpdateDataResult)
            return 0;
        return CSDlg::UpdateData();
    }
    void OnButtonClicked(int nId) override { trace += "click" + std::to_string(nId) + ";"; }
    int OnOK() override
    {
        trace += "ok;";
        return CSDlg::OnOK();
    }
    int OnCancel() override
    {
        trace += "cancel;";
        return CSDlg::OnCancel();
    }
    int OnHelp(HELPINFO*) override
    {
        trace += "help;";
        return 1;
    }
    int CanClose(INT_PTR nResult) override
    {
        trace += "canclose" + std::to_string(static_cast<int>(nResult)) + ";";
        return nCanCloseResult;
    }
    int OnMyCompanyMsg(WPARAM wParam, LPARAM, LRESULT*) override
    {
        companyCodes.push_back(wParam);
        return 0;
    }
    const wchar_t* GetHtmlPage(int nDialogId) override
    {
        pageAsked.push_back(nDialogId);
        return nDialogId ? pszPage : nullptr;
    }
    void OnMouseMove(UINT, int x, int y) override { mouseMoves.push_back({x, y}); }
};

// A control object that handles its own clicks.
class ClickEater : public CSCtrl {
public:
    int nClicks = 0;
    int nStored = 0;
    int OnCommand(UINT uCode, LRESULT* pResult) override
    {
        if (uCode != BN_CLICKED)
            return 0;
        ++nClicks;
        *pResult = 1;
        return 1;
    }
    void Store() override { ++nStored; }
};

void PostCommand(CSDlg* pDlg, int nId)
{
    PostMessageW(pDlg->hWnd, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(pDlg->GetDlgItem(nId)));
}

class CSDlgTest : public DlgFixture {};

TEST_F(CSDlgTest, ModalCommandsReachTheHandlersInOrder)
{
    struct Case {
        std::vector<int> commands;
        INT_PTR nResult;
        const char* pszTrace;
    } cases[] = {
        {{IDOK}, IDOK, "init;update;click1;ok;data;canclose1;"},
        {{IDCANCEL}, IDCANCEL, "init;update;click2;cancel;canclose2;"},
        // Help stays in the dialog; the button id 9 is a click like any other first.
        {{IDC_HELPBTN, IDCANCEL}, IDCANCEL, "init;update;click9;help;click2;cancel;canclose2;"},
        // A plain button click goes to OnButtonClicked only.
        {{IDC_CHECK, IDOK}, IDOK, "init;update;click1004;click1;ok;data;canclose1;"},
    };
    // Both ways of subclassing the dialog window give the same flow.
    for (int bCommCtrl = 1; bCommCtrl >= 0; --bCommCtrl)
    for (const Case& c : cases) {
        SCOPED_TRACE(bCommCtrl ? "common controls" : "window procedure");
        ShellSubclass::Initialize(bCommCtrl ? 14 : 0, bCommCtrl ? L"KV" : L"");
        TraceDlg dlg;
        int nForm = -1;
        dlg.onShown = [&c, &nForm](TraceDlg* p) {
            nForm = p->bCommCtrlSubclass;
            for (int nId : c.commands)
                PostCommand(p, nId);
        };
        EXPECT_EQ(c.nResult, dlg.Modal(IDD_SAMPLE, TestModule(), nullptr));
        EXPECT_EQ(c.pszTrace, dlg.trace);
        EXPECT_EQ(c.nResult, dlg.nEndResult);
        EXPECT_EQ(c.nResult, dlg.nModalResult);
        EXPECT_EQ(IDD_SAMPLE, dlg.nResourceId);
        EXPECT_TRUE(dlg.IsClosed());
        EXPECT_EQ(nullptr, dlg.hWnd);
        EXPECT_EQ(bCommCtrl, nForm);
    }
    ShellSubclass::Initialize(14, L"KV");
}

TEST_F(CSDlgTest, MissingTemplateFailsWithoutRunning)
{
    TraceDlg dlg;
    EXPECT_EQ(-1, dlg.Modal(4999, TestModule(), nullptr));
    EXPECT_EQ(nullptr, dlg.Modeless(4999, TestModule(), nullptr));
    EXPECT_EQ(-1, dlg.ModelessWithLoop(1, 4999, TestModule(), nullptr));
    EXPECT_EQ("", dlg.trace);
    EXPECT_EQ(nullptr, CSDlg::pDlgInit);
}

TEST_F(CSDlgTest, EveryControlWithAnIdIsBoundAndItsOwnHandlerComesFirst)
{
    TraceDlg dlg;
    ClickEater eater;
    std::vector<int> bound;
    int nUnboundStatic = 0;
    dlg.onShown = [&](TraceDlg* p) {
        // Rebinding replaces the object bound during initialisation.
        EXPECT_TRUE(eater.Init(p, IDC_CHECK));
        EXPECT_FALSE(eater.Init(p, IDC_CHECK));  // bound once only
        for (HWND h = GetWindow(p->hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            int nId = GetDlgCtrlID(h);
            CSCtrl* pCtrl = CSCtrl::FromHandle(h);
            if (nId == 0xFFFF || nId == -1)
                nUnboundStatic += pCtrl == nullptr;
            else if (pCtrl && pCtrl->pDlg == p && pCtrl->GetID() == nId)
                bound.push_back(nId);
        }
        EXPECT_EQ(&eater, p->GetDlgCtrl(IDC_CHECK));
        EXPECT_EQ(&eater, p->GetDlgCtrl(p->GetDlgItem(IDC_CHECK)));
        PostCommand(p, IDC_CHECK);
        PostCommand(p, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.Modal(IDD_SAMPLE, TestModule(), nullptr));
    std::vector<int> expected = {IDC_FRAME, IDC_LABEL, IDC_EDIT, IDC_UNIT, IDC_CHECK, IDOK, IDCANCEL, IDC_HELPBTN};
    EXPECT_EQ(expected, bound);
    EXPECT_EQ(1, nUnboundStatic);
    EXPECT_EQ(1, eater.nClicks);
    EXPECT_EQ(std::string::npos, dlg.trace.find("click1004"));
    EXPECT_EQ(1, eater.nStored);  // accepted: the controls stored themselves
    EXPECT_EQ(nullptr, eater.hWnd);
}

TEST_F(CSDlgTest, RefusedUpdateOrCloseKeepsTheDialogOpen)
{
    struct Case {
        int nUpdateData, nCanClose;
        const char* pszUntilCancel;
    } cases[] = {
        {0, 1, "init;update;click1;ok;data;"},
        {1, 0, "init;update;click1;ok;data;canclose1;"},
    };
    for (const Case& c : cases) {
        TraceDlg dlg;
        ClickEater store;
        dlg.nUpdateDataResult = c.nUpdateData;
        dlg.nCanCloseResult = c.nCanClose;
        std::string traceAtCancel;
        int bOpenAtCancel = 0;
        dlg.onShown = [&](TraceDlg* p) {
            store.Init(p, IDC_EDIT);
            PostCommand(p, IDOK);
            SetTimer(p->hWnd, 77, 50, nullptr);
        };
        struct Closer : WMHook {
            std::string* pTrace;
            int* pOpen;
            int OnDlgMessage(CSDlg* pDlg, UINT uMsg, WPARAM wParam, LPARAM, LRESULT*) override
            {
                if (uMsg != WM_TIMER || wParam != 77)
                    return 0;
                KillTimer(pDlg->hWnd, 77);
                *pTrace = static_cast<TraceDlg*>(pDlg)->trace;
                *pOpen = IsWindow(pDlg->hWnd) && !pDlg->IsClosed();
                static_cast<TraceDlg*>(pDlg)->nCanCloseResult = 1;
                pDlg->CloseDialog(IDCANCEL, -1);
                return 1;
            }
        } closer;
        closer.pTrace = &traceAtCancel;
        closer.pOpen = &bOpenAtCancel;
        closer.AddToDlg(&dlg);
        EXPECT_EQ(IDCANCEL, dlg.Modal(IDD_SAMPLE, TestModule(), nullptr));
        EXPECT_EQ(c.pszUntilCancel, traceAtCancel);
        EXPECT_TRUE(bOpenAtCancel);
        EXPECT_EQ(0, store.nStored);  // closed with IDCANCEL and store = -1
    }
}

TEST_F(CSDlgTest, DialogHookRunsFirstAndRemovalWaitsForTheOutermostDispatch)
{
    TraceDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0));
    struct Eater : WMHook {
        int nSeen = 0;
        int OnDlgMessage(CSDlg* pDlg, UINT uMsg, WPARAM wParam, LPARAM, LRESULT* pResult) override
        {
            if (uMsg != WM_COMMAND || LOWORD(wParam) != IDOK)
                return 0;
            if (++nSeen == 1) {
                pDlg->RemoveAllDlgHooks();
                // Still the whole chain while the outer dispatch runs.
                SendMessageW(pDlg->hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                EXPECT_EQ(2, pDlg->GetDlgHookCount());
            }
            *pResult = 0;
            return 1;
        }
    } eater;
    eater.AddToDlg(&dlg);
    EXPECT_EQ(2, dlg.GetDlgHookCount());
    SendMessageW(dlg.hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(2, eater.nSeen);
    EXPECT_EQ(0, dlg.GetDlgHookCount());
    EXPECT_EQ(std::string::npos, dlg.trace.find("ok;"));
    // With no dialog hooks left nothing reaches the handlers any more.
    SendMessageW(dlg.hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(std::string::npos, dlg.trace.find("ok;"));
    EXPECT_TRUE(IsWindow(dlg.hWnd));
    DestroyWindow(dlg.hWnd);
    EXPECT_EQ(nullptr, dlg.hWnd);
}

TEST_F(CSDlgTest, InstanceAndActivateCodes)
{
    TraceDlg dlg;
    dlg.wInstance = 309;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    struct Case {
        WPARAM wCode;
        LPARAM lParam;
        LRESULT nAnswer;
    } cases[] = {
        {DLGMSG_INSTANCE, 309, 1},
        {DLGMSG_INSTANCE, 308, 0},
        {DLGMSG_INSTANCE, 0, 0},
        {DLGMSG_INSTANCE, 309 + 0x10000, 0},
        {DLGMSG_ACTIVATE, 0, kActivateAnswer},
        {555, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nAnswer, SendMyCompanyMsg(dlg.hWnd, c.wCode, c.lParam)) << c.wCode << " " << c.lParam;
    EXPECT_EQ(dlg.hWnd, CSDlg::hwndActiveDlg);
    EXPECT_EQ(kActivateAnswer, CSDlg::ActivateActiveDlg());
    EXPECT_EQ(dlg.hWnd, CSDlg::FindInstanceDlg(309));
    EXPECT_EQ(nullptr, CSDlg::FindInstanceDlg(0));

    // A dialog without an instance number never claims lParam 0.
    TraceDlg plain;
    ASSERT_TRUE(plain.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    EXPECT_EQ(0, SendMyCompanyMsg(plain.hWnd, DLGMSG_INSTANCE, 0));
    DestroyWindow(plain.hWnd);
    DestroyWindow(dlg.hWnd);
    EXPECT_EQ(nullptr, CSDlg::hwndActiveDlg);
    EXPECT_EQ(0, CSDlg::ActivateActiveDlg());
}

// A dialog of another thread that stops answering: it has its messages queued and waits.
struct HungDialog {
    HANDLE hRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hThread = nullptr;
    HWND hWnd = nullptr;
    HungDialog()
    {
        hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(hReady, 10000);
    }
    ~HungDialog()
    {
        SetEvent(hRelease);
        WaitForSingleObject(hThread, 10000);
        CloseHandle(hThread);
        CloseHandle(hRelease);
        CloseHandle(hReady);
    }
    static DWORD WINAPI Run(void* p)
    {
        HungDialog* pSelf = static_cast<HungDialog*>(p);
        TraceDlg dlg;
        dlg.wInstance = 309;  // would answer, if it answered anything
        dlg.bDoNotActivate = 1;
        pSelf->hWnd = dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0);
        SetEvent(pSelf->hReady);
        WaitForSingleObject(pSelf->hRelease, INFINITE);
        DestroyWindow(pSelf->hWnd);
        return 0;
    }
};

TEST_F(CSDlgTest, HungDialogOfAnotherThreadDoesNotHoldTheProbes)
{
    TraceDlg dlg;
    dlg.wInstance = 310;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    // Created later, the hung one lies above the live one: the walk meets it first, gives
    // up on it and goes on. A probe for the hung one's own number gives up as well.
    HungDialog hung;
    ASSERT_TRUE(hung.hWnd);
    HWND hFirst = FindWindowExW(nullptr, nullptr, MAKEINTATOM(0x8002), nullptr);
    EXPECT_EQ(hung.hWnd, hFirst);
    EXPECT_EQ(dlg.hWnd, CSDlg::FindInstanceDlg(310, 200));
    EXPECT_EQ(nullptr, CSDlg::FindInstanceDlg(309, 200));
    DestroyWindow(dlg.hWnd);
}

TEST_F(CSDlgTest, HelpPageIsAskedOfTheTopLevelOwnerWithTheAskingDialogsId)
{
    TraceDlg owner;
    owner.pszPage = L"users-guide_welcome.htm";
    ASSERT_TRUE(owner.Modeless(IDD_PARENT, TestModule(), nullptr));
    TraceDlg asking;
    ASSERT_TRUE(asking.Modeless(IDD_SAMPLE, TestModule(), owner.hWnd));
    EXPECT_STREQ(L"users-guide_welcome.htm", asking.FindHtmlPage());
    std::vector<int> expectedOwner = {IDD_SAMPLE};
    EXPECT_EQ(expectedOwner, owner.pageAsked);
    // The asking dialog first asked itself with 0.
    ASSERT_FALSE(asking.pageAsked.empty());
    EXPECT_EQ(0, asking.pageAsked[0]);
    asking.nHelpContextId = 4242;
    EXPECT_STREQ(L"users-guide_welcome.htm", asking.FindHtmlPage());
    EXPECT_EQ(4242, owner.pageAsked.back());
    DestroyWindow(asking.hWnd);
    DestroyWindow(owner.hWnd);
}

// Sends code 100 with a record of this thread to a dialog of the main thread.
struct ForeignSender {
    HWND hTo;
    DlgHelpLookup lookup = {IDD_SAMPLE, nullptr};
    LRESULT nAnswer = -1;
    static DWORD WINAPI Run(void* p)
    {
        ForeignSender* pSelf = static_cast<ForeignSender*>(p);
        pSelf->nAnswer = SendMyCompanyMsg(pSelf->hTo, DLGMSG_HELP_PAGE, reinterpret_cast<LPARAM>(&pSelf->lookup));
        return 0;
    }
};

TEST_F(CSDlgTest, PointerCodesAreActedOnOnlyWhenSentFromTheDialogsOwnThread)
{
    TraceDlg dlg;
    dlg.pszPage = L"page.htm";
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));

    // Own thread, through the toolkit's sender: answered.
    DlgHelpLookup own = {IDD_SAMPLE, nullptr};
    EXPECT_EQ(1, CSDlg::SendLocalPtrMsg(dlg.hWnd, DLGMSG_HELP_PAGE, &own));
    EXPECT_STREQ(L"page.htm", own.pszPage);

    // Another thread of this process with a valid record: not touched.
    ForeignSender sender;
    sender.hTo = dlg.hWnd;
    HANDLE hThread = CreateThread(nullptr, 0, ForeignSender::Run, &sender, 0, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0; }, 10000));
    CloseHandle(hThread);
    EXPECT_EQ(0, sender.nAnswer);
    EXPECT_EQ(nullptr, sender.lookup.pszPage);

    // Posted, or sent directly on this thread but not by the toolkit's sender: not touched.
    DlgHelpLookup posted = {IDD_SAMPLE, nullptr};
    PostMyCompanyMsg(dlg.hWnd, DLGMSG_HELP_PAGE, reinterpret_cast<LPARAM>(&posted));
    Pump(50);
    EXPECT_EQ(nullptr, posted.pszPage);
    EXPECT_EQ(0, SendMyCompanyMsg(dlg.hWnd, DLGMSG_HELP_PAGE, reinterpret_cast<LPARAM>(&posted)));
    EXPECT_EQ(nullptr, posted.pszPage);
    // The sender refuses windows of other threads.
    HungDialog other;
    EXPECT_EQ(0, CSDlg::SendLocalPtrMsg(other.hWnd, DLGMSG_HELP_PAGE, &own));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    DestroyWindow(dlg.hWnd);
}

TEST_F(CSDlgTest, HostilePointersFromAnotherProcessAreNotFollowed)
{
    wchar_t szExe[MAX_PATH];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    wchar_t* pszSlash = wcsrchr(szExe, L'\\');
    ASSERT_TRUE(pszSlash);
    wcscpy(pszSlash + 1, L"toolkit_dlg_sender.exe");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(szExe));

    TraceDlg dlg;
    dlg.wInstance = 4711;
    dlg.pszPage = L"page.htm";
    DWORD dwExit = 1234;
    dlg.onInit = [&](TraceDlg* p) {
        wchar_t szCmd[MAX_PATH + 64];
        swprintf(szCmd, MAX_PATH + 64, L"\"%ls\" %llx 4711", szExe,
                 static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(p->hWnd)));
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, szCmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ADD_FAILURE() << "cannot start " << std::string(szCmd, szCmd + wcslen(szCmd)) << ": " << GetLastError();
            PostCommand(p, IDCANCEL);
            return;
        }
        CloseHandle(pi.hThread);
        struct Waiter : WMHook {
            HANDLE hProcess;
            DWORD* pExit;
            int OnDlgMessage(CSDlg* pDlg, UINT uMsg, WPARAM wParam, LPARAM, LRESULT*) override
            {
                if (uMsg != WM_TIMER || wParam != 78 || WaitForSingleObject(hProcess, 0) != WAIT_OBJECT_0)
                    return 0;
                KillTimer(pDlg->hWnd, 78);
                GetExitCodeProcess(hProcess, pExit);
                CloseHandle(hProcess);
                // The posted ones are still queued: let them pass, then close.
                PostCommand(pDlg, IDOK);
                RemoveFromDlg(pDlg);
                delete this;
                return 1;
            }
        }* pWaiter = new Waiter;
        pWaiter->hProcess = pi.hProcess;
        pWaiter->pExit = &dwExit;
        pWaiter->AddToDlg(p);
        SetTimer(p->hWnd, 78, 20, nullptr);
    };
    EXPECT_EQ(IDOK, dlg.Modal(IDD_SAMPLE, TestModule(), nullptr));
    EXPECT_EQ(0u, dwExit);
    // All of them reached the dialog (sent and posted) and were declined.
    int nPointerCodes = 0;
    for (WPARAM w : dlg.companyCodes)
        nPointerCodes += w == 100 || w == 150 || w == 777;
    EXPECT_EQ(10, nPointerCodes);
    EXPECT_TRUE(dlg.pageAsked.empty());
}

TEST_F(CSDlgTest, MouseLeavingTheDialogArrivesAsMinusOne)
{
    TraceDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    SendMessageW(dlg.hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    SendMessageW(dlg.hWnd, WM_MOUSELEAVE, 0, 0);
    Pump(50);
    ASSERT_EQ(2u, dlg.mouseMoves.size());
    EXPECT_EQ(5, dlg.mouseMoves[0].x);
    EXPECT_EQ(6, dlg.mouseMoves[0].y);
    EXPECT_EQ(-1, dlg.mouseMoves[1].x);
    EXPECT_EQ(-1, dlg.mouseMoves[1].y);
    DestroyWindow(dlg.hWnd);
}

TEST_F(CSDlgTest, DelayedActionFiresOnceAndCanBeCancelled)
{
    struct DelayDlg : TraceDlg {
        std::vector<UINT_PTR> actions;
        void OnDelayedAction(UINT_PTR nAction) override
        {
            actions.push_back(nAction);
            CSDlg::OnDelayedAction(nAction);
        }
    } dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    dlg.DelayAction(7, 10);
    dlg.DelayAction(8, 10);  // restarts with the new action
    EXPECT_TRUE(PumpUntil([&] { return !dlg.actions.empty(); }, 5000));
    Pump(100);
    std::vector<UINT_PTR> expected = {8};
    EXPECT_EQ(expected, dlg.actions);
    dlg.DelayAction(9, 10);
    dlg.DelayAction(9, 0);
    Pump(100);
    EXPECT_EQ(expected, dlg.actions);
    DestroyWindow(dlg.hWnd);
}

TEST_F(CSDlgTest, ModelessWithLoopDisablesTheOwnerUntilItCloses)
{
    TraceDlg owner;
    ASSERT_TRUE(owner.Modeless(IDD_PARENT, TestModule(), nullptr));
    TraceDlg dlg;
    int bOwnerEnabledInside = -1;
    dlg.onShown = [&](TraceDlg* p) { PostCommand(p, IDOK); };
    struct Probe : WMHook {
        int* pEnabled;
        HWND hOwner;
        int OnDlgMessage(CSDlg*, UINT uMsg, WPARAM wParam, LPARAM, LRESULT*) override
        {
            if (uMsg == WM_COMMAND && LOWORD(wParam) == IDOK)
                *pEnabled = IsWindowEnabled(hOwner) ? 1 : 0;
            return 0;
        }
    } probe;
    probe.pEnabled = &bOwnerEnabledInside;
    probe.hOwner = owner.hWnd;
    probe.AddToDlg(&dlg);
    HWND hSeen = nullptr;
    EXPECT_EQ(IDOK, dlg.ModelessWithLoop(1, IDD_SAMPLE, TestModule(), owner.hWnd, &hSeen));
    EXPECT_TRUE(hSeen != nullptr);
    EXPECT_FALSE(IsWindow(hSeen));
    EXPECT_EQ(0, bOwnerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner.hWnd));
    EXPECT_FALSE(dlg.bOwnLoop);
    DestroyWindow(owner.hWnd);
}

TEST_F(CSDlgTest, ChildDialogCoversItsPlaceholderAndForwardsClicks)
{
    TraceDlg parent;
    ASSERT_TRUE(parent.Modeless(IDD_PARENT, TestModule(), nullptr));
    CSDlgChild child;
    HWND hChild = child.Init(&parent, IDC_PLACEHOLDER, IDD_CHILD, TestModule(), 1);
    ASSERT_TRUE(hChild);
    EXPECT_EQ(parent.hWnd, GetParent(hChild));
    RECT rcPlace = ItemRect(parent.hWnd, IDC_PLACEHOLDER);
    RECT rcChild = WndRect(hChild);
    MapWindowPoints(nullptr, parent.hWnd, reinterpret_cast<POINT*>(&rcChild), 2);
    EXPECT_TRUE(EqualRect(&rcPlace, &rcChild));
    EXPECT_FALSE(child.IsFullDrag());
    SendMessageW(hChild, WM_COMMAND, MAKEWPARAM(IDC_CHILD_BUTTON, BN_CLICKED), 0);
    SendMessageW(hChild, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // does not close the child
    EXPECT_EQ("init;update;click1008;click1;", parent.trace);
    EXPECT_TRUE(IsWindow(hChild));
    DestroyWindow(parent.hWnd);
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_EQ(nullptr, child.hWnd);
}

// Colours a control by itself when the dialog has none.
class RedCtrl : public CSCtrl {
public:
    HBRUSH hBrush = CreateSolidBrush(RGB(255, 0, 0));
    ~RedCtrl() override { DeleteObject(hBrush); }
    int OnCtlColor(UINT, HDC, HBRUSH* phBrush) override
    {
        *phBrush = hBrush;
        return 1;
    }
};

TEST_F(CSDlgTest, DialogColoursComeBeforeTheControlsOwn)
{
    TraceDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0));
    RedCtrl red;
    ASSERT_TRUE(red.Init(&dlg, IDC_LABEL));
    HWND hLabel = dlg.GetDlgItem(IDC_LABEL);
    HDC hdc = GetDC(hLabel);
    EXPECT_EQ(reinterpret_cast<LRESULT>(red.hBrush),
              SendMessageW(dlg.hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hLabel)));
    dlg.SetDlgColors(RGB(1, 2, 3), RGB(200, 0, 0));
    ASSERT_TRUE(dlg.hBkgBrush);
    EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.hBkgBrush),
              SendMessageW(dlg.hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hLabel)));
    EXPECT_EQ(RGB(200, 0, 0), GetTextColor(hdc));
    EXPECT_EQ(TRANSPARENT, GetBkMode(hdc));
    EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.hBkgBrush),
              SendMessageW(dlg.hWnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(dlg.hWnd)));
    dlg.SetDlgColors(static_cast<COLORREF>(-1), 0);
    EXPECT_EQ(nullptr, dlg.hBkgBrush);
    ReleaseDC(hLabel, hdc);
    DestroyWindow(dlg.hWnd);
}

class TipDlg : public TraceDlg {
public:
    int GetTootTip(int nId, wchar_t* pszText, int nSize) override
    {
        swprintf(pszText, static_cast<size_t>(nSize), L"Tip for %d", nId);
        return 1;
    }
    int GetTootTip(int nId, HINSTANCE& hStrModule, int& nStringId) override
    {
        if (nId != 2)
            return 0;
        hStrModule = TestModule();
        nStringId = 77;
        return 1;
    }
};

TEST_F(CSDlgTest, TooltipTextsFromTheDialog)
{
    TipDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0));
    NMTTDISPINFOW w = {};
    w.hdr.hwndFrom = dlg.hWnd;
    w.hdr.idFrom = 1;
    w.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(dlg.hWnd, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&w));
    EXPECT_STREQ(L"Tip for 1", w.szText);
    EXPECT_EQ(w.szText, w.lpszText);

    NMTTDISPINFOW byId = {};
    byId.hdr.hwndFrom = dlg.hWnd;
    byId.hdr.idFrom = 2;
    byId.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(dlg.hWnd, WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&byId));
    EXPECT_EQ(TestModule(), byId.hinst);
    EXPECT_EQ(MAKEINTRESOURCEW(77), byId.lpszText);

    // The tool named by its window: the control's id is asked.
    NMTTDISPINFOA a = {};
    a.hdr.hwndFrom = dlg.hWnd;
    a.hdr.idFrom = reinterpret_cast<UINT_PTR>(dlg.GetDlgItem(IDC_EDIT));
    a.hdr.code = TTN_GETDISPINFOA;
    a.uFlags = TTF_IDISHWND;
    SendMessageW(dlg.hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&a));
    EXPECT_STREQ("Tip for 1002", a.szText);
    DestroyWindow(dlg.hWnd);
}

TEST_F(CSDlgTest, TopmostUntilFirstActivatedAndStayingHidden)
{
    TraceDlg top;
    top.SetFlags(DLGF_TOPMOST_UNTIL_ACTIVE, 1);
    top.bDoNotActivate = 1;
    int bTopmostAtInit = 0;
    top.onInit = [&](TraceDlg* p) { bTopmostAtInit = (GetWindowLongPtrW(p->hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ASSERT_TRUE(top.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0));
    EXPECT_TRUE(bTopmostAtInit);
    // Giving the first control the focus activated the dialog: topmost no more.
    EXPECT_FALSE(GetWindowLongPtrW(top.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(top.IsFlag(DLGF_TOPMOST_UNTIL_ACTIVE));
    // Deactivation keeps it, activation ends it.
    top.SetFlags(DLGF_TOPMOST_UNTIL_ACTIVE, 1);
    SetWindowPos(top.hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(top.hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(GetWindowLongPtrW(top.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageW(top.hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(GetWindowLongPtrW(top.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(top.IsFlag(DLGF_TOPMOST_UNTIL_ACTIVE));
    DestroyWindow(top.hWnd);

    TraceDlg hidden;
    hidden.SetFlags(DLGF_STAY_HIDDEN, 1);
    ASSERT_TRUE(hidden.Modeless(IDD_SAMPLE, TestModule(), nullptr, 1));
    EXPECT_FALSE(IsWindowVisible(hidden.hWnd));
    EXPECT_TRUE(hidden.IsInitialized());
    EXPECT_FALSE(hidden.IsValid());  // controls not filled before the first showing
    ShowWindow(hidden.hWnd, SW_SHOW);
    EXPECT_TRUE(hidden.WereControlsUpdated());
    EXPECT_TRUE(hidden.IsValid());
    EXPECT_EQ("init;update;", hidden.trace);
    ShowWindow(hidden.hWnd, SW_HIDE);
    ShowWindow(hidden.hWnd, SW_SHOW);
    EXPECT_EQ("init;update;", hidden.trace);  // once only
    DestroyWindow(hidden.hWnd);
}

// A drop of one path, as the shell hands it to a window.
HDROP MakeDrop(const std::wstring& strPath)
{
    size_t cb = sizeof(DROPFILES) + (strPath.size() + 2) * sizeof(wchar_t);
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
    DROPFILES* pDrop = static_cast<DROPFILES*>(GlobalLock(hMem));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES), strPath.c_str(), strPath.size() * sizeof(wchar_t));
    GlobalUnlock(hMem);
    return static_cast<HDROP>(hMem);
}

TEST_F(CSDlgTest, DroppedFileBecomesTheControlsTextUnderItsFlags)
{
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    GetLongPathNameW(szTemp, szTemp, MAX_PATH);
    std::wstring strFolder = std::wstring(szTemp) + L"kvdrop";
    CreateDirectoryW(strFolder.c_str(), nullptr);
    std::wstring strFile = strFolder + L"\\Settings.cfg";
    HANDLE hFile = CreateFileW(strFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    CloseHandle(hFile);
    // As another program may give it: forward slashes, a lower-case drive letter.
    std::wstring strGiven = strFile;
    for (wchar_t& ch : strGiven)
        if (ch == L'\\')
            ch = L'/';
    strGiven[0] = static_cast<wchar_t>(towlower(strGiven[0]));

    struct Case {
        DWORD dwFlags;
        std::wstring strDropped, strWant;
    } cases[] = {
        {CTRLF_DROP_ANY, strGiven, strFile},
        {CTRLF_DROP_NAME_ONLY, strGiven, L"Settings.cfg"},
        {CTRLF_DROP_FOLDER_ONLY, strGiven, strFolder},
        {CTRLF_DROP_EXISTING_FILE, strGiven, strFile},
        {CTRLF_DROP_EXISTING_FILE, strFolder, L"unchanged"},
        {CTRLF_DROP_EXISTING_FILE, strFolder + L"\\missing.cfg", L"unchanged"},
    };
    TraceDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr, 0));
    for (const Case& c : cases) {
        CSCtrl edit;
        // The edit has an object already (bound during initialisation): Init replaces it.
        ASSERT_TRUE(edit.Init(&dlg, IDC_EDIT, nullptr, c.dwFlags));
        EXPECT_TRUE(GetWindowLongPtrW(edit.hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        SetWindowTextW(edit.hWnd, L"unchanged");
        SendMessageW(edit.hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(c.strDropped)), 0);
        wchar_t szText[MAX_PATH] = L"";
        GetWindowTextW(edit.hWnd, szText, MAX_PATH);
        EXPECT_EQ(c.strWant, szText) << c.dwFlags;
        edit.Unsubclass();
    }
    DestroyWindow(dlg.hWnd);
    DeleteFileW(strFile.c_str());
    RemoveDirectoryW(strFolder.c_str());
}

class AboutDlg : public CSDlgMain {
public:
    int nAbout = 0;
    int OnAbout() override
    {
        ++nAbout;
        return 1;
    }
};

TEST_F(CSDlgTest, MainDialogAddsAboutAndKeepsItsPosition)
{
    ScratchKey scratch(L"DlgMain");
    app.SetAppRootKey(scratch.Path());
    AboutDlg dlg;
    ASSERT_TRUE(dlg.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    HMENU hMenu = GetSystemMenu(dlg.hWnd, FALSE);
    ASSERT_TRUE(hMenu);
    wchar_t szItem[64] = L"";
    GetMenuStringW(hMenu, kSysCmdAbout, szItem, 64, MF_BYCOMMAND);
    EXPECT_STREQ(L"&About...", szItem);
    SendMessageW(dlg.hWnd, WM_SYSCOMMAND, kSysCmdAbout, 0);
    EXPECT_EQ(1, dlg.nAbout);
    SetWindowPos(dlg.hWnd, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DestroyWindow(dlg.hWnd);  // stores the position

    AboutDlg again;
    ASSERT_TRUE(again.Modeless(IDD_SAMPLE, TestModule(), nullptr));
    RECT rc = WndRect(again.hWnd);
    EXPECT_EQ(123, rc.left);
    EXPECT_EQ(77, rc.top);
    DestroyWindow(again.hWnd);
    // Discard the WM_QUIT the modeless main dialogs posted.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    app.SetAppRootKey(nullptr);
}

} // namespace
