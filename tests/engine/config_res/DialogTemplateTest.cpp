// The utility's dialog templates as the engine library carries them: ids, classes, texts,
// places in dialog units and styles, in template order; and its message strings.
#include "engine/res/ConfigRes.h"
#include "toolkit/StringId.h"
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <string>
#include <vector>

namespace {

INT_PTR CALLBACK InertDlgProc(HWND, UINT uMsg, WPARAM, LPARAM)
{
    return uMsg == WM_INITDIALOG;
}

struct Item {
    int nId;
    std::wstring strClass;  // "Button", "Edit", "Static", "ListBox", "ComboBox" or the class name
    std::wstring strText;
    short x, y, cx, cy;
    DWORD dwStyle;
};

struct Template {
    DWORD dwStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring strCaption;
    WORD nPointSize = 0;
    std::wstring strFont;
    std::vector<Item> items;
};

// Reads a string-or-ordinal field; ordinals of the predefined classes become their names.
std::wstring ReadSzOrOrd(const WORD*& p)
{
    if (*p == 0xFFFF) {
        WORD nOrd = p[1];
        p += 2;
        switch (nOrd) {
        case 0x80: return L"Button";
        case 0x81: return L"Edit";
        case 0x82: return L"Static";
        case 0x83: return L"ListBox";
        case 0x84: return L"ScrollBar";
        case 0x85: return L"ComboBox";
        }
        return L"#" + std::to_wstring(nOrd);
    }
    std::wstring s(reinterpret_cast<const wchar_t*>(p));
    p += s.size() + 1;
    return s;
}

const WORD* AlignDword(const WORD* p, const BYTE* pBase)
{
    size_t off = reinterpret_cast<const BYTE*>(p) - pBase;
    return reinterpret_cast<const WORD*>(pBase + ((off + 3) & ~size_t(3)));
}

// Parses an extended dialog template (DIALOGEX) with a font.
bool ParseTemplate(int nId, Template& t)
{
    HINSTANCE hEngine = UseEngineLibrary();
    HRSRC hRes = FindResourceW(hEngine, MAKEINTRESOURCEW(nId), RT_DIALOG);
    if (!hRes)
        return false;
    const BYTE* pBase = static_cast<const BYTE*>(LockResource(LoadResource(hEngine, hRes)));
    const WORD* p = reinterpret_cast<const WORD*>(pBase);
    if (p[0] != 1 || p[1] != 0xFFFF)
        return false;
    const DWORD* pd = reinterpret_cast<const DWORD*>(p + 2);
    t.dwStyle = pd[2];  // helpID, exStyle, style
    p += 2 + 6;
    WORD nItems = *p++;
    t.x = static_cast<short>(*p++);
    t.y = static_cast<short>(*p++);
    t.cx = static_cast<short>(*p++);
    t.cy = static_cast<short>(*p++);
    ReadSzOrOrd(p);  // menu
    ReadSzOrOrd(p);  // class
    t.strCaption = ReadSzOrOrd(p);
    t.nPointSize = *p++;
    p += 2;  // weight, italic and charset
    t.strFont = ReadSzOrOrd(p);
    for (WORD i = 0; i < nItems; ++i) {
        p = AlignDword(p, pBase);
        const DWORD* pi = reinterpret_cast<const DWORD*>(p);
        Item item;
        item.dwStyle = pi[2];
        p += 6;
        item.x = static_cast<short>(*p++);
        item.y = static_cast<short>(*p++);
        item.cx = static_cast<short>(*p++);
        item.cy = static_cast<short>(*p++);
        item.nId = static_cast<int>(*reinterpret_cast<const DWORD*>(p));
        p += 2;
        item.strClass = ReadSzOrOrd(p);
        item.strText = ReadSzOrOrd(p);
        WORD cbExtra = *p++;
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + cbExtra);
        t.items.push_back(item);
    }
    return true;
}

