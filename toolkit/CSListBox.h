// List box wrapper and the copy of a list box to and from a string list. Every operation is
// one or a few messages to the bound list box. Item data is a pointer-sized value.
#pragma once
#include "foundation/StrList.h"
#include "toolkit/CSCtrl.h"

class CSListBox : public CSCtrl {
public:
    CSListBox() {}
    ~CSListBox() override;

    int GetCount();
    int AddStr(const wchar_t* pszText);
    int InsertStr(int nIndex, const wchar_t* pszText);
    int GetStrLen(int nIndex);
    // The item's text cut to nBuf characters with the terminator; returns its full length,
    // -1 (and an empty buffer) for an invalid index.
    int GetStr(int nIndex, wchar_t* pszBuf, int nBuf);
    LPARAM GetItemData(int nIndex);
    int SetItemData(int nIndex, LPARAM nData);
    int FindStrExact(const wchar_t* pszText, int nStart = -1);
    int DelStr(int nIndex);
    void DelAll();
    int GetCurSel();
    int SetCurSel(int nIndex);
    int AddItem(const wchar_t* pszText, LPARAM nData);
    int InsertItem(int nIndex, const wchar_t* pszText, LPARAM nData);
    LPARAM GetItem(int nIndex, wchar_t* pszBuf = nullptr, int nBuf = 0);
    int FindItem(LPARAM nData);
    int CanMove(int nIndex, int bUp);
    int MoveItem(int nIndex, int bUp);

    int SetTabStops(const int* pnStops, int nCount);
    int SetTabStops(int nStop);
    int GetItemRect(int nIndex, RECT* prc);
    // Invalidates the item's rectangle without erasing.
    void RedrawItem(int nIndex);
    // Item at a client point; with bInsideOnly -1 when the point lies outside every item.
    int GetItemFromPoint(int x, int y, int bInsideOnly);
    // Selects the index, or the last item when the index is not below the count.
    int SetCurSelOrLastItem(int nIndex);
};

// Empties the list box and adds every string in order (a sorted list box sorts them).
int LoadListBox(HWND hList, const StrList& list);
int LoadListBox(CSListBox& listBox, const StrList& list);
// Empties the list and appends every item's whole text in display order. 0 when an item
// could not be read or kept (the list then holds those before it).
int StoreListBox(HWND hList, StrList& list);
int StoreListBox(CSListBox& listBox, StrList& list);
