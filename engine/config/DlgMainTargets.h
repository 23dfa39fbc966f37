// DlgMainTargets: the main dialog's target menu and switches, and the "+" and "-" of its two
// lists; the decisions live in Targets and PickUsers.
#pragma once
#include <windows.h>
#include "engine/config/PickUsers.h"
#include "engine/config/Targets.h"
#include "toolkit/CSListBox.h"

// The dialog owns it and hands it what it needs; what the switches ask of the dialog goes
// through ops. The lists, the computer's name and ops are the dialog's and outlive it.
class DlgMainTargets {
public:
    DlgMainTargets(TargetOps& ops, CSListBox& listApplyTo, CSListBox& listExcluded, const wchar_t* pszComputer);

    // The command nId of the dialog hDlg over its three sets m; 1 when nId is one of the
    // target menu, the target switches or the lists' "+" and "-".
    int OnCommand(HWND hDlg, SettingsModel m, int nId);

private:
    TargetOps& targetOps;
    CSListBox& listInclude;
    CSListBox& listExclude;
    const wchar_t* pszComputerName;
    HWND hWnd = nullptr;  // the dialog of the command being handled

    void ShowTargetMenu();
    void AddUsersGroups(int bApplyTo);
    void RemoveSelected(int bApplyTo);
    int AddPickedObject(DS_SELECTION* pItem, int bApplyTo);
    static int AddPickedToApplyTo(void* pContext, DS_SELECTION* pItem, int nIndex);
    static int AddPickedToExclude(void* pContext, DS_SELECTION* pItem, int nIndex);
};