// Kinds of control as the templates name them, each with the style bits it must carry.
struct Kind {
    const wchar_t* pszClass;
    DWORD dwType;      // value of the low type bits (BS_TYPEMASK for buttons), or ~0 for none
    DWORD dwRequired;  // further bits that must be set
};
const Kind kPush = {L"Button", BS_PUSHBUTTON, WS_TABSTOP};
const Kind kDefPush = {L"Button", BS_DEFPUSHBUTTON, WS_TABSTOP};
const Kind kCheck = {L"Button", BS_AUTOCHECKBOX, WS_TABSTOP};
const Kind kGroup = {L"Button", BS_GROUPBOX, 0};
const Kind kText = {L"Static", SS_LEFT, 0};
const Kind kLink = {L"Static", SS_LEFT, SS_NOTIFY};
const Kind kEdit = {L"Edit", ~0u, ES_AUTOHSCROLL | WS_TABSTOP};
const Kind kDigits = {L"Edit", ~0u, ES_NUMBER | WS_TABSTOP};
const Kind kDigitsScroll = {L"Edit", ~0u, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP};
const Kind kMultiLine = {L"Edit", ~0u, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP};
const Kind kSpin = {UPDOWN_CLASSW, ~0u, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS};
const Kind kDropList = {L"ComboBox", CBS_DROPDOWNLIST, 0};
const Kind kList = {L"ListBox", ~0u, LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT};

struct Expected {
    int nId;
    const Kind* pKind;
    const wchar_t* pszText;  // null: not compared (filled at run time)
    short x, y, cx, cy;
};

void ExpectTemplate(int nDlg, DWORD dwStyle, short cx, short cy, const wchar_t* pszCaption, const wchar_t* pszFont,
                    const std::vector<Expected>& expected)
{
    Template t;
    ASSERT_TRUE(ParseTemplate(nDlg, t)) << nDlg;
    EXPECT_EQ(dwStyle, t.dwStyle) << nDlg;
    EXPECT_EQ(0, t.dwStyle & WS_VISIBLE) << nDlg;
    EXPECT_EQ(cx, t.cx) << nDlg;
    EXPECT_EQ(cy, t.cy) << nDlg;
    EXPECT_EQ(pszCaption, t.strCaption) << nDlg;
    EXPECT_EQ(8, t.nPointSize) << nDlg;
    EXPECT_EQ(pszFont, t.strFont) << nDlg;
    ASSERT_EQ(expected.size(), t.items.size()) << nDlg;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const Item& item = t.items[i];
        SCOPED_TRACE(testing::Message() << "dialog " << nDlg << " item " << i << " id " << e.nId);
        EXPECT_EQ(e.nId, item.nId);
        EXPECT_EQ(0, _wcsicmp(e.pKind->pszClass, item.strClass.c_str()));
        if (e.pKind->dwType != ~0u) {
            DWORD dwMask = e.pKind->pszClass == std::wstring(L"Static") ? SS_TYPEMASK : (e.pKind->pszClass == std::wstring(L"ComboBox") ? 3u : BS_TYPEMASK);
            EXPECT_EQ(e.pKind->dwType, item.dwStyle & dwMask);
        }
        EXPECT_EQ(e.pKind->dwRequired, item.dwStyle & e.pKind->dwRequired);
        EXPECT_TRUE(item.dwStyle & WS_VISIBLE);
        if (e.pszText) {
            EXPECT_EQ(std::wstring(e.pszText), item.strText);
        }
        EXPECT_EQ(e.x, item.x);
        EXPECT_EQ(e.y, item.y);
        EXPECT_EQ(e.cx, item.cx);
        EXPECT_EQ(e.cy, item.cy);
    }
}

