// The main dialog's target menu and switches, and the "+" and "-" of its two lists; the
// decisions live in Targets and PickUsers.
#include "engine/config/DlgMainTargets.h"
#include "engine/res/ConfigRes.h"
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"

namespace {

// One of the dialog's list boxes as the place picked entries go.
class ListBoxPicked : public PickedList {
public:
    ListBoxPicked(CSListBox& listBox, HWND hOwner) : list(listBox), hDlg(hOwner) {}
    int Contains(const wchar_t* pszEntry) override { return list.FindStrExact(pszEntry) >= 0; }
    void Add(const wchar_t* pszEntry) override { list.AddStr(pszEntry); }
    void RefuseTooLong(const wchar_t* pszEntry) override
    {
        MsgFmt(hDlg, MB_ICONERROR, StringIdArg(-IDS_CFG_NAME_TOO_LONG), pszEntry);
    }

private:
    CSListBox& list;
    HWND hDlg;
};

} // namespace

DlgMainTargets::DlgMainTargets(TargetOps& ops, CSListBox& listApplyTo, CSListBox& listExcluded,
                               const wchar_t* pszComputer)
    : targetOps(ops), listInclude(listApplyTo), listExclude(listExcluded), pszComputerName(pszComputer)
{
}

int DlgMainTargets::OnCommand(HWND hDlg, SettingsModel m, int nId)
{
    hWnd = hDlg;
    switch (nId) {
    case IDC_CFG_MANAGE:
        ShowTargetMenu();
        return 1;
    case IDM_CFG_THIS_COMPUTER:
        SwitchToComputer(m, targetOps);
        return 1;
    case IDM_CFG_GPO: {
        wchar_t szPath[MyConfig::nPathChars];
        wchar_t szName[MyConfig::nPathChars];
        const HRESULT hr = BrowseForGPOPath(hWnd, szPath, szName, MyConfig::nPathChars);
        SwitchToGPO(m, targetOps, hr, szPath);
        return 1;
    }
    case IDC_CFG_INCLUDE_ADD:
    case IDC_CFG_EXCLUDE_ADD:
        AddUsersGroups(nId == IDC_CFG_INCLUDE_ADD);
        return 1;
    case IDC_CFG_INCLUDE_REMOVE:
    case IDC_CFG_EXCLUDE_REMOVE:
        RemoveSelected(nId == IDC_CFG_INCLUDE_REMOVE);
        return 1;
    default:
        return 0;
    }
}

void DlgMainTargets::ShowTargetMenu()
{
    HMENU hMenu = CreatePopupMenu();
    if (!hMenu)
        return;
    wchar_t sz[64];
    LoadStringById(-IDS_CFG_THIS_COMPUTER, sz, 64);
    AppendMenuW(hMenu, MF_STRING, IDM_CFG_THIS_COMPUTER, sz);
    LoadStringById(-IDS_CFG_GPO, sz, 64);
    AppendMenuW(hMenu, MF_STRING, IDM_CFG_GPO, sz);
    // Top left one pixel below the bottom left corner of "Manage...".
    RECT rc = {};
    GetWindowRect(::GetDlgItem(hWnd, IDC_CFG_MANAGE), &rc);
    MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rc), 2);
    POINT pt = {rc.left, rc.bottom + 1};
    ClientToScreen(hWnd, &pt);
    const int nCmd = TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hWnd, nullptr);
    DestroyMenu(hMenu);
    if (nCmd)
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(nCmd, 0), 0);
}

void DlgMainTargets::AddUsersGroups(int bApplyTo)
{
    IDataObject* pSelection = nullptr;
    if (!PickUsersGroups(hWnd, PickKindAll, &pSelection, PickJoinUnknown))
        return;
    ProcessSelectedObjects(pSelection, bApplyTo ? AddPickedToApplyTo : AddPickedToExclude, this);
    pSelection->Release();
}

int DlgMainTargets::AddPickedToApplyTo(void* pContext, DS_SELECTION* pItem, int)
{
    static_cast<DlgMainTargets*>(pContext)->AddPickedObject(pItem, 1);
    return 1;
}

int DlgMainTargets::AddPickedToExclude(void* pContext, DS_SELECTION* pItem, int)
{
    static_cast<DlgMainTargets*>(pContext)->AddPickedObject(pItem, 0);
    return 1;
}

int DlgMainTargets::AddPickedObject(DS_SELECTION* pItem, int bApplyTo)
{
    ListBoxPicked list(bApplyTo ? listInclude : listExclude, hWnd);
    return AddPickedEntry(list, pItem, pszComputerName);
}

void DlgMainTargets::RemoveSelected(int bApplyTo)
{
    CSListBox& list = bApplyTo ? listInclude : listExclude;
    const int nSel = list.GetCurSel();
    if (nSel < 0)
        return;
    const int nCount = list.GetCount();
    list.DelStr(nSel);
    list.SetCurSel(IndexAfterRemoval(nCount, nSel));
}
