// SPDX-License-Identifier: GPL-2.0-or-later
// The facts' text layout, and what a saved bus's detail lines give: each known line its fact,
// a region line its size under the right region, and nothing for a function without lines.

#include "cfgsnap/function_facts.h"

#include "cfgsnap/dump_parser.h"
#include "cfgsnap/saved_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cfgsnap::FunctionFacts;

TEST(FunctionFacts, TheTextGivesBackEveryFactAndNoLineCanBeSplitByAValue)
{
    FunctionFacts facts;
    facts.set(cfgsnap::fact::kDriver, cfgsnap::kSourceLibpci, "nvme");
    facts.set(cfgsnap::fact::kLabel, cfgsnap::kSourceSavedBus, "Onboard\tLAN\nInjected\tsysfs\tx");
    facts.set(cfgsnap::RegionSizeKey(0), cfgsnap::kSourceLibpci, "524288");
    facts.set(cfgsnap::fact::kDriver, cfgsnap::kSourceSysfs, "vfio-pci"); // replaces the first
    const std::string text = cfgsnap::EncodeFacts(facts);
    EXPECT_EQ(text.rfind("slotweave-function-facts 1\n", 0), 0u);
    const auto back = cfgsnap::DecodeFacts(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->all().size(), 3u);
    EXPECT_EQ(back->find(cfgsnap::fact::kDriver)->value, "vfio-pci");
    EXPECT_EQ(back->find(cfgsnap::fact::kDriver)->source, "sysfs");
    EXPECT_EQ(back->find(cfgsnap::fact::kLabel)->value, "Onboard LAN Injected sysfs x");
    EXPECT_EQ(back->regionSize(0), 524288u);
    EXPECT_FALSE(back->regionSize(1).has_value());
    EXPECT_EQ(back->find("Injected"), nullptr);
}

TEST(FunctionFacts, AnotherLayoutIsNotReadAndBadLinesAreSkipped)
{
    EXPECT_FALSE(cfgsnap::DecodeFacts("slotweave-function-facts 2\nDriver\tlibpci\tx\n").has_value());
    EXPECT_FALSE(cfgsnap::DecodeFacts("").has_value());
    const auto facts = cfgsnap::DecodeFacts("slotweave-function-facts 1\nno tabs here\n\tlibpci\tx\nPhySlot\tsysfs\t3");
    ASSERT_TRUE(facts.has_value());
    ASSERT_EQ(facts->all().size(), 1u);
    EXPECT_EQ(facts->find(cfgsnap::fact::kPhySlot)->value, "3");
}

TEST(FunctionFacts, SizesAsLspciWritesThem)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    for (const Case& c :
         {Case{"32", 32}, Case{"4K", 4096}, Case{"512K", 512 * 1024}, Case{"16M", 16u << 20}, Case{"8G", 8ull << 30},
          Case{"2T", 2ull << 40}, Case{"", std::nullopt}, Case{"K", std::nullopt}, Case{"4k", std::nullopt},
          Case{"4 K", std::nullopt}, Case{"-4K", std::nullopt}, Case{"99999999999999999999", std::nullopt},
          Case{"17179869184T", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cfgsnap::ParseListedSize(c.text), c.bytes);
    }
}

// A header of layout 0 whose BAR 0 is 64-bit memory at 0x40_0010_0000, BAR 2 I/O at 0xc040 and
// BAR 3 32-bit memory at 0xfe000000.
std::string HeaderLines()
{
    return "00: f4 1a 41 10 07 05 10 00 01 00 00 02 00 00 00 00\n"
           "10: 04 00 10 00 40 00 00 00 41 c0 00 00 00 00 00 fe\n"
           "20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 01 11\n"
           "30: 00 00 00 00 40 00 00 00 00 00 00 00 0b 01 00 00\n";
}

std::vector<cfgsnap::SavedFunctionFacts> ParseFacts(const std::string& text, std::size_t& records)
{
    cfgsnap::DumpParser parser;
    EXPECT_TRUE(parser.feed(text));
    EXPECT_TRUE(parser.finish()) << (parser.refusal() ? parser.refusal()->what : "");
    std::vector<cfgsnap::SavedFunctionFacts> facts;
    records = parser.takeRecords(nullptr, nullptr, &facts).size();
    return facts;
}

