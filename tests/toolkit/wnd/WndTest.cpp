// Window objects: binding, hook order and removal, stale properties, both subclass forms,
// self-deletion after the last message.
#include "toolkit/CSWnd.h"
#include "toolkit/ShellSubclass.h"
#include "toolkit/WMHook.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const wchar_t kTestClass[] = L"KvWndTestClass";
const UINT WM_PROBE = WM_APP + 7;

class ClassScope {
public:
    ClassScope() { CSWnd::RegisterClassExW(0, kTestClass); }
    ~ClassScope() { CSWnd::UnregisterClassW(kTestClass); }
};

// Records its name when called; handles WM_PROBE with its result when nResult is nonzero.
class RecordingHook : public WMHook {
public:
    RecordingHook(const char* pszName, std::string* pTrace, LRESULT nResult = 0)
        : pszName(pszName), pTrace(pTrace), nResult(nResult)
    {
    }
    int OnWndMessage(CSWnd* pWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (uMsg != WM_PROBE)
            return 0;
        *pTrace += pszName;
        if (onProbe)
            return onProbe(pWnd, wParam, lParam, pResult);
        if (!nResult)
            return 0;
        *pResult = nResult;
        return 1;
    }
    const char* pszName;
    std::string* pTrace;
    LRESULT nResult;
    int (*onProbe)(CSWnd*, WPARAM, LPARAM, LRESULT*) = nullptr;
};

HWND CreateTestWindow(CSWnd* pWnd, HWND hParent = nullptr)
{
    return pWnd->Create(kTestClass, L"", hParent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 10, 10, hParent, nullptr);
}

TEST(CSWndHooks, LaterHooksRunFirstAndTheFirstToHandleEndsTheWalk)
{
    ClassScope cls;
    struct Case {
        LRESULT nFirst, nSecond, nThird;  // results of the hooks in the order they were added
        const char* pszTrace;
        LRESULT nAnswer;
    } cases[] = {
        {0, 0, 0, "CBA", 0},    // nobody handles it: DefWindowProc answers 0
        {0, 0, 5, "C", 5},      // the hook added last ends the walk at once
        {0, 6, 0, "CB", 6},
        {7, 0, 0, "CBA", 7},
    };
    for (const Case& c : cases) {
        CSWnd wnd;
        ASSERT_TRUE(CreateTestWindow(&wnd));
        std::string trace;
        RecordingHook a("A", &trace, c.nFirst), b("B", &trace, c.nSecond), hc("C", &trace, c.nThird);
        wnd.AddWndHook(&a);
        b.AddToWnd(&wnd);
        wnd.AddWndHook(&hc);
        EXPECT_EQ(c.nAnswer, wnd.SendMsg(WM_PROBE));
        EXPECT_EQ(c.pszTrace, trace);
        wnd.Destroy();
        EXPECT_EQ(nullptr, wnd.hWnd);
    }
}

TEST(CSWndHooks, HookAsksWhatTheWindowWouldAnswerWithoutIt)
{
    ClassScope cls;
    CSWnd wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    std::string trace;
    RecordingHook inner("I", &trace, 40);
    RecordingHook outer("O", &trace);
    outer.onProbe = [](CSWnd* pWnd, WPARAM, LPARAM, LRESULT* pResult) -> int {
        WMHook* pSelf = static_cast<WMHook*>(pWnd->listWndHooks.GetHead()->pItem);
        *pResult = pWnd->DoWndMessage(WM_PROBE, 0, 0, pSelf) + 2;
        return 1;
    };
    wnd.AddWndHook(&inner);
    wnd.AddWndHook(&outer);
    EXPECT_EQ(42, wnd.SendMsg(WM_PROBE));
    EXPECT_EQ("OI", trace);
    wnd.Destroy();
}

TEST(CSWndHooks, RemoveAllDuringDispatchWaitsForTheOutermostDispatch)
{
    ClassScope cls;
    CSWnd wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    std::string trace;
    RecordingHook handler("H", &trace, 9);
    RecordingHook remover("R", &trace);
    remover.onProbe = [](CSWnd* pWnd, WPARAM wParam, LPARAM, LRESULT*) -> int {
        if (wParam == 0) {
            pWnd->RemoveAllWndHooks();
            // A nested message still passes the whole chain.
            EXPECT_EQ(9, SendMessageW(pWnd->hWnd, WM_PROBE, 1, 0));
            EXPECT_EQ(2, pWnd->GetWndHookCount());
        }
        return 0;
    };
    wnd.AddWndHook(&handler);
    wnd.AddWndHook(&remover);
    EXPECT_EQ(9, wnd.SendMsg(WM_PROBE));
    EXPECT_EQ("RRHH", trace);
    EXPECT_EQ(0, wnd.GetWndHookCount());
    EXPECT_TRUE(wnd.listWndHooks.IsEmpty());
    EXPECT_EQ(0, wnd.SendMsg(WM_PROBE));
    EXPECT_EQ("RRHH", trace);
    wnd.Destroy();
}

