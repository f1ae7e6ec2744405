// SPDX-License-Identifier: GPL-2.0-or-later
// The wait pump: a wait pumps when the thread's window has gone without its events for a
// while, counted from the pump's last run or from the event loop's last round, whichever came
// later; never when either was a moment ago.

#include "platform/wait_pump.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::kPumpInterval;

TEST(WaitPump, AWaitPumpsOnlyOnceTheThreadWentWithoutItsEventsForAnInterval)
{
    int pumped = 0;
    platform::ScopedWaitPump pump([&] { ++pumped; });
    // Nothing has run yet: the first wait pumps, the next one a moment later does not.
    platform::PumpIfDue();
    EXPECT_EQ(pumped, 1);
    platform::PumpIfDue();
    EXPECT_EQ(pumped, 1);
    std::this_thread::sleep_for(kPumpInterval + std::chrono::milliseconds(5));
    platform::PumpIfDue();
    EXPECT_EQ(pumped, 2);

    // Long after the last pump, but just after the event loop's own round: not due.
    std::this_thread::sleep_for(kPumpInterval + std::chrono::milliseconds(5));
    platform::NoteEventsHandled();
    platform::PumpIfDue();
    EXPECT_EQ(pumped, 2);
    std::this_thread::sleep_for(kPumpInterval + std::chrono::milliseconds(5));
    platform::PumpIfDue();
    EXPECT_EQ(pumped, 3);
}

TEST(WaitPump, WithoutAPumpTheEventLoopsRoundChangesNothing)
{
    platform::NoteEventsHandled();
    EXPECT_FALSE(platform::HasWaitPump());
    int pumped = 0;
    platform::ScopedWaitPump pump([&] { ++pumped; });
    // A pump set afterwards still runs at the first wait.
    platform::PumpIfDue();
    EXPECT_EQ(pumped, 1);
}

} // namespace
