// SPDX-License-Identifier: GPL-2.0-or-later
// A device node's tooltip lines of the system: the driver with its source or not known, and a
// PCI Express link that runs below its capability.

#include "browser/index_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// An endpoint with an Express capability at 0x40 whose link can run at 8GT/s x4 and runs at
// `speed` and `width`.
std::array<std::uint8_t, 256> Endpoint(unsigned speed, unsigned width)
{
    std::array<std::uint8_t, 256> bytes{};
    bytes[0x00] = 0x86;
    bytes[0x01] = 0x80;
    bytes[0x06] = 0x10; // capability list
    bytes[0x34] = 0x40;
    bytes[0x40] = 0x10; // PCI Express
    bytes[0x42] = 0x02; // version 2, endpoint
    bytes[0x4C] = 0x43; // LnkCap: 8GT/s, x4
    const unsigned status = speed | width << 4;
    bytes[0x52] = static_cast<std::uint8_t>(status);
    bytes[0x53] = static_cast<std::uint8_t>(status >> 8);
    return bytes;
}

TEST(IndexSystem, TheDriverAndADowngradedLink)
{
    cfgsnap::FunctionFacts facts;
    facts.set(cfgsnap::fact::kDriver, cfgsnap::kSourceLibpci, "nvme");
    const auto full = Endpoint(3, 4);
    EXPECT_EQ(browser::SystemTooltipLines(full, &facts), "Kernel driver in use: nvme (libpci)");
    EXPECT_EQ(browser::SystemTooltipLines(full, nullptr), "Kernel driver in use: not known");
    const auto slow = Endpoint(1, 1);
    EXPECT_EQ(
        browser::SystemTooltipLines(slow, nullptr),
        "Kernel driver in use: not known\nLink downgraded: LnkSta Speed 2.5GT/s (downgraded), Width x1 (downgraded)");
    const auto narrow = Endpoint(3, 2);
    EXPECT_EQ(browser::SystemTooltipLines(narrow, &facts),
              "Kernel driver in use: nvme (libpci)\nLink downgraded: LnkSta Width x2 (downgraded)");
}

} // namespace
