// Interface of the activity hook library KVH64.DLL / KVH32.DLL, shared with the monitor.
#pragma once
#include <windows.h>
#include "engine/service/session/Signals.h"

// nKind is ACTIVITY_MOUSE or ACTIVITY_KEYBOARD. Called on the thread that called DoDllHook,
// while it retrieves or dispatches messages.
typedef void(CALLBACK* ActivityCallback)(int nKind, void* pContext);

// DoDllHook(callback, context) starts reporting input to the callback; DoDllHook(null, null)
// stops it, after which no further call is made. Returns nonzero on success.
typedef int(WINAPI* PfnDoDllHook)(ActivityCallback pfnCallback, void* pContext);

#ifdef _WIN64
#define KV_HOOK_LIBRARY L"KVH64.DLL"
#else
#define KV_HOOK_LIBRARY L"KVH32.DLL"
#endif
