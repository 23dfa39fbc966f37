// Owned list of wide strings.
#include "foundation/StrList.h"
#include <new>
#include <wchar.h>

StrList::~StrList()
{
    RemoveAll();
}

void StrList::OnRemoveItem(void* pItem)
{
    delete[] static_cast<wchar_t*>(pItem);
}

int StrList::Add(const wchar_t* psz)
{
    if (!psz)
        psz = L"";
    size_t n = wcslen(psz);
    wchar_t* pCopy = new (std::nothrow) wchar_t[n + 1];
    if (!pCopy)
        return 0;
    wmemcpy(pCopy, psz, n + 1);
    if (!AddTail(pCopy)) {
        delete[] pCopy;
        return 0;
    }
    return 1;
}

int StrList::CopyFrom(const StrList& other)
{
    if (&other == this)
        return 1;
    RemoveAll();
    for (const CSListNode* p = other.GetHead(); p; p = p->pNext)
        if (!Add(GetStr(p)))
            return 0;
    return 1;
}

const wchar_t* StrList::GetAt(int nIndex) const
{
    const CSListNode* p = GetHead();
    for (; p && nIndex > 0; --nIndex)
        p = p->pNext;
    return nIndex == 0 ? GetStr(p) : nullptr;
}

CSListNode* StrList::FindStr(const wchar_t* psz, int bIgnoreCase) const
{
    if (!psz)
        psz = L"";
    for (CSListNode* p = GetHead(); p; p = p->pNext) {
        const wchar_t* pszItem = GetStr(p);
        if (bIgnoreCase ? _wcsicmp(pszItem, psz) == 0 : wcscmp(pszItem, psz) == 0)
            return p;
    }
    return nullptr;
}

int StrList::RemoveStr(const wchar_t* psz)
{
    CSListNode* p = FindStr(psz, 0);
    if (!p)
        return 0;
    RemoveNode(p);
    return 1;
}

int StrList::IsDifferent(const StrList& other) const
{
    if (GetCount() != other.GetCount())
        return 1;
    StrList copy;
    if (!copy.CopyFrom(*this))
        return 1;
    for (const CSListNode* p = other.GetHead(); p; p = p->pNext)
        if (!copy.RemoveStr(GetStr(p)))
            return 1;
    return copy.IsEmpty() ? 0 : 1;
}
