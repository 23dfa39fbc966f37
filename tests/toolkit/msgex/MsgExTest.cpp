// The extended message box: each button set's buttons, layout and results, the keys, the
// check box, the default button, text fitting, the last error's text, one box at a time,
// and a dialog that cannot be made. Screenshots of each set go to the screenshots folder.
#include "foundation/ProductInfo.h"
#include "tests/common/EngineModule.h"
#include "tests/common/MsgExProbe.h"
#include "tests/common/Screenshot.h"
#include "toolkit/Msg.h"
#include "toolkit/MsgEx.h"
#include "toolkit/MsgExRes.h"
#include <dbt.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const DWORD kPid = GetCurrentProcessId();

// Shows a box with pfnShow on this thread while pfnWatch handles it from another thread;
// returns the box's result.
int ShowWhile(const std::function<int()>& pfnShow, const std::function<void()>& pfnWatch)
{
    std::thread watcher(pfnWatch);
    int nResult = pfnShow();
    watcher.join();
    return nResult;
}

int DialogUnitsY(HWND hDlg, int n)
{
    RECT rc = {0, 0, 0, n};
    MapDialogRect(hDlg, &rc);
    return rc.bottom;
}

RECT ItemRect(HWND hDlg, int nId)
{
    RECT rc = {};
    GetWindowRect(GetDlgItem(hDlg, nId), &rc);
    return rc;
}

void Photograph(HWND hDlg, const std::wstring& strName)
{
    Sleep(150);
    RECT rc;
    GetWindowRect(hDlg, &rc);
    EXPECT_TRUE(WritePng(ScreenshotFolder() + strName + L".png", CaptureScreen(rc))) << "screenshot " << strName.c_str();
}

class MsgExBox : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, UseEngineLibrary()); }
};

struct SetCase {
    UINT uFlags;
    std::vector<std::wstring> texts;  // visible buttons, left to right
    bool bCentred;                    // else at the template's places
    std::vector<std::pair<MsgExClose, int>> closes;
};

