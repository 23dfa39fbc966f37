// DlgMsgEx: the dialog behind the MsgEx family (dialog 27042 of the engine library).
#pragma once
#include "toolkit/CSDlg.h"
#include "toolkit/CSStaticHTML.h"
#include "toolkit/ImageBtn.h"
#include "toolkit/MsgEx.h"

// Runs on the calling thread; constructed on MsgEx's stack for the time of one box.
class DlgMsgEx : public CSDlg {
public:
    ImageBtn btnIcon;       // control 27013
    CSStaticHTML htmlText;  // control 27004 in HTML mode
    UINT uFlags;            // system box bits and MsgEx's own bits
    const wchar_t* pszText; // the message, owned by the caller
    int* pnCheck;           // the caller's check box state, or null: no check box
    const MsgExLive* pLive; // the caller's live line, place and answer call, or null

    DlgMsgEx(UINT uMsgFlags, const wchar_t* pszMessage, int* pnCheckState, const MsgExLive* pLiveBox = nullptr);
    ~DlgMsgEx() override;

    // Button set (MB_OK ... MB_RETRYCANCEL) and what each control and key gives.
    int GetButtonSet() const { return static_cast<int>(uFlags & MB_TYPEMASK); }
    static int IconIdFor(UINT uFlags);
    // The result of Esc, the cancel button and the close box.
    static int CancelResultFor(int nSet);
    // The commands posted for the first and the second button (0: none).
    static int FirstButtonCommand(int nSet);
    static int SecondButtonCommand(int nSet, UINT uFlags);
    // 0, 1 or 2 for MB_DEFBUTTON1/2/3, and the shown button that this makes the default.
    static int DefaultButtonIndex(UINT uFlags);
    int GetDefaultButton() const;

    int PreTranslateMessage(MSG* pMsg) override;
    LRESULT OnWndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    int OnCommand(int nId, int nCode, HWND hCtrl) override;
    int OnSysCommand(UINT uCmd, int x, int y) override;
    int CanClose(INT_PTR nResult) override;
    void DoClose(INT_PTR nResult) override;
    void OnResize(int dx, int dy) override;
    void OnInitDone() override;

private:
    void LayOutButtons();
    void FitText();
    // Resizes the window by (dx, dy); OnResize runs once for it.
    void GrowBy(int dx, int dy);
    void DropCheckBox();
    void DropLiveLine();
    void UpdateLiveLine();
    void TakeFocus();
    void PressFocusedButton();
    void OnLinkClicked();
    int bFocusMoved = 0;
    int bAnswered = 0;
    int bLiveStays = 0;  // set while a band below the live line is dropped
    int nResizeCalls = 0;
};
