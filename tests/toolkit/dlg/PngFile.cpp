// PNG writer for test screenshots: one IDAT of stored deflate blocks.
#include "tests/toolkit/dlg/PngFile.h"
#include <stdio.h>

namespace {

unsigned long Crc32(const unsigned char* p, size_t n, unsigned long crc = 0xFFFFFFFFUL)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320UL & (0UL - (crc & 1UL)));
    }
    return crc;
}

void Put32(std::vector<unsigned char>& v, unsigned long n)
{
    v.push_back(static_cast<unsigned char>(n >> 24));
    v.push_back(static_cast<unsigned char>(n >> 16));
    v.push_back(static_cast<unsigned char>(n >> 8));
    v.push_back(static_cast<unsigned char>(n));
}

void Chunk(std::vector<unsigned char>& out, const char* pszType, const std::vector<unsigned char>& data)
{
    Put32(out, static_cast<unsigned long>(data.size()));
    std::vector<unsigned char> body(pszType, pszType + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body.data(), body.size()) ^ 0xFFFFFFFFUL);
}

} // namespace

Capture CaptureScreenRect(const RECT& rc)
{
    Capture cap;
    cap.cx = rc.right - rc.left;
    cap.cy = rc.bottom - rc.top;
    if (cap.cx <= 0 || cap.cy <= 0)
        return Capture();
    HDC hScreen = GetDC(nullptr);
    HDC hMem = CreateCompatibleDC(hScreen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cap.cx;
    bi.bmiHeader.biHeight = -cap.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBmp = CreateDIBSection(hMem, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = SelectObject(hMem, hBmp);
    BitBlt(hMem, 0, 0, cap.cx, cap.cy, hScreen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    const unsigned char* p = static_cast<const unsigned char*>(pBits);
    cap.pixels.resize(static_cast<size_t>(cap.cx) * cap.cy);
    for (size_t i = 0; i < cap.pixels.size(); ++i)
        cap.pixels[i] = RGB(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]);
    SelectObject(hMem, hOld);
    DeleteObject(hBmp);
    DeleteDC(hMem);
    ReleaseDC(nullptr, hScreen);
    return cap;
}

int WritePng(const Capture& cap, const std::wstring& strPath)
{
    if (cap.cx <= 0 || cap.cy <= 0)
        return 0;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(cap.cy) * (cap.cx * 3 + 1));
    for (int y = 0; y < cap.cy; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < cap.cx; ++x) {
            COLORREF c = cap.At(x, y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t nPos = 0;
    do {
        size_t n = raw.size() - nPos;
        if (n > 65535)
            n = 65535;
        z.push_back(nPos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(nPos), raw.begin() + static_cast<long>(nPos + n));
        nPos += n;
    } while (nPos < raw.size());
    unsigned long a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521UL;
        b = (b + a) % 65521UL;
    }
    Put32(z, (b << 16) | a);

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    Put32(ihdr, static_cast<unsigned long>(cap.cx));
    Put32(ihdr, static_cast<unsigned long>(cap.cy));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    FILE* f = _wfopen(strPath.c_str(), L"wb");
    if (!f)
        return 0;
    size_t nWritten = fwrite(out.data(), 1, out.size(), f);
    return fclose(f) == 0 && nWritten == out.size();
}