TEST_F(MsgExBox, EachButtonSetHasItsButtonsLayoutAndResults)
{
    const SetCase kSets[] = {
        {MB_OK, {L"OK"}, true, {{MsgExClose::FirstButton, IDOK}, {MsgExClose::Esc, IDCANCEL}, {MsgExClose::CloseBox, IDCANCEL}}},
        {MB_OKCANCEL | MB_ICONQUESTION, {L"OK", L"&Cancel"}, true,
         {{MsgExClose::FirstButton, IDOK}, {MsgExClose::CancelButton, IDCANCEL}, {MsgExClose::Esc, IDCANCEL}}},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, {L"&Retry", L"&Continue", L"&Cancel"}, false,
         {{MsgExClose::FirstButton, IDRETRY}, {MsgExClose::SecondButton, IDCONTINUE}, {MsgExClose::CancelButton, IDCANCEL}}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {L"&Yes", L"&No", L"&Cancel"}, false,
         {{MsgExClose::FirstButton, IDYES}, {MsgExClose::SecondButton, IDNO}, {MsgExClose::CancelButton, IDCANCEL},
          {MsgExClose::Esc, IDCANCEL}}},
        {MB_YESNO | MB_ICONEXCLAMATION, {L"&Yes", L"&No"}, true,
         {{MsgExClose::FirstButton, IDYES}, {MsgExClose::SecondButton, IDNO}, {MsgExClose::Esc, IDNO},
          {MsgExClose::CloseBox, IDNO}}},
        {MB_RETRYCANCEL | MB_ICONHAND, {L"&Retry", L"&Cancel"}, true,
         {{MsgExClose::FirstButton, IDRETRY}, {MsgExClose::CancelButton, IDCANCEL}, {MsgExClose::Enter, IDRETRY}}},
        {MB_RETRYCANCEL | MSGEX_CONTINUE, {L"&Retry", L"&Continue"}, true, {{MsgExClose::CancelButton, IDCANCEL}}},
        {MB_CANCELTRYCONTINUE, {L"&Retry", L"&Continue", L"&Cancel"}, false,
         {{MsgExClose::SecondButton, IDCONTINUE}, {MsgExClose::KeyY, IDYES}}},
    };
    for (const SetCase& c : kSets) {
        const int nSet = static_cast<int>(c.uFlags & MB_TYPEMASK);
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.uFlags);
        int nExpectedIcon = IDI_MSGEX_INFO;
        if ((c.uFlags & MB_ICONMASK) == MB_ICONHAND)
            nExpectedIcon = IDI_MSGEX_ERROR;
        else if ((c.uFlags & MB_ICONMASK) == MB_ICONQUESTION)
            nExpectedIcon = IDI_MSGEX_QUESTION;
        else if ((c.uFlags & MB_ICONMASK) == MB_ICONEXCLAMATION)
            nExpectedIcon = IDI_MSGEX_WARNING;
        bool bFirst = true;
        for (const auto& close : c.closes) {
            SCOPED_TRACE(CloseName(close.first));
            MsgExView view;
            int nResult = ShowWhile([&] { return MsgEx(nullptr, c.uFlags | MB_TOPMOST, L"Do you want to go on?"); },
                                    [&] {
                                        HWND hBox = FindMsgEx(kPid);
                                        view = ReadMsgEx(hBox);
                                        if (bFirst && !(c.uFlags & MSGEX_CONTINUE))
                                            Photograph(hBox, L"msgex-set" + std::to_wstring(nSet));
                                        CloseMsgEx(hBox, close.first);
                                        if (!WaitGone(hBox, 5000))
                                            PostMessageW(hBox, WM_COMMAND, IDOK, 0);
                                    });
            EXPECT_EQ(close.second, nResult);
            if (!bFirst)
                continue;
            bFirst = false;
            ASSERT_NE(nullptr, view.hDlg);
            EXPECT_EQ(L"Kelvane", view.strCaption);
            EXPECT_EQ(L"Do you want to go on?", view.strText);
            EXPECT_EQ(nExpectedIcon, view.nIconId);
            EXPECT_FALSE(view.bCheckVisible);
            ASSERT_EQ(c.texts.size(), view.buttons.size());
            for (size_t i = 0; i < c.texts.size(); ++i)
                EXPECT_EQ(c.texts[i], view.buttons[i].strText) << "button " << i;
            EXPECT_EQ(IDC_MSGEX_FIRST, view.buttons[0].nId);
            EXPECT_TRUE(view.buttons[0].bDefault);
            EXPECT_TRUE(view.buttons[0].bFocused);
            const int nLeft = view.buttons.front().rc.left, nRight = view.buttons.back().rc.right;
            if (c.bCentred)
                EXPECT_NEAR((view.rcClient.left + view.rcClient.right) / 2, (nLeft + nRight) / 2, 1);
            else
                EXPECT_EQ(view.nTemplateLeft, nLeft - view.rcClient.left);
            // Buttons in one row, inside the frame, below the line.
            const RECT &rcFrame = view.rcFrame, &rcLine = view.rcLine;
            for (const MsgExButton& b : view.buttons) {
                EXPECT_EQ(view.buttons[0].rc.top, b.rc.top);
                EXPECT_GT(b.rc.top, rcLine.bottom);
                EXPECT_LT(b.rc.bottom, rcFrame.bottom);
                EXPECT_GT(b.rc.left, rcFrame.left);
                EXPECT_LT(b.rc.right, rcFrame.right);
            }
        }
    }
}

