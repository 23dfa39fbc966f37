// Combo box wrappers: every operation is one or a few messages to the bound combo box, so
// the wrapper holds nothing beyond its CSCtrl part. Item data is a pointer-sized value.
#pragma once
#include "toolkit/CSCtrl.h"

class CSComboBase : public CSCtrl {
public:
    CSComboBase() {}
    ~CSComboBase() override;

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
    void SetExtendedUI(int bOn);
    int GetCurSel();
    int SetCurSel(int nIndex);
    // 0 when the text could not be added, else 1 (the data is set on the new item).
    int AddItem(const wchar_t* pszText, LPARAM nData);
    int InsertItem(int nIndex, const wchar_t* pszText, LPARAM nData);
    // Copies the text (when a buffer is given) and returns the data; 0 and an empty text for
    // an invalid index.
    LPARAM GetItem(int nIndex, wchar_t* pszBuf = nullptr, int nBuf = 0);
    // Index of the first item with that data, -1 when none.
    int FindItem(LPARAM nData);
    // Selects that item; nothing is selected when there is none.
    void SelectItem(LPARAM nData);
    // Data of the selected item; CB_ERR when nothing is selected.
    LPARAM GetSelectedItem();
    // Selects the item with exactly that text; its index, or the negative search result.
    int SelectStr(const wchar_t* pszText);
    int CanMove(int nIndex, int bUp);
    int MoveItem(int nIndex, int bUp);
};

// A drop-down list combo box.
class CSComboList : public CSComboBase {
public:
    CSComboList() {}
};
