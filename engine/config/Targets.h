// Switching the settings dialog between this computer and a Group Policy Object: the two
// switches as decisions over the dialog's three sets, and the call of the system's Group
// Policy Object browser. What the switches show or touch goes through TargetOps.
#pragma once
#include "engine/config/SettingsFlow.h"

class TargetOps {
public:
    virtual ~TargetOps() = default;
    // Controls into the edited set.
    virtual void UpdateData() = 0;
    // Leaving the target with changes: 1 to go on, 0 to stay.
    virtual int AskApplyChanges() = 0;
    // Loads the set from the target its szGPOPath names (this computer when empty).
    virtual void LoadOpts(MyOpts& opts) = 0;
    // "Could not load this GPO.", with the system's text of hr when it is nonzero.
    virtual void ShowGPOLoadFailed(HRESULT hr) = 0;
    virtual void UpdateControls() = 0;
    virtual void RefreshStatus() = 0;
};

// "This computer": only from a Group Policy Object, and only when the changes may be left.
// 1 when the target changed.
int SwitchToComputer(SettingsModel& m, TargetOps& ops);

// "GPO...": the browser's result and the path it gave. A failed or cancelled browse, an
// empty path and the current target (ignoring case) change nothing and ask nothing. A GPO
// that cannot be opened is reported, and this computer's settings are loaded in its place.
// 1 when the target changed.
int SwitchToGPO(SettingsModel& m, TargetOps& ops, HRESULT hrBrowse, const wchar_t* pszPath);

// Shows the system's Group Policy Object browser (BrowseForGPO of gpedit.dll in the system
// directory, found at the first call) for directory-service GPOs. pszPath and pszName have
// nChars characters each and are always terminated. The browser's result; an error when
// the browser is missing.
HRESULT BrowseForGPOPath(HWND hOwner, wchar_t* pszPath, wchar_t* pszName, int nChars);
