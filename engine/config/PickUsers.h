// Picking users and groups for the settings' lists with the system's directory object
// picker: what the picker is asked for, the walk of the selection it returns, and the list
// entry made of each picked object. The rules are plain functions; PickUsersGroups and
// ProcessSelectedObjects are the thin COM layer around them.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <objsel.h>

// Kinds of object to pick (a bit set).
enum PickKind { PickKindUsers = 1, PickKindGroups = 2, PickKindWellKnown = 4, PickKindAll = 7 };

// This computer's join status, as NetGetJoinInformation gives it (NETSETUP_JOIN_STATUS).
enum PickJoinStatus { PickJoinUnknown = 0, PickJoinUnjoined = 1, PickJoinWorkgroup = 2, PickJoinDomain = 3 };

// What the picker is initialised with: one scope entry, a second one for a computer joined
// to a domain, and the options.
struct PickerPlan {
    ULONG nScopes = 0;
    DSOP_SCOPE_INIT_INFO aScopes[2] = {};
    ULONG flOptions = 0;
};

// The plan for the kinds and a known join status; 0 (no picker) when the status is unknown.
int MakePickerPlan(int nKinds, int nJoinStatus, PickerPlan* pPlan);

// Shows the object picker owned by hOwner. A join status of 0 asks the system. Nonzero when
// the administrator picked and *ppSelection holds the selection (the caller releases it);
// 0 when the status is unknown, the picker is missing or fails, or was cancelled.
int PickUsersGroups(HWND hOwner, int nKinds, IDataObject** ppSelection, int nJoinStatus);

// Called once with a null item and the number of items, then once per item with its index;
// returning 0 stops the walk. An item's strings are null or end inside the selection.
typedef int (*PFN_PICKED)(void* pContext, DS_SELECTION* pItem, int nIndex);

// Walks a selection list of cbBlock bytes. Every read stays inside the block: a block too
// short for its count, or with a string that starts outside it or runs past its end, is
// refused whole before any call. 1 when the block was walked.
int WalkSelectionBlock(const void* pBlock, SIZE_T cbBlock, PFN_PICKED pfnPicked, void* pContext);

// Reads the selection list ("CFSTR_DSOP_DS_SELECTION_LIST", an HGLOBAL) and walks it, bounded
// by the size of the global memory block. 1 when the list could be read.
int ProcessSelectedObjects(IDataObject* pSelection, PFN_PICKED pfnPicked, void* pContext);

// Longest entry the settings' lists can store.
enum { kPickedEntryMaxChars = 255 };

enum PickedEntryKind { PickedNone, PickedEntry, PickedTooLong };

// The list entry of a picked object. A user is the last segment of its directory path,
// preceded by the segment before it and a backslash unless that is this computer (ignoring
// case); a group is the last segment alone; anything else makes no entry. An entry longer
// than kPickedEntryMaxChars is PickedTooLong, with as much of it as fits in the buffer.
PickedEntryKind MakePickedEntry(const wchar_t* pszClass, const wchar_t* pszPath, const wchar_t* pszComputer,
                                wchar_t* pszEntry, int nChars);

// A list that picked entries go into (the dialog's list boxes; a fake in tests).
class PickedList {
public:
    virtual ~PickedList() = default;
    // An item with the same text, ignoring case, is already there.
    virtual int Contains(const wchar_t* pszEntry) = 0;
    virtual void Add(const wchar_t* pszEntry) = 0;
    // The entry cannot be stored: tell the administrator.
    virtual void RefuseTooLong(const wchar_t* pszEntry) = 0;
};

// Adds the entry of a picked object unless it is already there; a null item, another
// class or an entry too long adds nothing. 1 when an entry was added.
int AddPickedEntry(PickedList& list, const DS_SELECTION* pItem, const wchar_t* pszComputer);

// The item to select after removing item nRemoved from a list of nCountBefore items: the
// one now at the same place, the new last one, or -1 when the list is empty.
int IndexAfterRemoval(int nCountBefore, int nRemoved);
