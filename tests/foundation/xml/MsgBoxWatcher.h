// Test helper: a thread that finds the process's "Kelvane" message boxes, records their
// text and closes them, so that code showing a box can run unattended.
#pragma once
#include <windows.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MsgBoxWatcher {
public:
    MsgBoxWatcher() : thread([this] { Run(); }) {}
    ~MsgBoxWatcher()
    {
        bStop = true;
        thread.join();
    }
    MsgBoxWatcher(const MsgBoxWatcher&) = delete;
    MsgBoxWatcher& operator=(const MsgBoxWatcher&) = delete;

    // The texts of the boxes closed since the last call.
    std::vector<std::wstring> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::wstring> texts;
        texts.swap(listTexts);
        return texts;
    }

private:
    static BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
    {
        DWORD dwPid = 0;
        GetWindowThreadProcessId(hWnd, &dwPid);
        wchar_t szClass[16] = L"";
        wchar_t szTitle[32] = L"";
        GetClassNameW(hWnd, szClass, 16);
        GetWindowTextW(hWnd, szTitle, 32);
        if (dwPid == GetCurrentProcessId() && IsWindowVisible(hWnd) && wcscmp(szClass, L"#32770") == 0 &&
            wcscmp(szTitle, L"Kelvane") == 0) {
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        }
        return TRUE;
    }

    void Run()
    {
        while (!bStop) {
            HWND hBox = nullptr;
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&hBox));
            if (!hBox) {
                Sleep(20);
                continue;
            }
            wchar_t szText[2048] = L"";
            GetDlgItemTextW(hBox, 0xFFFF, szText, 2048);
            {
                std::lock_guard<std::mutex> lock(mutex);
                listTexts.push_back(szText);
            }
            PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 500 && IsWindow(hBox); ++i)
                Sleep(10);
        }
    }

    volatile bool bStop = false;
    std::mutex mutex;
    std::vector<std::wstring> listTexts;
    std::thread thread;
};
