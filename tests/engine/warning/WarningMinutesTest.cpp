// Which number of minutes a warning tells and counts down: the service's, when it passed one
// that "MessageTimeout" allows, else the monitor's own setting.
#include "engine/monitor/LogoffWarning.h"
#include <gtest/gtest.h>

TEST(WarningMinutes, PassedMinutesInRangeWinOverTheOwnSetting)
{
    const struct {
        DWORD dwPassed;
        int nOwn;
        int nShown;
    } cases[] = {
        {30, 5, 30},       {1, 5, 1},          {9999, 5, 9999},   {5, 30, 5},
        {0, 5, 5},         // none passed: an older caller or a program of the session
        {10000, 5, 5},     {0xFFFFFFFF, 7, 7}, {0x80000000, 7, 7}, {0x7FFFFFFF, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "passed " << c.dwPassed << ", own " << c.nOwn);
        MyOpts opts;
        opts.Reset();
        opts.nMsgTimeout = c.nOwn;
        EXPECT_EQ(c.nShown, WarningMinutes(opts, c.dwPassed));
    }
}
