// Combo box wrappers.
#include "toolkit/CSComboBase.h"
#include "toolkit/ListCtrlOps.h"

namespace {

const ListCtrlMsgs kCombo = {CB_GETCOUNT,   CB_ADDSTRING,      CB_INSERTSTRING, CB_GETLBTEXTLEN, CB_GETLBTEXT,
                             CB_GETITEMDATA, CB_SETITEMDATA,   CB_FINDSTRINGEXACT, CB_DELETESTRING,
                             CB_RESETCONTENT, CB_GETCURSEL,    CB_SETCURSEL,    CB_ERR,          CB_ERRSPACE};

}  // namespace

CSComboBase::~CSComboBase() {}

int CSComboBase::GetCount()
{
    return ListCtrlOps::GetCount(hWnd, kCombo);
}

int CSComboBase::AddStr(const wchar_t* pszText)
{
    return static_cast<int>(SendMsg(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText ? pszText : L"")));
}

int CSComboBase::InsertStr(int nIndex, const wchar_t* pszText)
{
    return static_cast<int>(
        SendMsg(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pszText ? pszText : L"")));
}

int CSComboBase::GetStrLen(int nIndex)
{
    return static_cast<int>(SendMsg(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
}

int CSComboBase::GetStr(int nIndex, wchar_t* pszBuf, int nBuf)
{
    return ListCtrlOps::GetStr(hWnd, kCombo, nIndex, pszBuf, nBuf);
}

LPARAM CSComboBase::GetItemData(int nIndex)
{
    return static_cast<LPARAM>(SendMsg(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
}

int CSComboBase::SetItemData(int nIndex, LPARAM nData)
{
    return ListCtrlOps::SetItemData(hWnd, kCombo, nIndex, nData);
}

int CSComboBase::FindStrExact(const wchar_t* pszText, int nStart)
{
    return static_cast<int>(
        SendMsg(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nStart), reinterpret_cast<LPARAM>(pszText ? pszText : L"")));
}

int CSComboBase::DelStr(int nIndex)
{
    return static_cast<int>(SendMsg(CB_DELETESTRING, static_cast<WPARAM>(nIndex)));
}

void CSComboBase::DelAll()
{
    SendMsg(CB_RESETCONTENT);
}

void CSComboBase::SetExtendedUI(int bOn)
{
    SendMsg(CB_SETEXTENDEDUI, bOn ? TRUE : FALSE);
}

int CSComboBase::GetCurSel()
{
    return static_cast<int>(SendMsg(CB_GETCURSEL));
}

int CSComboBase::SetCurSel(int nIndex)
{
    return static_cast<int>(SendMsg(CB_SETCURSEL, static_cast<WPARAM>(nIndex)));
}

int CSComboBase::AddItem(const wchar_t* pszText, LPARAM nData)
{
    return ListCtrlOps::InsertItem(hWnd, kCombo, 1, -1, pszText, nData);
}

int CSComboBase::InsertItem(int nIndex, const wchar_t* pszText, LPARAM nData)
{
    return ListCtrlOps::InsertItem(hWnd, kCombo, 0, nIndex, pszText, nData);
}

LPARAM CSComboBase::GetItem(int nIndex, wchar_t* pszBuf, int nBuf)
{
    return ListCtrlOps::GetItem(hWnd, kCombo, nIndex, pszBuf, nBuf);
}

int CSComboBase::FindItem(LPARAM nData)
{
    return ListCtrlOps::FindItem(hWnd, kCombo, nData);
}

void CSComboBase::SelectItem(LPARAM nData)
{
    SetCurSel(FindItem(nData));
}

LPARAM CSComboBase::GetSelectedItem()
{
    return GetItemData(GetCurSel());
}

int CSComboBase::SelectStr(const wchar_t* pszText)
{
    int nIndex = FindStrExact(pszText, -1);
    if (nIndex < 0)
        return nIndex;
    SetCurSel(nIndex);
    return nIndex;
}

int CSComboBase::CanMove(int nIndex, int bUp)
{
    return ListCtrlOps::CanMove(hWnd, kCombo, nIndex, bUp);
}

int CSComboBase::MoveItem(int nIndex, int bUp)
{
    return ListCtrlOps::MoveItem(hWnd, kCombo, nIndex, bUp);
}
