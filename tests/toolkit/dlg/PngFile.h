// Screen captures of windows written as PNG files (uncompressed deflate blocks).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct Capture {
    int cx = 0;
    int cy = 0;
    std::vector<COLORREF> pixels;  // rows top to bottom
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * cx + x]; }
};

// What the screen shows in rcScreen (a copy of the display, as Xvfb has it).
Capture CaptureScreenRect(const RECT& rcScreen);
// Writes the capture as an 8-bit RGB PNG; nonzero on success.
int WritePng(const Capture& cap, const std::wstring& strPath);