TEST(ConfigDialogs, MainDialogTemplate)
{
    ExpectTemplate(IDD_CFG_MAIN, 0x00CE0040, 361, 300, L"Kelvane", L"Tahoma", {
        {1031, &kPush, L"Manage...", 8, 4, 52, 14},
        {1032, &kText, nullptr, 68, 8, 200, 12},
        {1001, &kCheck, L"&Enable Kelvane", 8, 24, 76, 10},
        {1034, &kDropList, nullptr, 88, 24, 80, 30},
        {-1, &kGroup, L"What to monitor:", 8, 40, 252, 60},
        {1039, &kCheck, L"Monitor the keyboard activity", 20, 52, 180, 10},
        {1040, &kCheck, L"Monitor the mouse activity", 20, 68, 180, 10},
        {1035, &kCheck, L"Monitor the CPU activity when it exceeds:", 20, 84, 151, 10},
        {1036, &kEdit, nullptr, 172, 83, 40, 14},
        {1037, &kSpin, nullptr, 204, 76, 12, 14},
        {1038, &kText, L"percent", 220, 85, 36, 8},
        {-1, &kText, L"Initiate a log off if the computer is idle for:", 8, 108, 148, 8},
        {1002, &kDigitsScroll, nullptr, 156, 106, 36, 12},
        {1003, &kSpin, nullptr, 188, 100, 12, 14},
        {1004, &kText, L"minute(s)", 196, 108, 44, 8},
        {1018, &kLink, L"Before logging off, show this message to the user for:", 8, 124, 184, 8},
        {1006, &kDigits, nullptr, 192, 122, 36, 12},
        {1007, &kSpin, nullptr, 228, 120, 12, 14},
        {1008, &kText, L"minute(s)", 233, 124, 36, 8},
        {1041, &kCheck, L"Show the message full-screen", 8, 136, 140, 10},
        {1021, &kLink, L"If the screen is locked, show this message instead, if possible.", 8, 148, 248, 8},
        {-1, &kText, L"&Apply to:", 8, 166, 30, 8},
        {1009, &kList, nullptr, 8, 180, 168, 56},
        {1011, &kPush, L"+", 40, 164, 12, 12},
        {1012, &kPush, L"-", 56, 164, 12, 12},
        {1042, &kText, L"Do n&ot apply to:", 184, 167, 53, 8},
        {1010, &kList, nullptr, 184, 180, 168, 56},
        {1013, &kPush, L"+", 240, 164, 12, 12},
        {1014, &kPush, L"-", 256, 164, 12, 12},
        {1026, &kCheck, L"", 8, 245, 12, 10},
        {1029, &kText, L"If no user has logged on in ", 22, 245, 88, 8},
        {1005, &kDigits, nullptr, 112, 243, 36, 12},
        {1016, &kSpin, nullptr, 140, 240, 11, 14},
        {1028, &kText, L"minutes, the computer should:", 154, 245, 106, 8},
        {1027, &kDropList, nullptr, 264, 244, 52, 30},
        {1033, &kGroup, L"Status", 8, 260, 344, 36},
        {1023, &kLink, nullptr, 16, 273, 332, 8},
        {1024, &kText, nullptr, 16, 284, 332, 8},
        {1025, &kPush, L"Apply", 268, 4, 40, 14},
        {1, &kDefPush, L"OK", 312, 4, 40, 14},
        {1015, &kPush, L"Help", 268, 44, 40, 14},
        {1022, &kPush, L"About", 312, 44, 40, 14},
        {1020, &kPush, L"&Export...", 268, 64, 40, 14},
        {1019, &kPush, L"&Import...", 312, 64, 40, 14},
        {1017, &kPush, L"Re&store defaults...", 268, 84, 84, 14},
    });
}

