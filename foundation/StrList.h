// StrList: ordered list of wide strings it owns; adding copies, duplicates are kept,
// nothing is sorted.
#pragma once
#include "foundation/CSList.h"

class StrList : public CSList {
public:
    StrList() = default;
    ~StrList() override;

    // Appends a copy of psz (null counts as the empty string); 0 when no memory was available.
    int Add(const wchar_t* psz);
    // Replaces the contents by copies of other's strings in the same order; 0 when a copy
    // failed (the list then holds the strings copied so far).
    int CopyFrom(const StrList& other);

    static const wchar_t* GetStr(const CSListNode* pNode) { return pNode ? static_cast<const wchar_t*>(pNode->pItem) : nullptr; }
    // String at a zero-based position, or null past the end.
    const wchar_t* GetAt(int nIndex) const;
    // First node whose string equals psz exactly, or without regard to case.
    CSListNode* FindStr(const wchar_t* psz, int bIgnoreCase) const;
    // Removes one string equal to psz (case counts); 0 when there is none.
    int RemoveStr(const wchar_t* psz);

    // 1 when the two lists differ as multisets: order does not matter, letter case and
    // duplicates do.
    int IsDifferent(const StrList& other) const;

    void OnRemoveItem(void* pItem) override;
};