TEST(CSWndBinding, UnboundOrStaleWindowIsAnsweredZero)
{
    ClassScope cls;
    // Created outside CSWnd::Create: no object waits, WM_NCCREATE is answered 0.
    EXPECT_EQ(nullptr, CreateWindowExW(0, kTestClass, L"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));

    CSWnd first, second;
    ASSERT_TRUE(CreateTestWindow(&first));
    ASSERT_TRUE(CreateTestWindow(&second));
    std::string trace;
    RecordingHook hook("S", &trace, 3);
    second.AddWndHook(&hook);
    EXPECT_EQ(3, second.SendMsg(WM_PROBE));
    // first's window now names an object that is bound to another window.
    SetPropW(first.hWnd, L"CSWND", &second);
    EXPECT_EQ(nullptr, CSWnd::FromHandle(first.hWnd));
    EXPECT_EQ(0, SendMessageW(first.hWnd, WM_PROBE, 0, 0));
    EXPECT_EQ("S", trace);
    SetPropW(first.hWnd, L"CSWND", &first);
    first.Destroy();
    second.Destroy();
}

LRESULT CALLBACK PlainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PROBE)
        return 11;
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST(CSWndBinding, SubclassBothFormsSeeMessagesAndRestoreTheWindow)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvPlainClass";
    ASSERT_TRUE(RegisterClassW(&wc));
    for (int bCommCtrl = 0; bCommCtrl <= 1; ++bCommCtrl) {
        SCOPED_TRACE(bCommCtrl ? "common controls" : "window procedure");
        ShellSubclass::Initialize(bCommCtrl ? 14 : 0, bCommCtrl ? L"KV" : L"");
        HWND hPlain = CreateWindowExW(0, L"KvPlainClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(hPlain);
        CSWnd wnd;
        ASSERT_TRUE(wnd.Subclass(hPlain));
        EXPECT_EQ(bCommCtrl, wnd.bCommCtrlSubclass);
        EXPECT_EQ(bCommCtrl, ShellSubclass::IsSubclassed(hPlain));
        EXPECT_EQ(&wnd, CSWnd::FromHandle(hPlain));
        // A second object cannot take a bound window.
        CSWnd other;
        EXPECT_FALSE(other.Subclass(hPlain));

        std::string trace;
        EXPECT_EQ(11, SendMessageW(hPlain, WM_PROBE, 0, 0));  // the previous procedure answers
        RecordingHook hook("K", &trace, 12);
        wnd.AddWndHook(&hook);
        EXPECT_EQ(12, SendMessageW(hPlain, WM_PROBE, 0, 0));
        EXPECT_EQ("K", trace);

        EXPECT_EQ(hPlain, wnd.Detach());
        EXPECT_EQ(nullptr, GetPropW(hPlain, L"CSWND"));
        EXPECT_FALSE(ShellSubclass::IsSubclassed(hPlain));
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(PlainProc), GetWindowLongPtrW(hPlain, GWLP_WNDPROC));
        EXPECT_EQ(11, SendMessageW(hPlain, WM_PROBE, 0, 0));
        EXPECT_EQ("K", trace);
        DestroyWindow(hPlain);
    }
    ShellSubclass::Initialize(14, L"KV");
    UnregisterClassW(L"KvPlainClass", GetModuleHandleW(nullptr));
}

// Deletes itself after its window is gone; counts what happened to it.
class SelfDeleting : public CSWnd {
public:
    static int nDeleted;
    static int nPostNcDestroy;
    SelfDeleting() { bDeleteOnDestroy = 1; }
    ~SelfDeleting() override { ++nDeleted; }
    void OnPostNcDestroy() override
    {
        ++nPostNcDestroy;
        CSWnd::OnPostNcDestroy();
    }
};
int SelfDeleting::nDeleted = 0;
int SelfDeleting::nPostNcDestroy = 0;

TEST(CSWndLifecycle, DestroyedInsideAHandlerTheObjectLivesUntilTheHandlerReturns)
{
    ClassScope cls;
    SelfDeleting::nDeleted = SelfDeleting::nPostNcDestroy = 0;
    SelfDeleting* pWnd = new SelfDeleting;
    HWND hWnd = CreateTestWindow(pWnd);
    ASSERT_TRUE(hWnd);
    std::string trace;
    RecordingHook hook("D", &trace);
    hook.onProbe = [](CSWnd* pSelf, WPARAM, LPARAM, LRESULT* pResult) -> int {
        DestroyWindow(pSelf->hWnd);
        EXPECT_EQ(0, SelfDeleting::nDeleted);
        EXPECT_EQ(1, pSelf->bDestroyed);
        *pResult = 1;
        return 1;
    };
    pWnd->AddWndHook(&hook);
    EXPECT_EQ(1, SendMessageW(hWnd, WM_PROBE, 0, 0));
    EXPECT_EQ(1, SelfDeleting::nDeleted);
    EXPECT_EQ(1, SelfDeleting::nPostNcDestroy);
    EXPECT_FALSE(IsWindow(hWnd));
}

class SettingsChild : public CSWnd {
public:
    int nCalls = 0;
    void OnSystemSettingChange(WPARAM wParam, LPARAM lParam) override
    {
        ++nCalls;
        CSWnd::OnSystemSettingChange(wParam, lParam);
    }
};

TEST(CSWndLifecycle, SettingChangeReachesEveryBoundDescendantOnce)
{
    ClassScope cls;
    CSWnd parent;
    SettingsChild child, grandchild, sibling;
    ASSERT_TRUE(CreateTestWindow(&parent));
    ASSERT_TRUE(CreateTestWindow(&child, parent.hWnd));
    ASSERT_TRUE(CreateTestWindow(&grandchild, child.hWnd));
    ASSERT_TRUE(CreateTestWindow(&sibling, parent.hWnd));
    // An unbound child window in between is skipped, not a stop.
    ASSERT_TRUE(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, parent.hWnd, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
    parent.SendMsg(WM_WININICHANGE, 0, 0);
    EXPECT_EQ(1, child.nCalls);
    EXPECT_EQ(1, grandchild.nCalls);
    EXPECT_EQ(1, sibling.nCalls);
    parent.Destroy();
    EXPECT_EQ(nullptr, child.hWnd);
    EXPECT_EQ(nullptr, grandchild.hWnd);
}

} // namespace
