// Screen pixels for tests under Xvfb: capture a rectangle of the screen and write it as PNG.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct ScreenImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<COLORREF> pixels;  // rows top to bottom, 0x00BBGGRR

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * nWidth + x]; }
};

// The screen's pixels inside rc (screen coordinates); empty when the screen cannot be read.
ScreenImage CaptureScreen(const RECT& rc);
// The pixels of an HDC's rectangle (memory or window DC).
ScreenImage CaptureDC(HDC hdc, const RECT& rc);

// Writes the image as a PNG file (8-bit RGB, stored deflate blocks); nonzero on success.
int WritePng(const std::wstring& strPath, const ScreenImage& image);

// Folder "screenshots" beside the test program, created on demand, with a trailing "\".
std::wstring ScreenshotFolder();
