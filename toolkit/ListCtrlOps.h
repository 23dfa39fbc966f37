// The operations that combo boxes and list boxes share, written once over the message
// numbers of either control. Used by CSComboBase and CSListBox only.
#pragma once
#include <windows.h>
#include <new>
#include <wchar.h>

struct ListCtrlMsgs {
    UINT uGetCount, uAddString, uInsertString, uGetTextLen, uGetText, uGetItemData, uSetItemData;
    UINT uFindStringExact, uDeleteString, uResetContent, uGetCurSel, uSetCurSel;
    LRESULT nErr, nErrSpace;
};

namespace ListCtrlOps {

inline int GetCount(HWND h, const ListCtrlMsgs& m)
{
    return static_cast<int>(SendMessageW(h, m.uGetCount, 0, 0));
}

// The item's whole text cut to nBuf characters with the terminator; its full length, or -1
// (with an empty buffer) when the index is invalid.
inline int GetStr(HWND h, const ListCtrlMsgs& m, int nIndex, wchar_t* pszBuf, int nBuf)
{
    if (pszBuf && nBuf > 0)
        pszBuf[0] = 0;
    LRESULT nLen = SendMessageW(h, m.uGetTextLen, static_cast<WPARAM>(nIndex), 0);
    if (nLen == m.nErr || nLen < 0)
        return -1;
    if (!pszBuf || nBuf <= 0)
        return static_cast<int>(nLen);
    if (nLen < nBuf) {
        if (SendMessageW(h, m.uGetText, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pszBuf)) == m.nErr)
            pszBuf[0] = 0;
        return static_cast<int>(nLen);
    }
    wchar_t* pszAll = new (std::nothrow) wchar_t[nLen + 1];
    if (!pszAll)
        return -1;
    pszAll[0] = 0;
    SendMessageW(h, m.uGetText, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pszAll));
    wmemcpy(pszBuf, pszAll, nBuf - 1);
    pszBuf[nBuf - 1] = 0;
    delete[] pszAll;
    return static_cast<int>(nLen);
}

inline int SetItemData(HWND h, const ListCtrlMsgs& m, int nIndex, LPARAM nData)
{
    return SendMessageW(h, m.uSetItemData, static_cast<WPARAM>(nIndex), nData) != m.nErr;
}

// bAdd: add (sorted where the control sorts), else insert at nIndex (-1: at the end).
inline int InsertItem(HWND h, const ListCtrlMsgs& m, int bAdd, int nIndex, const wchar_t* pszText, LPARAM nData)
{
    LRESULT n = bAdd ? SendMessageW(h, m.uAddString, 0, reinterpret_cast<LPARAM>(pszText ? pszText : L""))
                           : SendMessageW(h, m.uInsertString, static_cast<WPARAM>(nIndex),
                                          reinterpret_cast<LPARAM>(pszText ? pszText : L""));
    if (n == m.nErr || n == m.nErrSpace)
        return 0;
    SetItemData(h, m, static_cast<int>(n), nData);
    return 1;
}

inline LPARAM GetItem(HWND h, const ListCtrlMsgs& m, int nIndex, wchar_t* pszBuf, int nBuf)
{
    if (GetStr(h, m, nIndex, pszBuf, nBuf) < 0)
        return 0;
    return static_cast<LPARAM>(SendMessageW(h, m.uGetItemData, static_cast<WPARAM>(nIndex), 0));
}

inline int FindItem(HWND h, const ListCtrlMsgs& m, LPARAM nData)
{
    int nCount = GetCount(h, m);
    for (int i = 0; i < nCount; ++i) {
        if (static_cast<LPARAM>(SendMessageW(h, m.uGetItemData, static_cast<WPARAM>(i), 0)) == nData)
            return i;
    }
    return -1;
}

inline int CanMove(HWND h, const ListCtrlMsgs& m, int nIndex, int bUp)
{
    int nCount = GetCount(h, m);
    return bUp ? nIndex > 0 && nIndex < nCount : nIndex >= 0 && nIndex < nCount - 1;
}

// The item goes one place up or down with its text and data and is selected there.
inline int MoveItem(HWND h, const ListCtrlMsgs& m, int nIndex, int bUp)
{
    if (!CanMove(h, m, nIndex, bUp))
        return 0;
    int nLen = GetStr(h, m, nIndex, nullptr, 0);
    if (nLen < 0)
        return 0;
    wchar_t* pszText = new (std::nothrow) wchar_t[nLen + 1];
    if (!pszText)
        return 0;
    GetStr(h, m, nIndex, pszText, nLen + 1);
    LPARAM nData = static_cast<LPARAM>(SendMessageW(h, m.uGetItemData, static_cast<WPARAM>(nIndex), 0));
    SendMessageW(h, m.uDeleteString, static_cast<WPARAM>(nIndex), 0);
    int nNew = bUp ? nIndex - 1 : nIndex + 1;
    int bOk = InsertItem(h, m, 0, nNew, pszText, nData);
    delete[] pszText;
    if (bOk)
        SendMessageW(h, m.uSetCurSel, static_cast<WPARAM>(nNew), 0);
    return bOk;
}

}  // namespace ListCtrlOps
