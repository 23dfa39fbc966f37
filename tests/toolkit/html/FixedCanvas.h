// A mini-HTML surface with fixed metrics that writes down what a layout draws, one line per
// call, so that layouts compare exactly.
#pragma once
#include "toolkit/HtmlLayout.h"
#include <string>

// Every character is 6 pixels wide, 7 in bold, 8 in heavy; a line is as high as the font's
// height without its sign (13 for the base font).
class FixedCanvas : public HtmlCanvas {
public:
    std::string trace;
    int bRecord = 1;

    HtmlFont GetBaseFont() override;
    void SelectFont(const HtmlFont& font) override { fontCur = font; }
    void SetTextColor(COLORREF cr) override { crCur = cr; }
    SIZE MeasureText(const wchar_t* psz, int n) override;
    void DrawText(int x, int y, const wchar_t* psz, int n) override;
    void DrawDot(int x, int y) override;
    void FillRect(const RECT& rc, COLORREF cr) override;
    void DrawFocusRect(const RECT& rc, COLORREF cr) override;

    static std::string Utf8(const wchar_t* psz, int n);
    static std::string Colour(COLORREF cr);

private:
    HtmlFont fontCur;
    COLORREF crCur = 0;
    std::string Font() const;
};
