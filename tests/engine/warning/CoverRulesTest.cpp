// The full-screen warning's rules without the window system: the cover and the box on one or
// several monitors, the cover's styles, and the countdown's time left, text and next change.
#include "engine/monitor/CoverRules.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

RECT Rect(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Str(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "-" + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

// Work areas lose a 40-pixel taskbar at the bottom of each monitor.
MonitorArea Monitor(int l, int t, int r, int b, int bPrimary)
{
    MonitorArea area = {Rect(l, t, r, b), Rect(l, t, r, b - 40), bPrimary};
    return area;
}

TEST(CoverRules, CoverSpansEveryMonitorAndTheBoxAreaIsThePrimaryWorkArea)
{
    const struct {
        const char* pszLayout;
        std::vector<MonitorArea> monitors;
        RECT rcCover;
        RECT rcBoxArea;
    } kCases[] = {
        {"one monitor", {Monitor(0, 0, 1280, 1024, 1)}, Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 984)},
        {"second to the right", {Monitor(0, 0, 1920, 1080, 1), Monitor(1920, 0, 3200, 1024, 0)},
         Rect(0, 0, 3200, 1080), Rect(0, 0, 1920, 1040)},
        {"second to the left, listed first", {Monitor(-1280, 0, 0, 1024, 0), Monitor(0, 0, 1920, 1080, 1)},
         Rect(-1280, 0, 1920, 1080), Rect(0, 0, 1920, 1040)},
        {"second above, offset", {Monitor(0, 0, 1920, 1080, 1), Monitor(300, -900, 1900, 0, 0)},
         Rect(0, -900, 1920, 1080), Rect(0, 0, 1920, 1040)},
        {"three in a row, primary in the middle",
         {Monitor(-1024, 100, 0, 868, 0), Monitor(0, 0, 1920, 1080, 1), Monitor(1920, 0, 3840, 2160, 0)},
         Rect(-1024, 0, 3840, 2160), Rect(0, 0, 1920, 1040)},
        {"no primary listed: the first counts", {Monitor(100, 0, 900, 600, 0), Monitor(900, 0, 1700, 600, 0)},
         Rect(100, 0, 1700, 600), Rect(100, 0, 900, 560)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszLayout);
        CoverPlace place = PlaceCover(c.monitors.data(), static_cast<int>(c.monitors.size()));
        EXPECT_TRUE(Same(c.rcCover, place.rcCover)) << Str(place.rcCover);
        EXPECT_TRUE(Same(c.rcBoxArea, place.rcBoxArea)) << Str(place.rcBoxArea);
    }
    CoverPlace none = PlaceCover(nullptr, 0);
    EXPECT_TRUE(IsRectEmpty(&none.rcCover));
    EXPECT_TRUE(IsRectEmpty(&none.rcBoxArea));
}

TEST(CoverRules, CoverIsAPopupWithoutFrameThatTheTaskbarDoesNotList)
{
    const DWORD kFirstStyles[] = {WS_OVERLAPPED, WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  WS_POPUP | WS_BORDER, WS_CAPTION | WS_SYSMENU | WS_DISABLED};
    for (DWORD dwFirst : kFirstStyles) {
        SCOPED_TRACE(testing::Message() << std::hex << dwFirst);
        const DWORD dwCover = CoverStyle(dwFirst);
        EXPECT_EQ(static_cast<DWORD>(WS_POPUP), dwCover & WS_POPUP);
        EXPECT_EQ(0u, dwCover & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        EXPECT_EQ(dwFirst & (WS_CLIPCHILDREN | WS_DISABLED), dwCover & (WS_CLIPCHILDREN | WS_DISABLED))
            << "the rest of the first style stays";
    }
    for (DWORD dwFirstEx : {0ul, static_cast<unsigned long>(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE),
                            static_cast<unsigned long>(WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES)}) {
        const DWORD dwCoverEx = CoverExStyle(dwFirstEx);
        EXPECT_EQ(static_cast<DWORD>(WS_EX_TOOLWINDOW), dwCoverEx & WS_EX_TOOLWINDOW);
        EXPECT_EQ(0u, dwCoverEx & (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
        EXPECT_EQ(dwFirstEx & WS_EX_ACCEPTFILES, dwCoverEx & WS_EX_ACCEPTFILES);
    }
}

TEST(CoverRules, TimeLeftRunsFromTheRequestAndStaysAtZero)
{
    const struct {
        DWORD dwAsked;
        int nMinutes;
        DWORD dwNow;
        DWORD dwLeft;
    } kCases[] = {
        {1000, 5, 1000, 300000},
        {1000, 5, 2000, 299000},
        {1000, 5, 301000, 0},
        {1000, 5, 901000, 0},                 // long after: stays at 0
        {0xFFFFF000u, 1, 0x00001000u, 51808}, // the tick counter wrapped meanwhile
        {5000, 1, 4000, 0},                   // a tick before the request: no time is made up
        {1000, 0, 1000, 0},
        {1000, -3, 1000, 0},
        {0, 1000, 0, 60000000},
        {0, 100000, 0, static_cast<DWORD>(kMaxCountdownMinutes) * 60000u},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dwAsked << " + " << c.nMinutes << " min at " << c.dwNow);
        EXPECT_EQ(c.dwLeft, TimeLeftMs(c.dwAsked, c.nMinutes, c.dwNow));
    }
}

TEST(CoverRules, TimeLeftTextRoundsUpToTheSecondAndShowsHoursFromAnHourOn)
{
    const wchar_t kMinSec[] = L"Log off in %d:%02d";
    const wchar_t kHourMinSec[] = L"Log off in %d:%02d:%02d";
    const struct {
        DWORD dwLeftMs;
        const wchar_t* pszShown;
        UINT uNextMs;
    } kCases[] = {
        {600000, L"Log off in 10:00", 1000},
        {299999, L"Log off in 5:00", 999},
        {299000, L"Log off in 4:59", 1000},
        {59000, L"Log off in 0:59", 1000},
        {1, L"Log off in 0:01", 1},
        {0, L"Log off in 0:00", 0},
        {3599000, L"Log off in 59:59", 1000},
        {3600000, L"Log off in 1:00:00", 1000},
        {60000000, L"Log off in 16:40:00", 1000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dwLeftMs << " ms");
        wchar_t szOut[64];
        const int n = FormatTimeLeft(c.dwLeftMs, kMinSec, kHourMinSec, szOut, 64);
        EXPECT_EQ(std::wstring(c.pszShown), szOut);
        EXPECT_EQ(static_cast<int>(wcslen(c.pszShown)), n);
        EXPECT_EQ(c.uNextMs, NextTimeLeftChangeMs(c.dwLeftMs));
    }
    wchar_t szShort[8];
    EXPECT_EQ(7, FormatTimeLeft(60000000, kMinSec, kHourMinSec, szShort, 8));
    EXPECT_EQ(std::wstring(L"Log off"), szShort) << "cut to the buffer";
}

} // namespace
