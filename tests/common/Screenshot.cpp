// Screen capture and a small PNG writer (no compression: stored deflate blocks).
#include "tests/common/Screenshot.h"
#include <stdio.h>

namespace {

unsigned long Crc32(const unsigned char* p, size_t n, unsigned long crc = 0)
{
    static unsigned long table[256];
    static bool bTable = false;
    if (!bTable) {
        for (unsigned long i = 0; i < 256; ++i) {
            unsigned long c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        bTable = true;
    }
    crc = ~crc & 0xFFFFFFFFUL;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc & 0xFFFFFFFFUL;
}

void PutBE32(std::vector<unsigned char>& out, unsigned long v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void PutChunk(std::vector<unsigned char>& out, const char* pszType, const std::vector<unsigned char>& data)
{
    PutBE32(out, static_cast<unsigned long>(data.size()));
    std::vector<unsigned char> typed(pszType, pszType + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBE32(out, Crc32(typed.data(), typed.size()));
}

} // namespace

ScreenImage CaptureDC(HDC hdc, const RECT& rc)
{
    ScreenImage image;
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (!hdc || cx <= 0 || cy <= 0)
        return image;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hMem = CreateCompatibleDC(hdc);
    if (hBitmap && hMem) {
        HGDIOBJ hOld = SelectObject(hMem, hBitmap);
        if (BitBlt(hMem, 0, 0, cx, cy, hdc, rc.left, rc.top, SRCCOPY)) {
            GdiFlush();
            image.nWidth = cx;
            image.nHeight = cy;
            image.pixels.resize(static_cast<size_t>(cx) * cy);
            const DWORD* pSrc = static_cast<const DWORD*>(pBits);
            for (size_t i = 0; i < image.pixels.size(); ++i) {
                DWORD v = pSrc[i];  // 0x00RRGGBB in memory order B, G, R
                image.pixels[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
            }
        }
        SelectObject(hMem, hOld);
    }
    if (hMem)
        DeleteDC(hMem);
    if (hBitmap)
        DeleteObject(hBitmap);
    return image;
}

ScreenImage CaptureScreen(const RECT& rc)
{
    HDC hdc = GetDC(nullptr);
    ScreenImage image = CaptureDC(hdc, rc);
    if (hdc)
        ReleaseDC(nullptr, hdc);
    return image;
}

int WritePng(const std::wstring& strPath, const ScreenImage& image)
{
    if (image.nWidth <= 0 || image.nHeight <= 0)
        return 0;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(image.nHeight) * (1 + 3 * image.nWidth));
    for (int y = 0; y < image.nHeight; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.nWidth; ++x) {
            COLORREF c = image.At(x, y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    // zlib stream of stored blocks, with the Adler-32 of the raw data.
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t nPos = 0;
    do {
        size_t n = raw.size() - nPos < 65535 ? raw.size() - nPos : 65535;
        z.push_back(nPos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n & 0xFF));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n & 0xFF));
        z.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(nPos), raw.begin() + static_cast<ptrdiff_t>(nPos + n));
        nPos += n;
    } while (nPos < raw.size());
    unsigned long a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    PutBE32(ihdr, static_cast<unsigned long>(image.nWidth));
    PutBE32(ihdr, static_cast<unsigned long>(image.nHeight));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});

    FILE* pFile = _wfopen(strPath.c_str(), L"wb");
    if (!pFile)
        return 0;
    size_t nWritten = fwrite(out.data(), 1, out.size(), pFile);
    return fclose(pFile) == 0 && nWritten == out.size();
}

std::wstring ScreenshotFolder()
{
    wchar_t szPath[MAX_PATH];
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    *wcsrchr(szPath, L'\\') = 0;
    std::wstring strFolder = std::wstring(szPath) + L"\\screenshots";
    CreateDirectoryW(strFolder.c_str(), nullptr);
    return strFolder + L"\\";
}
