// A second process that sends a dialog the product's message with pointer codes whose
// lParam points nowhere in the dialog's process, then checks that the dialog still answers.
// usage: toolkit_dlg_sender <window handle in hex> <instance number>
// Exit code 0 when every send returned, no pointer code was acted on and the dialog still
// answered its instance probe; a nonzero code names the first failed step.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    HWND hDlg = reinterpret_cast<HWND>(static_cast<INT_PTR>(strtoull(argv[1], nullptr, 16)));
    LPARAM nInstance = static_cast<LPARAM>(strtol(argv[2], nullptr, 10));
    UINT uMsg = RegisterWindowMessageW(L"TessaroMessage");
    const struct {
        WPARAM wCode;
        LPARAM lParam;
    } hostile[] = {
        {100, 0x1234},                                   // help page record, unmapped
        {100, static_cast<LPARAM>(~static_cast<ULONG_PTR>(0xFFF))},  // top of the address space
        {150, 0x1234},                                   // link result
        {150, 0},
        {777, 0x10},                                     // any other code
    };
    int nStep = 10;
    for (const auto& h : hostile) {
        DWORD_PTR dwAnswer = 99;
        if (!SendMessageTimeoutW(hDlg, uMsg, h.wCode, h.lParam, SMTO_NORMAL, 5000, &dwAnswer)) {
            printf("send %d: no answer (error %lu)\n", nStep, GetLastError());
            return nStep;
        }
        if (dwAnswer != 0) {
            printf("send %d: answered %lu\n", nStep, static_cast<unsigned long>(dwAnswer));
            return nStep;
        }
        PostMessageW(hDlg, uMsg, h.wCode, h.lParam);
        ++nStep;
    }
    // The dialog still answers after all of them.
    DWORD_PTR dwAnswer = 0;
    if (!SendMessageTimeoutW(hDlg, uMsg, 121, nInstance, SMTO_NORMAL, 5000, &dwAnswer) || dwAnswer != 1) {
        printf("instance probe: %lu\n", static_cast<unsigned long>(dwAnswer));
        return 30;
    }
    return 0;
}
