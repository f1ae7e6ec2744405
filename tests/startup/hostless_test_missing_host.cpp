// SPDX-License-Identifier: GPL-2.0-or-later
// A run whose program has no driver host beside it, nor an installed one: this test program is
// built into a folder of its own for that. The start fails, and the report names what is missing.

#include "tests/startup/startup_fixture.h"

#include "platform/driver_host_location.h"
#include "platform/win32_errors.h"

using namespace startuptest;

namespace {

class MissingHost : public StartupRunTest {};

TEST_F(MissingHost, TheStartsReportNamesTheMissingProgram)
{
    if (!platform::DriverHostPath().empty())
        GTEST_SKIP() << "a driver host is installed at " << platform::DriverHostPath();
    rememberDriverPath(driverImage("test_one_record.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034, 1035, 1038}));
    EXPECT_EQ(result.errorBox,
              report(106, win32::ERROR_FILE_NOT_FOUND, "The program slotweave-driver-host is missing"));
    EXPECT_EQ(result.greyed, std::set<int>({1040, 1036, 1037}));
    EXPECT_TRUE(result.servicesAfter.empty());
}

} // namespace