TEST(SavedFacts, EachDetailLineGivesItsFactFromTheSavedBus)
{
    const std::string text = "00:03.0 Ethernet controller: Device\n"
                             "\tSubsystem: Device\n"
                             "\tPhysical Slot: 3-1\n"
                             "\tFlags: bus master, fast devsel, latency 0, IRQ 11, NUMA node 1, IOMMU group 7\n"
                             "\tMemory at 4000100000 (64-bit, non-prefetchable) [size=512K]\n"
                             "\tI/O ports at c040 [size=32]\n"
                             "\tMemory at fe000000 (32-bit, non-prefetchable) [disabled] [size=4K]\n"
                             "\tMemory at fd000000 (32-bit, non-prefetchable) [size=8M]\n"
                             "\tExpansion ROM at feb80000 [disabled] [size=256K]\n"
                             "\tCapabilities: [40] Power Management version 3\n"
                             "\t\tKernel driver in use: deeper lines belong to the one above\n"
                             "\tDeviceName: Onboard LAN\n"
                             "\tKernel driver in use: virtio-pci\n"
                             "\tKernel modules: virtio_pci, vfio_pci\n" +
                             HeaderLines() + "\n";
    std::size_t records = 0;
    const auto facts = ParseFacts(text, records);
    ASSERT_EQ(records, 1u);
    ASSERT_EQ(facts.size(), 1u);
    const FunctionFacts& f = facts[0].facts;
    struct Expected {
        std::string key;
        std::string value;
    };
    for (const Expected& e :
         {Expected{"Driver", "virtio-pci"}, Expected{"Modules", "virtio_pci, vfio_pci"}, Expected{"PhySlot", "3-1"},
          Expected{"Label", "Onboard LAN"}, Expected{"NUMANode", "1"}, Expected{"IOMMUGroup", "7"},
          Expected{"Region0Size", "524288"}, Expected{"Region2Size", "32"}, Expected{"Region3Size", "4096"},
          Expected{"Region6Size", "262144"}}) {
        SCOPED_TRACE(e.key);
        const cfgsnap::Fact* fact = f.find(e.key);
        ASSERT_NE(fact, nullptr);
        EXPECT_EQ(fact->value, e.value);
        EXPECT_EQ(fact->source, "saved bus");
    }
    // No BAR holds fd000000: its size goes to no region rather than a guessed one.
    EXPECT_EQ(f.all().size(), 10u);
    EXPECT_FALSE(f.regionSize(1).has_value());
    EXPECT_FALSE(f.regionSize(4).has_value());
}

TEST(SavedFacts, TheLinesOfLspciVvNameTheirRegion)
{
    const std::string text = "0000:00:03.0 Ethernet controller: Device\n"
                             "\tNUMA node: 0\n"
                             "\tIOMMU group: 12\n"
                             "\tRegion 0: Memory at 4000100000 (64-bit, non-prefetchable) [size=512K]\n"
                             "\tRegion 5: Memory at <unassigned> (32-bit, non-prefetchable) [size=16K]\n"
                             "\tRegion 9: Memory at 1000 [size=4K]\n"
                             "\tRegion 1: Memory at <unassigned> (32-bit, non-prefetchable)\n" +
                             HeaderLines() + "\n00:04.0 Device\n" + HeaderLines() + "\n";
    std::size_t records = 0;
    const auto facts = ParseFacts(text, records);
    ASSERT_EQ(records, 2u);
    // The second function has no detail lines: it has no facts at all.
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].record, 0u);
    const FunctionFacts& f = facts[0].facts;
    EXPECT_EQ(f.find("NUMANode")->value, "0");
    EXPECT_EQ(f.find("IOMMUGroup")->value, "12");
    EXPECT_EQ(f.regionSize(0), 512u * 1024);
    EXPECT_EQ(f.regionSize(5), 16u * 1024);
    EXPECT_FALSE(f.regionSize(1).has_value());
    EXPECT_EQ(f.all().size(), 4u);
}

} // namespace
