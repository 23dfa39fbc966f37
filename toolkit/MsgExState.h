// Process-wide state of the MsgEx family: the open dialog, its keys, the link callback.
// Used on the UI thread only; not locked.
#pragma once
#include "toolkit/MsgEx.h"

class DlgMsgEx;

struct MsgExState {
    static DlgMsgEx* pOpen;  // the dialog whose loop runs, or null
    static HWND hOpen;
    static MsgExLinkCallback pfnLinkCallback;
    static void* pLinkData;
    // Accelerator table 27003 of the engine library, loaded on first use.
    static HACCEL GetAccelerators();
};