TEST_F(MsgExBox, CheckBoxAddsItsBandAndReportsItsState)
{
    for (UINT uSet : {MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL}) {
        SCOPED_TRACE(testing::Message() << "set " << uSet);
        int nWithout = 0, nWith = 0, nBand = 0;
        ShowWhile([&] { return MsgEx(nullptr, uSet | MB_ICONEXCLAMATION, L"Settings saved."); },
                  [&] {
                      HWND hBox = FindMsgEx(kPid);
                      RECT rc;
                      GetWindowRect(hBox, &rc);
                      nWithout = rc.bottom - rc.top;
                      nBand = DialogUnitsY(hBox, 68 - 56);
                      CloseMsgEx(hBox, MsgExClose::CloseBox);
                  });
        int nCheck = 0;
        MsgExView view;
        bool bTicked = false;
        int nResult = ShowWhile([&] { return MsgExFmt(nullptr, uSet | MB_ICONEXCLAMATION, &nCheck, L"Settings %s.", L"saved"); },
                                [&] {
                                    HWND hBox = FindMsgEx(kPid);
                                    view = ReadMsgEx(hBox);
                                    RECT rc;
                                    GetWindowRect(hBox, &rc);
                                    nWith = rc.bottom - rc.top;
                                    Photograph(hBox, L"msgex-set" + std::to_wstring(uSet) + L"-check");
                                    SendMessageW(GetDlgItem(hBox, IDC_MSGEX_CHECK), BM_CLICK, 0, 0);
                                    bTicked = SendMessageW(GetDlgItem(hBox, IDC_MSGEX_CHECK), BM_GETCHECK, 0, 0) == BST_CHECKED;
                                    CloseMsgEx(hBox, MsgExClose::FirstButton);
                                });
        EXPECT_EQ(L"Settings saved.", view.strText);
        EXPECT_TRUE(view.bCheckVisible);
        EXPECT_TRUE(view.bCheckEnabled);
        EXPECT_NEAR(nBand, nWith - nWithout, 1);
        EXPECT_TRUE(bTicked);
        EXPECT_EQ(1, nCheck);
        EXPECT_NE(-1, nResult);
    }
}

TEST_F(MsgExBox, CheckedBeforeShowsNothingAndReturnsTheDefaultButton)
{
    const struct {
        UINT uFlags;
        int nResult;
    } kCases[] = {
        {MB_OK, IDOK}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_RETRYCANCEL, IDRETRY},
        // The second place of these sets holds the cancel button: a hidden box must still close.
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_OK | MB_DEFBUTTON2, IDOK},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.uFlags);
        int nCheck = 1;
        HWND hSeen = reinterpret_cast<HWND>(1);
        int nResult = ShowWhile([&] { return MsgExFmt(nullptr, c.uFlags, &nCheck, L"Not again"); },
                                [&] { hSeen = FindMsgEx(kPid, nullptr, 1000); });
        EXPECT_EQ(c.nResult, nResult);
        EXPECT_EQ(nullptr, hSeen);
        EXPECT_EQ(1, nCheck);
    }
    // Left unticked, the int stays 0 whatever button closes the box.
    int nCheck = 0;
    EXPECT_EQ(IDCANCEL, ShowWhile([&] { return MsgExFmt(nullptr, MB_OKCANCEL, &nCheck, L"Again?"); },
                                  [&] { CloseMsgEx(FindMsgEx(kPid), MsgExClose::Esc); }));
    EXPECT_EQ(0, nCheck);
}

TEST_F(MsgExBox, TopmostWarningClosesWithEnterEscYAndN)
{
    const struct {
        MsgExClose how;
        int nResult;
    } kKeys[] = {{MsgExClose::Enter, IDOK}, {MsgExClose::Esc, IDCANCEL}, {MsgExClose::KeyY, IDYES}, {MsgExClose::KeyN, IDNO}};
    for (const auto& k : kKeys) {
        SCOPED_TRACE(CloseName(k.how));
        MsgExView view;
        int nResult = ShowWhile([] { return MsgEx(nullptr, 0x50030, L"Warning"); }, [&] {
            HWND hBox = FindMsgEx(kPid);
            view = ReadMsgEx(hBox);
            CloseMsgEx(hBox, k.how);
            if (!WaitGone(hBox, 5000))
                PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(k.nResult, nResult);
        EXPECT_TRUE(view.bTopmost);
        EXPECT_EQ(IDI_MSGEX_WARNING, view.nIconId);
        EXPECT_FALSE(view.bCheckVisible);
        EXPECT_FALSE(view.bCheckEnabled);
        ASSERT_EQ(1u, view.buttons.size());
        EXPECT_EQ(L"OK", view.buttons[0].strText);
    }
}

TEST_F(MsgExBox, DefaultButtonTakesTheFocusAndEnterPressesIt)
{
    const struct {
        UINT uFlags;
        int nFocusId;
        int nResult;
    } kCases[] = {
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDC_MSGEX_SECOND, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDC_MSGEX_CANCEL, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDC_MSGEX_SECOND, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDC_MSGEX_SECOND, IDCONTINUE},
        // Fewer buttons than the default's number: the last shown one.
        {MB_OKCANCEL | MB_DEFBUTTON2, IDC_MSGEX_CANCEL, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDC_MSGEX_SECOND, IDNO},
        {MB_OK | MB_DEFBUTTON3, IDC_MSGEX_FIRST, IDOK},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.uFlags);
        int nFocused = 0, nDefault = 0;
        int nResult = ShowWhile([&] { return MsgEx(nullptr, c.uFlags, L"Which one?"); }, [&] {
            HWND hBox = FindMsgEx(kPid);
            Sleep(100);
            for (const MsgExButton& b : ReadMsgEx(hBox).buttons) {
                if (b.bFocused)
                    nFocused = b.nId;
                if (b.bDefault)
                    nDefault = b.nId;
            }
            CloseMsgEx(hBox, MsgExClose::Enter);
        });
        EXPECT_EQ(c.nFocusId, nFocused);
        EXPECT_EQ(c.nFocusId, nDefault);
        EXPECT_EQ(c.nResult, nResult);
    }
}

