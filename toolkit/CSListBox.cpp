// List box wrapper.
#include "toolkit/CSListBox.h"
#include "toolkit/ListCtrlOps.h"
#include <new>

namespace {

const ListCtrlMsgs kList = {LB_GETCOUNT,   LB_ADDSTRING,      LB_INSERTSTRING, LB_GETTEXTLEN, LB_GETTEXT,
                             LB_GETITEMDATA, LB_SETITEMDATA,   LB_FINDSTRINGEXACT, LB_DELETESTRING,
                             LB_RESETCONTENT, LB_GETCURSEL,    LB_SETCURSEL,    LB_ERR,          LB_ERRSPACE};

}  // namespace

CSListBox::~CSListBox() {}

int CSListBox::GetCount()
{
    return ListCtrlOps::GetCount(hWnd, kList);
}

int CSListBox::AddStr(const wchar_t* pszText)
{
    return static_cast<int>(SendMsg(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText ? pszText : L"")));
}

int CSListBox::InsertStr(int nIndex, const wchar_t* pszText)
{
    return static_cast<int>(
        SendMsg(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pszText ? pszText : L"")));
}

int CSListBox::GetStrLen(int nIndex)
{
    return static_cast<int>(SendMsg(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)));
}

int CSListBox::GetStr(int nIndex, wchar_t* pszBuf, int nBuf)
{
    return ListCtrlOps::GetStr(hWnd, kList, nIndex, pszBuf, nBuf);
}

LPARAM CSListBox::GetItemData(int nIndex)
{
    return static_cast<LPARAM>(SendMsg(LB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
}

int CSListBox::SetItemData(int nIndex, LPARAM nData)
{
    return ListCtrlOps::SetItemData(hWnd, kList, nIndex, nData);
}

int CSListBox::FindStrExact(const wchar_t* pszText, int nStart)
{
    return static_cast<int>(
        SendMsg(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nStart), reinterpret_cast<LPARAM>(pszText ? pszText : L"")));
}

int CSListBox::DelStr(int nIndex)
{
    return static_cast<int>(SendMsg(LB_DELETESTRING, static_cast<WPARAM>(nIndex)));
}

void CSListBox::DelAll()
{
    SendMsg(LB_RESETCONTENT);
}

int CSListBox::GetCurSel()
{
    return static_cast<int>(SendMsg(LB_GETCURSEL));
}

int CSListBox::SetCurSel(int nIndex)
{
    return static_cast<int>(SendMsg(LB_SETCURSEL, static_cast<WPARAM>(nIndex)));
}

int CSListBox::AddItem(const wchar_t* pszText, LPARAM nData)
{
    return ListCtrlOps::InsertItem(hWnd, kList, 1, -1, pszText, nData);
}

int CSListBox::InsertItem(int nIndex, const wchar_t* pszText, LPARAM nData)
{
    return ListCtrlOps::InsertItem(hWnd, kList, 0, nIndex, pszText, nData);
}

LPARAM CSListBox::GetItem(int nIndex, wchar_t* pszBuf, int nBuf)
{
    return ListCtrlOps::GetItem(hWnd, kList, nIndex, pszBuf, nBuf);
}

int CSListBox::FindItem(LPARAM nData)
{
    return ListCtrlOps::FindItem(hWnd, kList, nData);
}

int CSListBox::CanMove(int nIndex, int bUp)
{
    return ListCtrlOps::CanMove(hWnd, kList, nIndex, bUp);
}

int CSListBox::MoveItem(int nIndex, int bUp)
{
    return ListCtrlOps::MoveItem(hWnd, kList, nIndex, bUp);
}

int CSListBox::SetTabStops(const int* pnStops, int nCount)
{
    return SendMsg(LB_SETTABSTOPS, static_cast<WPARAM>(nCount), reinterpret_cast<LPARAM>(pnStops)) ? 1 : 0;
}

int CSListBox::SetTabStops(int nStop)
{
    return SetTabStops(&nStop, 1);
}

int CSListBox::GetItemRect(int nIndex, RECT* prc)
{
    return SendMsg(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(prc)) != LB_ERR;
}

void CSListBox::RedrawItem(int nIndex)
{
    RECT rc;
    if (GetItemRect(nIndex, &rc))
        InvalidateRect(hWnd, &rc, FALSE);
}

int CSListBox::GetItemFromPoint(int x, int y, int bInsideOnly)
{
    LRESULT n = SendMsg(LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
    if (bInsideOnly && HIWORD(n))
        return -1;
    return static_cast<int>(LOWORD(n));
}

int CSListBox::SetCurSelOrLastItem(int nIndex)
{
    int nCount = GetCount();
    if (nIndex >= nCount)
        nIndex = nCount - 1;
    return SetCurSel(nIndex);
}

int LoadListBox(HWND hList, const StrList& list)
{
    if (!hList)
        return 0;
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    for (CSListNode* pNode = list.GetHead(); pNode; pNode = CSList::GetNext(pNode)) {
        LRESULT n = SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(StrList::GetStr(pNode)));
        if (n == LB_ERR || n == LB_ERRSPACE)
            return 0;
    }
    return 1;
}

int StoreListBox(HWND hList, StrList& list)
{
    list.RemoveAll();
    if (!hList)
        return 0;
    int nCount = static_cast<int>(SendMessageW(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < nCount; ++i) {
        LRESULT nLen = SendMessageW(hList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (nLen == LB_ERR)
            return 0;
        wchar_t* psz = new (std::nothrow) wchar_t[nLen + 1];
        if (!psz)
            return 0;
        psz[0] = 0;
        SendMessageW(hList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(psz));
        int bOk = list.Add(psz);
        delete[] psz;
        if (!bOk)
            return 0;
    }
    return 1;
}

int LoadListBox(CSListBox& listBox, const StrList& list)
{
    return LoadListBox(listBox.hWnd, list);
}

int StoreListBox(CSListBox& listBox, StrList& list)
{
    return StoreListBox(listBox.hWnd, list);
}
