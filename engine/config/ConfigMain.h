// The settings utility's run: the application registered with the product key as its root
// key for the duration of the call, then the entry's rights check and dialog.
#pragma once
#include "engine/config/ConfigEntry.h"

// Instance number of the settings dialog, answered to the probe of a second start.
const WORD kDlgMainInstance = 309;
// The product key, root of the utility's preferences and of the stored dialog positions.
extern const wchar_t kConfigRootKey[];

// pfnRunDialog runs the main dialog modally and returns the entry's result.
int RunDoWinMainCFG(HINSTANCE hExe, const wchar_t* pszCmdLine, SystemConfigEntryOps::RunDialogFn pfnRunDialog);