TEST_F(MsgExBox, LongTextWrapsAndTheBoxGrowsAroundIt)
{
    std::wstring strLong;
    while (strLong.size() < 600)
        strLong += L"The session has been idle for a long time and will be logged off. ";
    int nShortHeight = 0;
    ShowWhile([] { return MsgEx(nullptr, MB_OK, L"Short."); }, [&] {
        HWND hBox = FindMsgEx(kPid);
        RECT rc;
        GetWindowRect(hBox, &rc);
        nShortHeight = rc.bottom - rc.top;
        CloseMsgEx(hBox, MsgExClose::FirstButton);
    });
    RECT rcBox = {}, rcText = {}, rcLine = {}, rcFrame = {}, rcButton = {};
    int nNeeded = 0;
    ShowWhile([&] { return MsgEx(nullptr, MB_OK | MB_ICONHAND, strLong.c_str()); }, [&] {
        HWND hBox = FindMsgEx(kPid);
        GetWindowRect(hBox, &rcBox);
        rcText = ItemRect(hBox, IDC_MSGEX_TEXT);
        rcLine = ItemRect(hBox, IDC_MSGEX_LINE);
        rcFrame = ItemRect(hBox, IDC_MSGEX_FRAME);
        rcButton = ItemRect(hBox, IDC_MSGEX_FIRST);
        HWND hText = GetDlgItem(hBox, IDC_MSGEX_TEXT);
        HDC hdc = GetDC(hText);
        HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hText, WM_GETFONT, 0, 0)));
        RECT rc = {0, 0, rcText.right - rcText.left, 0};
        DrawTextW(hdc, strLong.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(hdc, hOld);
        ReleaseDC(hText, hdc);
        nNeeded = rc.bottom;
        Photograph(hBox, L"msgex-longtext");
        CloseMsgEx(hBox, MsgExClose::FirstButton);
    });
    EXPECT_GT(rcBox.bottom - rcBox.top, nShortHeight + 40);
    EXPECT_GE(rcText.bottom - rcText.top, nNeeded) << "no line of the text is cut off";
    EXPECT_LE(rcText.bottom, rcLine.top);
    EXPECT_LT(rcLine.bottom, rcButton.top);
    EXPECT_LT(rcButton.bottom, rcFrame.bottom);
    EXPECT_LT(rcFrame.bottom, rcBox.bottom);
    EXPECT_LE(rcText.right, rcFrame.right);
}

TEST_F(MsgExBox, LastErrorTextIsAppendedAfterABlankLine)
{
    const std::wstring strError = GetLastErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(strError.empty());
    const struct {
        const wchar_t* pszText;
        DWORD dwError;
        UINT uFlags;
        std::wstring strShown;
    } kCases[] = {
        {L"Cannot open the file.", ERROR_FILE_NOT_FOUND, MSGEX_LASTERROR, L"Cannot open the file.\n\n" + strError},
        {L"", ERROR_FILE_NOT_FOUND, MSGEX_LASTERROR, strError},
        {L"No error to tell.", 0, MSGEX_LASTERROR, L"No error to tell."},
        {L"Not asked for.", ERROR_FILE_NOT_FOUND, 0, L"Not asked for."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszText);
        std::wstring strShown;
        ShowWhile(
            [&] {
                SetLastError(c.dwError);
                return MsgEx(nullptr, c.uFlags, c.pszText);
            },
            [&] {
                HWND hBox = FindMsgEx(kPid);
                strShown = ReadMsgEx(hBox).strText;
                CloseMsgEx(hBox, MsgExClose::FirstButton);
            });
        EXPECT_EQ(c.strShown, strShown);
    }
}

