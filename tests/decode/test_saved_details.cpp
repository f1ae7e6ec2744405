// SPDX-License-Identifier: GPL-2.0-or-later
// The detail lines a saved bus keeps of what the system knew, as lspci -vvk writes them, and the
// same facts taken back from them by the saved bus's reader: nothing is written, nor read back,
// for a fact that was not known.

#include "cfgsnap/saved_facts.h"
#include "decode/saved_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fact = cfgsnap::fact;

// A device's header: memory decoding on, I/O off; a 64-bit memory region 0, an I/O region 2, a
// 32-bit prefetchable region 3 and an expansion ROM that is not enabled.
std::vector<std::uint8_t> DeviceHeader()
{
    std::vector<std::uint8_t> bytes(64);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put32(0x00, 0x10418086);
    put32(0x04, 0x00100002);
    put32(0x10, 0x00080004);
    put32(0x14, 0x00000040);
    put32(0x18, 0x0000e001);
    put32(0x1c, 0xfe000008);
    put32(0x30, 0xfeb80000);
    return bytes;
}

std::string Value(const cfgsnap::FunctionFacts& facts, std::string_view key)
{
    const cfgsnap::Fact* found = facts.find(key);
    return found != nullptr ? found->value : "<none>";
}

TEST(SavedDetails, EachKnownFactIsTheLineLspciWritesForIt)
{
    cfgsnap::FunctionFacts facts;
    facts.set(fact::kDriver, cfgsnap::kSourceSysfs, "widget");
    facts.set(fact::kModules, cfgsnap::kSourceLibkmod, "widget, vfio-pci");
    facts.set(fact::kIommuGroup, cfgsnap::kSourceSysfs, "12");
    facts.set(fact::kNumaNode, cfgsnap::kSourceSysfs, "1");
    facts.set(fact::kPhySlot, cfgsnap::kSourceLibpci, "3");
    facts.set(fact::kLabel, cfgsnap::kSourceSysfs, "Onboard LAN");
    facts.set(cfgsnap::RegionSizeKey(0), cfgsnap::kSourceSysfs, std::to_string(512 * 1024));
    facts.set(cfgsnap::RegionSizeKey(2), cfgsnap::kSourceSysfs, "64");
    facts.set(cfgsnap::RegionSizeKey(3), cfgsnap::kSourceSysfs, std::to_string(16 * 1024 * 1024));
    facts.set(cfgsnap::RegionSizeKey(cfgsnap::kRomRegion), cfgsnap::kSourceSysfs, std::to_string(256 * 1024));
    const std::vector<std::uint8_t> bytes = DeviceHeader();
    EXPECT_EQ(decode::SavedDetailLines(bytes, &facts),
              (std::vector<std::string>{
                  "Physical Slot: 3",
                  "DeviceName: Onboard LAN",
                  "NUMA node: 1",
                  "IOMMU group: 12",
                  "Region 0: Memory at 4000080000 (64-bit, non-prefetchable) [size=512K]",
                  "Region 2: I/O ports at e000 [disabled] [size=64]",
                  "Region 3: Memory at fe000000 (32-bit, prefetchable) [size=16M]",
                  "Expansion ROM at feb80000 [disabled] [size=256K]",
                  "Kernel driver in use: widget",
                  "Kernel modules: widget, vfio-pci",
              }));

    // The reader takes the same facts back, from the saved bus now.
    cfgsnap::SavedDetails details;
    for (const std::string& line : decode::SavedDetailLines(bytes, &facts))
        details.take("\t" + line);
    const cfgsnap::FunctionFacts back = details.finish(bytes);
    for (const cfgsnap::Fact& known : facts.all()) {
        EXPECT_EQ(Value(back, known.key), known.value) << known.key;
        ASSERT_NE(back.find(known.key), nullptr);
        EXPECT_EQ(back.find(known.key)->source, cfgsnap::kSourceSavedBus);
    }
    EXPECT_EQ(back.all().size(), facts.all().size());
}

// What lspci leaves out, the save leaves out: nothing is made up for a fact not known.
TEST(SavedDetails, WhatIsNotKnownHasNoLine)
{
    const std::vector<std::uint8_t> bytes = DeviceHeader();
    EXPECT_TRUE(decode::SavedDetailLines(bytes, nullptr).empty());
    const cfgsnap::FunctionFacts none;
    EXPECT_TRUE(decode::SavedDetailLines(bytes, &none).empty());

    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"no module matched", std::string(fact::kModules), ""},
        {"in no NUMA node", std::string(fact::kNumaNode), "-1"},
        {"a region of size 0", cfgsnap::RegionSizeKey(1), "0"},
        {"the link state, which lspci -k does not write", std::string(fact::kLinkSpeed), "8.0 GT/s PCIe"},
    };
    for (const Case& c : cases) {
        cfgsnap::FunctionFacts facts;
        facts.set(c.key, cfgsnap::kSourceSysfs, c.value);
        EXPECT_TRUE(decode::SavedDetailLines(bytes, &facts).empty()) << c.name;
    }
}

// A bridge has two regions and its ROM at 0x38; a header cut short says nothing of its regions.
TEST(SavedDetails, RegionsFollowTheHeadersLayout)
{
    std::vector<std::uint8_t> bridge(64);
    bridge[0x0e] = 0x01;
    bridge[0x04] = 0x07;
    bridge[0x10] = 0x00;
    bridge[0x13] = 0xfc;
    bridge[0x38] = 0x01;
    bridge[0x3a] = 0xf0;
    cfgsnap::FunctionFacts facts;
    facts.set(cfgsnap::RegionSizeKey(0), cfgsnap::kSourceSysfs, "4096");
    facts.set(cfgsnap::RegionSizeKey(4), cfgsnap::kSourceSysfs, "4096");
    facts.set(cfgsnap::RegionSizeKey(cfgsnap::kRomRegion), cfgsnap::kSourceSysfs, "2048");
    EXPECT_EQ(decode::SavedDetailLines(bridge, &facts),
              (std::vector<std::string>{"Region 0: Memory at fc000000 (32-bit, non-prefetchable) [size=4K]",
                                        "Expansion ROM at 00f00000 [size=2K]"}));
    const std::vector<std::uint8_t> cut(bridge.begin(), bridge.begin() + 32);
    EXPECT_TRUE(decode::SavedDetailLines(cut, &facts).empty());
}

} // namespace
