// Watches for message boxes of this process from a second thread, records their caption,
// text and owner, and closes each one by pressing a chosen button.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct SeenBox {
    std::wstring strCaption;
    std::wstring strText;
    HWND hOwner = nullptr;
};

class BoxWatcher {
public:
    // nButtonId: the command sent to close each box (IDOK, IDCANCEL, IDRETRY...).
    explicit BoxWatcher(int nButtonId = IDOK);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<SeenBox> Boxes();
    void SetButton(int nButtonId);

    // Reads a box window's caption, static text and owner.
    static SeenBox Read(HWND hBox);

private:
    static DWORD WINAPI ThreadProc(void* pParam);
    void Run();

    HANDLE hThread = nullptr;
    HANDLE hStop = nullptr;
    CRITICAL_SECTION cs;
    std::vector<SeenBox> seen;
    int nButton;
    DWORD dwProcessId;
};