// A box asked for while one is open (from code running inside the open box's loop) waits
// for it, then shows; each call returns its own box's result.
const UINT kAskAgain = WM_APP + 7;
int nInnerResult = 0;
LRESULT CALLBACK AskAgainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kAskAgain) {
        nInnerResult = MsgEx(nullptr, MB_YESNO, L"second");
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST_F(MsgExBox, NestedCallWaitsForTheOpenBox)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = AskAgainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvMsgExAskAgain";
    RegisterClassW(&wc);
    HWND hAsk = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hAsk);
    std::wstring strFirst, strSecond;
    bool bSecondWhileFirst = true;
    nInnerResult = 0;
    int nOuter = ShowWhile([] { return MsgEx(nullptr, MB_OKCANCEL, L"first"); }, [&] {
        HWND hFirst = FindMsgEx(kPid);
        strFirst = ReadMsgEx(hFirst).strText;
        PostMessageW(hAsk, kAskAgain, 0, 0);
        bSecondWhileFirst = FindMsgEx(kPid, hFirst, 800) != nullptr;
        CloseMsgEx(hFirst, MsgExClose::Esc);
        HWND hSecond = FindMsgEx(kPid, hFirst);
        strSecond = ReadMsgEx(hSecond).strText;
        CloseMsgEx(hSecond, MsgExClose::KeyN);
    });
    DestroyWindow(hAsk);
    EXPECT_EQ(L"first", strFirst);
    EXPECT_FALSE(bSecondWhileFirst);
    EXPECT_EQ(L"second", strSecond);
    EXPECT_EQ(IDNO, nInnerResult);
    EXPECT_EQ(IDCANCEL, nOuter);
    EXPECT_EQ(nullptr, MsgExGetOpenWnd());
}

TEST_F(MsgExBox, DeviceArrivalPressesRetryOnlyWhenAskedTo)
{
    for (UINT uFlags : {static_cast<UINT>(MB_RETRYCANCEL) | MSGEX_RETRY_ON_DEVICE, static_cast<UINT>(MB_RETRYCANCEL),
                        static_cast<UINT>(MB_OKCANCEL) | MSGEX_RETRY_ON_DEVICE}) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << uFlags);
        const bool bRetries = (uFlags & MSGEX_RETRY_ON_DEVICE) && (uFlags & MB_TYPEMASK) == MB_RETRYCANCEL;
        bool bClosedByDevice = false;
        int nResult = ShowWhile([&] { return MsgEx(nullptr, uFlags, L"Insert the disk."); }, [&] {
            HWND hBox = FindMsgEx(kPid);
            SendMessageW(hBox, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
            bClosedByDevice = WaitGone(hBox, bRetries ? 5000 : 700);
            if (!bClosedByDevice)
                CloseMsgEx(hBox, MsgExClose::CancelButton);
        });
        EXPECT_EQ(bRetries, bClosedByDevice);
        EXPECT_EQ(bRetries ? IDRETRY : IDCANCEL, nResult);
    }
}

TEST_F(MsgExBox, DialogThatCannotBeMadeGivesMinusOne)
{
    HINSTANCE hSaved = KVModule::hEngine;
    KVModule::hEngine = GetModuleHandleW(nullptr);  // this program has no dialog 27042
    EXPECT_EQ(-1, MsgEx(nullptr, MB_OK, L"nowhere"));
    EXPECT_EQ(nullptr, MsgExGetOpenWnd());
    KVModule::hEngine = hSaved;
    // The next box is shown as usual.
    EXPECT_EQ(IDOK, ShowWhile([] { return MsgEx(nullptr, MB_OK, L"again"); },
                              [] { CloseMsgEx(FindMsgEx(kPid), MsgExClose::FirstButton); }));
}

} // namespace