TEST(ConfigDialogs, CustomMessageAndDataLossTemplates)
{
    ExpectTemplate(IDD_CFG_CUSTOM_MSG, 0x80C800C0, 316, 92, L"Kelvane", L"Tahoma", {
        {1, &kDefPush, L"OK", 200, 72, 52, 14},
        {2, &kPush, L"Cancel", 256, 72, 52, 14},
        {1016, &kMultiLine, nullptr, 8, 16, 300, 52},
        {-1, &kText, L"Custom message:", 8, 4, 58, 8},
        {-1, &kText, L"Tip: You can use %d as a placeholder for the number of minutes before the forced log off", 8, 72, 168, 20},
    });
    ExpectTemplate(IDD_CFG_DATA_LOSS, 0x00C000C8, 312, 113, L"WARNING", L"MS Shell Dlg", {
        {1, &kDefPush, L"OK", 100, 92, 50, 14},
        {2, &kPush, L"Cancel", 160, 92, 50, 14},
        {-1, &kText, L"Important: This software terminates user sessions unconditionally, EVEN IF THERE ARE UNSAVED CHANGES to the user's documents! This may cause the LOSS OF THE UNSAVED CHANGES.", 8, 8, 300, 24},
        {-1, &kText, L"Remember that all responsibility for any such loss or damage remains with you. Please refer to the file License.rtf for the complete text of the license agreement.", 8, 56, 300, 20},
        {1026, &kCheck, L"I fully accept and &agree with all terms of the End User License Agreement.", 8, 76, 253, 10},
        {-1, &kText, L"To reduce the chance of such losses, enable the auto-save functionality in the applications used by the users.", 8, 36, 300, 16},
    });
}

// The templates open as real dialogs: every control class exists once the common controls
// are initialised, and the up-down controls attach to their buddies.
TEST(ConfigDialogs, TemplatesCreateWithBuddies)
{
    HINSTANCE hEngine = UseEngineLibrary();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    for (int nDlg : {IDD_CFG_MAIN, IDD_CFG_CUSTOM_MSG, IDD_CFG_DATA_LOSS}) {
        HWND hDlg = CreateDialogParamW(hEngine, MAKEINTRESOURCEW(nDlg), nullptr, InertDlgProc, 0);
        ASSERT_TRUE(hDlg != nullptr) << nDlg << " error " << GetLastError();
        EXPECT_FALSE(IsWindowVisible(hDlg));
        if (nDlg == IDD_CFG_MAIN) {
            const int pairs[][2] = {{1037, 1036}, {1003, 1002}, {1007, 1006}, {1016, 1005}};
            for (const auto& pair : pairs) {
                HWND hBuddy = reinterpret_cast<HWND>(SendDlgItemMessageW(hDlg, pair[0], UDM_GETBUDDY, 0, 0));
                EXPECT_EQ(GetDlgItem(hDlg, pair[1]), hBuddy) << pair[0];
            }
        }
        DestroyWindow(hDlg);
    }
}

TEST(ConfigStrings, NumberedMessages)
{
    ASSERT_TRUE(UseEngineLibrary() != nullptr);
    const struct {
        int nId;
        const wchar_t* pszText;
    } strings[] = {
        {2, L"This computer is not configured to '%s'. Are you sure you want to use this option anyway?"},
        {3, L"This option requires a computer running Windows Vista, 7, 8, 10 or later. It is not available on Windows XP computers, sorry."},
        {18, L"The settings have been saved successfully."},
        {19, L"An error occurred while saving the settings."},
        {21, L"You must select at least one of the 'What to monitor' options.\n\nIf you don't want to monitor anything, clear the 'Enable Kelvane' option."},
        {22, L"Use Group Policy on the server to manage the Kelvane settings on this computer."},
        {103, L"This will restore all settings on this window to their original default values. Any changes you might have made will be discarded!\n\nAre you sure you want to restore the defaults?"},
        {104, L"Do you want to apply the changes?"},
        // Shared with the service's installer.
        {8, L"Cannot unregister Kelvane service."},
        {10, L"The Kelvane service has already unloaded."},
        {11, L"The Kelvane service will be stopped after the computer is restarted."},
        {13, L"The Kelvane service has unloaded."},
    };
    for (const auto& s : strings) {
        wchar_t sz[1024];
        EXPECT_GT(LoadStringById(-s.nId, sz, 1024), 0) << s.nId;
        EXPECT_STREQ(s.pszText, sz) << s.nId;
    }
}

} // namespace
