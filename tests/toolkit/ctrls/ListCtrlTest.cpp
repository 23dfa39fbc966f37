// Combo box and list box wrappers bound to the controls of a real dialog: items with their
// data, selection by data and text, moving items, reading texts of any length, and the copy
// of a list box to and from a string list.
#include "tests/toolkit/ctrls/CtrlsRes.h"
#include "toolkit/CSComboBase.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CSListBox.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CtrlsDlg : public CSDlg {
public:
    CSComboList combo;
    CSListBox list;
    CSListBox sorted;
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override
    {
        combo.Init(this, IDC_COMBO);
        list.Init(this, IDC_LIST);
        sorted.Init(this, IDC_LIST_SORTED);
        return CSDlg::OnInitDialog(wParam, lParam);
    }
};

class DlgFixture {
public:
    CtrlsDlg dlg;
    HWND hDlg;
    DlgFixture() { hDlg = dlg.Modeless(IDD_CTRLS_TEST, GetModuleHandleW(nullptr), nullptr); }
    ~DlgFixture()
    {
        if (hDlg)
            DestroyWindow(hDlg);
    }
};

// One test body for both wrappers: the shared operations behave alike.
template <class T> T& Wrapper(CtrlsDlg& dlg);
template <> CSComboList& Wrapper<CSComboList>(CtrlsDlg& dlg) { return dlg.combo; }
template <> CSListBox& Wrapper<CSListBox>(CtrlsDlg& dlg) { return dlg.list; }

template <class T> class ListCtrlTest : public ::testing::Test {
protected:
    DlgFixture fx;
    T& Ctrl() { return Wrapper<T>(fx.dlg); }
    std::wstring Order()
    {
        std::wstring s;
        for (int i = 0; i < Ctrl().GetCount(); ++i) {
            wchar_t sz[32];
            Ctrl().GetStr(i, sz, 32);
            s += sz;
            s += L"=" + std::to_wstring(Ctrl().GetItemData(i)) + L" ";
        }
        return s;
    }
};

using Wrappers = ::testing::Types<CSComboList, CSListBox>;
TYPED_TEST_SUITE(ListCtrlTest, Wrappers);

TYPED_TEST(ListCtrlTest, ItemsCarryTheirData)
{
    ASSERT_NE(nullptr, this->fx.hDlg);
    auto& c = this->Ctrl();
    EXPECT_EQ(-1, c.FindItem(7)) << "empty";
    wchar_t sz[32] = L"x";
    EXPECT_EQ(0, c.GetItem(0, sz, 32)) << "no such item";
    EXPECT_STREQ(L"", sz);
    EXPECT_EQ(1, c.AddItem(L"one", 1));
    EXPECT_EQ(1, c.AddItem(L"three", 3));
    EXPECT_EQ(1, c.InsertItem(1, L"two", 2));
    EXPECT_EQ(1, c.InsertItem(-1, L"last", -5));
    EXPECT_EQ(L"one=1 two=2 three=3 last=-5 ", this->Order());
    EXPECT_EQ(3, c.GetItem(2, sz, 32));
    EXPECT_STREQ(L"three", sz);
    EXPECT_EQ(2, c.GetItem(1));
    EXPECT_EQ(3, c.FindItem(-5));
    EXPECT_EQ(-1, c.FindItem(4));
    EXPECT_EQ(2, c.FindStrExact(L"THREE")) << "exact search ignores case";
    EXPECT_EQ(1, c.SetItemData(0, 11));
    EXPECT_EQ(0, c.SetItemData(9, 11));
    EXPECT_EQ(0, c.FindItem(11));
    EXPECT_EQ(3, c.DelStr(1));
    EXPECT_EQ(L"one=11 three=3 last=-5 ", this->Order());
    c.DelAll();
    EXPECT_EQ(0, c.GetCount());
}

TYPED_TEST(ListCtrlTest, MovingItems)
{
    auto& c = this->Ctrl();
    struct Case {
        int nIndex, bUp;
        int bMoves;
        const wchar_t* pszOrder;
        int nSel;  // selection afterwards (-1: unchanged none)
    } cases[] = {
        {0, 1, 0, L"a=1 b=2 c=3 ", -1},  // first item up
        {2, 0, 0, L"a=1 b=2 c=3 ", -1},  // last item down
        {3, 1, 0, L"a=1 b=2 c=3 ", -1},  // past the end
        {-1, 0, 0, L"a=1 b=2 c=3 ", -1},
        {1, 1, 1, L"b=2 a=1 c=3 ", 0},
        {0, 0, 1, L"b=2 a=1 c=3 ", 1},
        {2, 1, 1, L"a=1 c=3 b=2 ", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.nIndex << (k.bUp ? " up" : " down"));
        c.DelAll();
        c.AddItem(L"a", 1);
        c.AddItem(L"b", 2);
        c.AddItem(L"c", 3);
        c.SetCurSel(-1);
        EXPECT_EQ(k.bMoves, c.CanMove(k.nIndex, k.bUp));
        EXPECT_EQ(k.bMoves, c.MoveItem(k.nIndex, k.bUp));
        EXPECT_EQ(k.pszOrder, this->Order());
        EXPECT_EQ(k.nSel, c.GetCurSel());
    }
}

