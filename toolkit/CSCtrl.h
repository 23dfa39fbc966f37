// CSCtrl: a control inside a toolkit dialog, bound to its window by id, with the handlers
// the owning dialog routes to it (colours, commands, notifications, owner drawing, storing).
#pragma once
#include "toolkit/CSWnd.h"
#include <shellapi.h>

class CSDlg;

// Style flags of a control: the top four bits choose what a file dropped on it does.
enum : DWORD {
    CTRLF_DROP_ANY = 0x80000000,        // accept any dropped path
    CTRLF_DROP_NAME_ONLY = 0x40000000,  // keep only the file name and extension
    CTRLF_DROP_FOLDER_ONLY = 0x20000000, // keep only drive and folder (unless it is a folder)
    CTRLF_DROP_EXISTING_FILE = 0x10000000, // accept only an existing file that is no folder
    CTRLF_DROP_MASK = 0xF0000000,
};

// Runs on the dialog's thread. Init binds at most once; a control window that already had
// an object loses it (deleted when it was delete-on-destroy).
class CSCtrl : public CSWnd {
public:
    CSDlg* pDlg = nullptr;
    int nID = 0;
    const wchar_t* pszInitText = nullptr;  // as given to Init; the caller keeps it alive
    DWORD dwCtrlFlags = 0;
    wchar_t* pszOriginalText = nullptr;    // template text, read on first use; owned

    CSCtrl();
    ~CSCtrl() override;

    int IsKindOf(const char* pszClassName) const override;
    // WM_DROPFILES goes to OnDropFiles; everything else as for any window.
    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    virtual void OnInit();
    virtual void PostInitDialog();
    // Nonzero with *phBrush set to colour the control.
    virtual int OnCtlColor(UINT uMsg, HDC hdc, HBRUSH* phBrush);
    // The owning dialog closes with acceptance; the default calls Store.
    virtual void OnOK();
    virtual void OnDropFiles(HDROP hDrop);
    // WM_COMMAND sent by this control; nonzero = handled, *pResult the answer.
    virtual int OnCommand(UINT uCode, LRESULT* pResult);
    // WM_NOTIFY from this control or a child window of it; nonzero = handled.
    virtual int OnNotify(NMHDR* pHdr, LRESULT* pResult);
    virtual void OnDrawItem(DRAWITEMSTRUCT* pDraw);
    virtual void OnMeasureItem(MEASUREITEMSTRUCT* pMeasure);
    virtual void OnDeleteItem(DELETEITEMSTRUCT* pDelete);
    virtual void Store();
    virtual void Load();

    // Binds to the control nId of pDialog. 0 when already bound or there is no such control.
    int Init(CSDlg* pDialog, int nId, const wchar_t* pszText = nullptr, DWORD dwFlags = 0);
    // A delete-on-destroy CSCtrl bound to the control; null when there is none.
    static CSCtrl* AutoInit(CSDlg* pDialog, int nId);
    // The same for a given control window (several controls may share an id).
    int InitWnd(CSDlg* pDialog, HWND hCtrl, int nId, const wchar_t* pszText = nullptr, DWORD dwFlags = 0);
    static CSCtrl* AutoInitWnd(CSDlg* pDialog, HWND hCtrl);
    // The control's text as it was first read (the template text); "" when it has none.
    const wchar_t* GetOriginalText();
    int ShowCtrl(int bShow);
    // dwCtrlFlags = dwAdd | (dwCtrlFlags & ~dwRemove); returns the old flags.
    DWORD ModifyMyStyle(DWORD dwRemove, DWORD dwAdd);
    int GetID() const { return nID; }

    // The CSCtrl bound to hWnd, or null.
    static CSCtrl* FromHandle(HWND hWndCtrl);
};

// What a dropped path becomes under the drop flags: nonzero with pszOut (260 characters)
// filled when it is accepted. pszPath is already normalised; bIsFolder / bExists describe it.
int ChooseDroppedText(DWORD dwFlags, const wchar_t* pszPath, int bIsFolder, int bExists, wchar_t* pszOut);
// Forward slashes become backslashes and a drive letter is upper-cased, in place.
void NormaliseDroppedPath(wchar_t* pszPath);
