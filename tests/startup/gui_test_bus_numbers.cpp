// SPDX-License-Identifier: GPL-2.0-or-later
// Bus numbers are unsigned 32-bit values: from 2^31 up they still read as the number they are in
// the tab titles, never as a negative one.

#include "tests/startup/startup_fixture.h"

using namespace startuptest;

namespace {

class BusNumbers : public StartupRunTest {};

TEST_F(BusNumbers, AtAndAboveTwoToTheThirtyFirstReadUnsignedInTheTabTitles)
{
    rememberDriverPath(driverImage("test_high_bus.sys"));
    const RunResult result = run();
    ASSERT_TRUE(result.sheetShown);
    ASSERT_EQ(result.pageTitles.size(), 3u);
    EXPECT_EQ(result.pageTitles[1], "2147483648:3:1");
    EXPECT_EQ(result.pageTitles[2], "4294967295:0:0");
}

} // namespace