TYPED_TEST(ListCtrlTest, TextsOfAnyLengthAreReadWholeOrCut)
{
    auto& c = this->Ctrl();
    std::wstring longText(1000, L'x');
    longText += L"end";
    ASSERT_EQ(1, c.AddItem(longText.c_str(), 9));
    EXPECT_EQ(1003, c.GetStrLen(0));
    std::vector<wchar_t> buf(1004);
    EXPECT_EQ(1003, c.GetStr(0, buf.data(), 1004));
    EXPECT_EQ(longText, std::wstring(buf.data()));
    wchar_t sz[8];
    wmemset(sz, L'#', 8);
    EXPECT_EQ(1003, c.GetStr(0, sz, 5));
    EXPECT_STREQ(L"xxxx", sz);
    EXPECT_EQ(L'#', sz[5]) << "written past the buffer";
    EXPECT_EQ(9, c.GetItem(0, sz, 5));
    EXPECT_EQ(-1, c.GetStr(4, sz, 5));
    EXPECT_STREQ(L"", sz);
}

TEST(ComboList, SelectionByDataAndText)
{
    DlgFixture fx;
    ASSERT_NE(nullptr, fx.hDlg);
    CSComboList& c = fx.dlg.combo;
    EXPECT_TRUE(c.IsKindOf("CSCtrl"));
    c.SelectItem(1);
    EXPECT_EQ(CB_ERR, c.GetCurSel()) << "empty box: nothing selected";
    c.AddItem(L"Disabled", 0);
    c.AddItem(L"Enabled", 1);
    c.AddItem(L"Not configured", 2);
    c.SelectItem(2);
    EXPECT_EQ(2, c.GetCurSel());
    EXPECT_EQ(2, c.GetSelectedItem());
    c.SelectItem(7);
    EXPECT_EQ(CB_ERR, c.GetCurSel()) << "a missing value leaves no item selected";
    EXPECT_EQ(CB_ERR, c.GetSelectedItem());
    EXPECT_EQ(1, c.SelectStr(L"Enabled"));
    EXPECT_EQ(1, c.GetSelectedItem());
    EXPECT_LT(c.SelectStr(L"Enabl"), 0) << "only the exact text";
    EXPECT_EQ(1, c.GetCurSel()) << "a failed search keeps the selection";
    c.SetExtendedUI(1);
    EXPECT_EQ(TRUE, SendMessageW(c.hWnd, CB_GETEXTENDEDUI, 0, 0));
}

TEST(ListBox, PointsRectsAndTheLastItem)
{
    DlgFixture fx;
    ASSERT_NE(nullptr, fx.hDlg);
    CSListBox& l = fx.dlg.list;
    EXPECT_EQ(LB_ERR, l.SetCurSelOrLastItem(3)) << "empty";
    for (const wchar_t* psz : {L"a\tb", L"c", L"d"})
        l.AddStr(psz);
    EXPECT_EQ(1, l.SetTabStops(16));
    const int stops[] = {8, 24};
    EXPECT_EQ(1, l.SetTabStops(stops, 2));
    EXPECT_EQ(2, l.SetCurSelOrLastItem(10));
    EXPECT_EQ(2, l.GetCurSel());
    EXPECT_EQ(1, l.SetCurSelOrLastItem(1));
    EXPECT_EQ(1, l.GetCurSel());
    RECT rc, rcClient0;
    ASSERT_TRUE(l.GetItemRect(1, &rc));
    EXPECT_FALSE(l.GetItemRect(9, &rcClient0));
    EXPECT_EQ(1, l.GetItemFromPoint(rc.left + 2, (rc.top + rc.bottom) / 2, 1))
        << rc.left << "," << rc.top << "-" << rc.right << "," << rc.bottom;
    RECT rcClient;
    GetClientRect(l.hWnd, &rcClient);
    EXPECT_EQ(-1, l.GetItemFromPoint(2, rcClient.bottom - 2, 1)) << "below the last item";
    EXPECT_EQ(2, l.GetItemFromPoint(2, rcClient.bottom - 2, 0)) << "the nearest item";
    l.RedrawItem(1);
    l.RedrawItem(99);
}

TEST(ListBoxStrings, LoadAndStore)
{
    DlgFixture fx;
    ASSERT_NE(nullptr, fx.hDlg);
    struct Case {
        const char* pszWhat;
        CSListBox* pList;
        std::vector<std::wstring> in, out;
    } cases[] = {
        {"unsorted keeps the order", &fx.dlg.list, {L"Zed", L"alpha", L"Mid", L"alpha"}, {L"Zed", L"alpha", L"Mid", L"alpha"}},
        {"sorted returns them sorted", &fx.dlg.sorted, {L"Zed", L"alpha", L"Mid"}, {L"alpha", L"Mid", L"Zed"}},
        {"empty", &fx.dlg.list, {}, {}},
        {"a name longer than 264 characters", &fx.dlg.list, {std::wstring(600, L'n') + L"!"},
         {std::wstring(600, L'n') + L"!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        StrList in;
        for (const std::wstring& s : c.in)
            in.Add(s.c_str());
        c.pList->AddStr(L"left over");
        ASSERT_EQ(1, LoadListBox(*c.pList, in));
        StrList out;
        out.Add(L"stale");
        ASSERT_EQ(1, StoreListBox(*c.pList, out));
        ASSERT_EQ(static_cast<int>(c.out.size()), out.GetCount());
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_STREQ(c.out[i].c_str(), out.GetAt(static_cast<int>(i)));
    }
    StrList none;
    none.Add(L"x");
    EXPECT_EQ(0, StoreListBox(static_cast<HWND>(nullptr), none));
    EXPECT_EQ(0, none.GetCount());
}

}  // namespace
