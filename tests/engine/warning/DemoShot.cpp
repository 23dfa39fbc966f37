// The demo's camera (scripts/demo.sh): waits for an extended message box of any process,
// tells what it shows (with the countdown under its text and the window behind it), and
// saves the whole screen with it as a PNG file.
//   kvdemo_shot.exe PNG-PATH SECONDS
// Exit code 0 when a box was seen and saved, 1 when none came in time, 2 on bad arguments
// or when the file could not be written.
#include "tests/common/MsgExProbe.h"
#include "tests/common/Screenshot.h"
#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const DWORD dwSeconds = wcstoul(argv[2], nullptr, 10);
    HWND hBox = FindMsgEx(0, nullptr, dwSeconds * 1000);
    if (!hBox) {
        wprintf(L"no warning box\n");
        return 1;
    }
    Sleep(700);  // let the box and the window behind it paint
    MsgExView view = ReadMsgEx(hBox);
    HWND hOwner = GetWindow(hBox, GW_OWNER);
    RECT rcOwner = {};
    if (hOwner)
        GetWindowRect(hOwner, &rcOwner);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const int xv = GetSystemMetrics(SM_XVIRTUALSCREEN), yv = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const bool bCovers = hOwner && rcOwner.left == xv && rcOwner.top == yv &&
                         rcOwner.right == xv + GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
                         rcOwner.bottom == yv + GetSystemMetrics(SM_CYVIRTUALSCREEN) &&
                         (GetWindowLongW(hOwner, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const bool bCaption = hOwner && (GetWindowLongW(hOwner, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    std::wstring strText;
    for (wchar_t c : view.strText)
        strText += c == L'\r' ? L"" : c == L'\n' ? L"\\n" : std::wstring(1, c);
    std::wstring strButtons;
    for (const MsgExButton& b : view.buttons)
        strButtons += (strButtons.empty() ? L"" : L", ") + b.strText;
    wprintf(L"\"%ls\" \"%ls\", \"%ls\" under it, %ls icon, buttons: %ls%ls; owner %ls%ls\n", view.strCaption.c_str(),
            strText.c_str(), view.strLive.c_str(), view.nIconId == 27025 ? L"warning" : L"other", strButtons.c_str(),
            view.bTopmost ? L", topmost" : L"", bCovers ? L"covers the virtual screen, topmost" : L"does not cover the screen",
            bCaption ? L", with a caption" : L", no caption");
    RECT rcScreen = {0, 0, cx, cy};
    if (!WritePng(argv[1], CaptureScreen(rcScreen)))
        return 2;
    fflush(stdout);
    return 0;
}
