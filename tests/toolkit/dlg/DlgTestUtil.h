// Helpers of the dialog tests: the fixture that makes the engine library the resource
// module, message pumping, control rectangles.
#pragma once
#include "foundation/ProductInfo.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>

class DlgFixture : public testing::Test {
protected:
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    void SetUp() override;
    void TearDown() override;
};

inline HINSTANCE TestModule()
{
    return GetModuleHandleW(nullptr);
}

// Dispatches this thread's messages for about nMs milliseconds.
void Pump(int nMs);
// Dispatches messages until done() holds or nMs passed; the last value of done().
bool PumpUntil(const std::function<bool()>& done, int nMs);
// The control's rectangle in the dialog's client coordinates.
RECT ItemRect(HWND hDlg, int nId);
RECT WndRect(HWND hWnd);
inline int Width(const RECT& rc) { return rc.right - rc.left; }
inline int Height(const RECT& rc) { return rc.bottom - rc.top; }
