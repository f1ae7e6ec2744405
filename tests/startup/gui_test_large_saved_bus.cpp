// SPDX-License-Identifier: GPL-2.0-or-later
// A valid saved bus of more functions than one run shows (one whole PCI domain): what fits is
// shown, and the report says that the file holds more, and how many, instead of blaming the
// driver.

#include "tests/startup/startup_fixture.h"

#include "platform/win32_errors.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace startuptest;

namespace {

constexpr unsigned kOneDomain = 256 * 32 * 8;

// `count` functions in address order, from domain 0 on, each with its 64-byte header.
void WriteSavedBus(const std::string& path, unsigned count)
{
    std::ofstream out(path, std::ios::binary);
    char line[64];
    for (unsigned n = 0; n < count; ++n) {
        std::snprintf(line, sizeof line, "%04x:%02x:%02x.%u Device: x\n", n / kOneDomain, (n / 256) % 256, (n / 8) % 32,
                      n % 8);
        out << line << "00: 86 80 11 11 00 00 00 00 00 00 00 06 00 00 80 00\n"
            << "10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
            << "20: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
            << "30: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
    }
}

class LargeSavedBus : public StartupRunTest {};

TEST_F(LargeSavedBus, SaysTheFileHoldsMoreThanOneRunShowsAndHowMany)
{
    const std::string dump = (m_home / "two domains.txt").string();
    WriteSavedBus(dump, kOneDomain + 3);
    const testsupport::ScopedEnv saved("CFGSNAP_DUMP", dump);
    rememberDriverPath(driverImage("CFGSNAP.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.errorBox, report(352, win32::ERROR_MORE_DATA,
                                      "The saved bus holds 65539 PCI functions, more than\r\n"
                                      "one run shows: the first 65536 are shown."));
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.records.size(), 65536u);
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(result.statusLine, kComplete);
    EXPECT_TRUE(result.childrenAfter.empty()) << "a driver host was left behind";
}

} // namespace
