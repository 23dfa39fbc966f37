// The directory object picker stand-in's script and records, and the selection block it
// hands out, shared by the stand-in and the tests. The script lives under kPickerStandInRoot
// in the registry of the current user:
//   "Items"     REG_MULTI_SZ  the selection: name, class, directory path of each item in turn
//   "FailInit"  REG_DWORD     HRESULT that Initialize returns instead of S_OK
//   "Invoke"    REG_DWORD     HRESULT that InvokeDialog returns (1, S_FALSE: cancelled)
//   "Fault"     REG_DWORD     a SelectionFault the block is built with
// and the stand-in records there:
//   "Init"      REG_SZ        "scopes=%u options=0x%X target=%s attrs=%u"
//   "Scope0", "Scope1" REG_SZ "size=%u type=0x%X flags=0x%X both=0x%X mixed=0x%X native=0x%X down=0x%X dc=%s path=%s"
//   "Owner"     REG_QWORD     the owner window InvokeDialog was given
//   "Invokes"   REG_DWORD     calls of InvokeDialog so far
#pragma once
#include <windows.h>
#include <objsel.h>
#include <string>
#include <vector>
#include <string.h>

#define KV_PICKER_STANDIN_ROOT L"Software\\KelvaneTest\\PickerStandIn"

struct PickedItem {
    std::wstring strName;
    std::wstring strClass;
    std::wstring strPath;
};

// How the selection block departs from the real layout.
enum SelectionFault {
    FaultNone = 0,
    FaultCountTooLarge = 1,  // cItems counts far more entries than the block holds
    FaultPathOutside = 2,    // the last item's path points at a string outside the block
    FaultUnterminated = 3,   // the last item's path runs to the end of the block without a terminator
    FaultShortHeader = 4,    // the block is shorter than the list's header
    FaultTruncated = 5,      // the block ends inside the last entry of the array
    FaultNoData = 6,         // GetData fails
};


// The selection as the picker lays it out in one global memory block: the list header, the
// array of entries, then the strings the entries point at. pszOutside is a string kept
// elsewhere, which FaultPathOutside points at. Null on failure.
inline HGLOBAL BuildSelectionBlock(const std::vector<PickedItem>& items, int nFault, const wchar_t* pszOutside)
{
    const size_t cbHeader = offsetof(DS_SELECTION_LIST, aDsSelection);
    const size_t cbArray = items.size() * sizeof(DS_SELECTION);
    size_t cbStrings = 0;
    for (const PickedItem& it : items)
        cbStrings += (it.strName.size() + it.strClass.size() + it.strPath.size() + 3) * sizeof(wchar_t);
    size_t cb = cbHeader + cbArray + cbStrings;
    if (nFault == FaultShortHeader)
        cb = sizeof(ULONG) - 1;
    else if (nFault == FaultTruncated && !items.empty())
        cb = cbHeader + cbArray - sizeof(DS_SELECTION) / 2;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb ? cb : 1);
    if (!h)
        return nullptr;
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    const size_t cbReal = GlobalSize(h);
    if (nFault == FaultShortHeader || nFault == FaultTruncated) {
        memset(p, 0x41, cbReal);
        if (cbReal >= sizeof(ULONG)) {
            const ULONG n = static_cast<ULONG>(items.size());
            memcpy(p, &n, sizeof(n));
        }
        GlobalUnlock(h);
        return h;
    }
    DS_SELECTION_LIST* pList = reinterpret_cast<DS_SELECTION_LIST*>(p);
    pList->cItems = static_cast<ULONG>(items.size());
    if (nFault == FaultCountTooLarge)
        pList->cItems += 100000;
    wchar_t* pText = reinterpret_cast<wchar_t*>(p + cbHeader + cbArray);
    auto put = [&](const std::wstring& s) {
        wchar_t* pStart = pText;
        memcpy(pText, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
        pText += s.size() + 1;
        return pStart;
    };
    DS_SELECTION* pItems = reinterpret_cast<DS_SELECTION*>(p + cbHeader);
    for (size_t i = 0; i < items.size(); ++i) {
        pItems[i].pwzName = put(items[i].strName);
        pItems[i].pwzClass = put(items[i].strClass);
        pItems[i].pwzADsPath = put(items[i].strPath);
        pItems[i].pwzUPN = nullptr;
        pItems[i].pvarFetchedAttributes = nullptr;
        pItems[i].flScopeType = DSOP_SCOPE_TYPE_TARGET_COMPUTER;
    }
    if (!items.empty()) {
        DS_SELECTION& last = pItems[items.size() - 1];
        if (nFault == FaultPathOutside) {
            last.pwzADsPath = const_cast<wchar_t*>(pszOutside);
        } else if (nFault == FaultUnterminated) {
            // The path is the last string: it and everything after it up to the block's end
            // become letters.
            BYTE* pFrom = reinterpret_cast<BYTE*>(last.pwzADsPath);
            for (BYTE* q = pFrom; q + 1 < p + cbReal; q += 2) {
                q[0] = 'x';
                q[1] = 0;
            }
            if ((p + cbReal - pFrom) % 2)
                p[cbReal - 1] = 'x';
        }
    }
    GlobalUnlock(h);
    return h;
}
