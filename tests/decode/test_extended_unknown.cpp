// SPDX-License-Identifier: GPL-2.0-or-later
// IDs that are not decoded keep their bytes, and structures that run past the bytes read, or
// sit where the list should not put them, are decoded as far as they were read.
#include "test_extended_fixture.h"

#include "decode/config_view.h"
#include "decode/extended_capabilities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace decode::test {
namespace {

TEST(ExtendedUnknown, KeepsTheBytesUpToTheNextStructure)
{
    const auto functions = ReadSavedBus("extended_unknown.txt");
    ASSERT_EQ(functions.size(), 1U);
    const std::vector<std::uint8_t>& bytes = functions[0].bytes;

    const Node unassigned = DecodeAt(bytes, 0x100);
    EXPECT_FALSE(unassigned.known);
    EXPECT_EQ(unassigned.name, "Extended Capability ID 0x14");
    EXPECT_TRUE(unassigned.registers.empty());
    EXPECT_EQ(unassigned.bytes, std::vector<std::uint8_t>(bytes.begin() + 0x100, bytes.begin() + 0x108));

    // Named by the standard but not decoded: named, and still unknown with its bytes.
    const Node hierarchy = DecodeAt(bytes, 0x108);
    EXPECT_FALSE(hierarchy.known);
    EXPECT_EQ(hierarchy.name, "Hierarchy ID");
    EXPECT_EQ(hierarchy.bytes, std::vector<std::uint8_t>(bytes.begin() + 0x108, bytes.begin() + 0x110));

    // The last structure says nothing of its size: its bytes run to the end of what was read.
    const Node last = DecodeAt(bytes, 0x110);
    EXPECT_FALSE(last.known);
    EXPECT_EQ(last.version, 3);
    EXPECT_EQ(last.bytes, std::vector<std::uint8_t>(bytes.begin() + 0x110, bytes.end()));
}

TEST(ExtendedUnknown, NoNameIsGuessedForAnUnassignedId)
{
    EXPECT_EQ(ExtendedCapabilityName(0x0001), "Advanced Error Reporting");
    EXPECT_EQ(ExtendedCapabilityName(0x0014), "Extended Capability ID 0x14");
    EXPECT_EQ(ExtendedCapabilityName(0xFFFF), "Extended Capability ID 0xffff");
}

// The bytes of a fixture's function cut after `count` bytes, as a function read in part gives.
std::vector<std::uint8_t> Cut(const std::string& family, std::size_t function, std::size_t count)
{
    std::vector<std::uint8_t> bytes = ReadSavedBus("extended_" + family + ".txt").at(function).bytes;
    bytes.resize(std::min(bytes.size(), count));
    return bytes;
}

struct CutCase {
    const char* family;
    std::size_t function;
    std::uint16_t offset;
    std::size_t readTo;       // bytes read, from 0
    std::size_t registers;    // registers that were read whole
    const char* lastRegister; // the last of them
};

const CutCase kCuts[] = {
    {"errors", 0, 0x100, 0x110, 3, "UESvrt"},    // status, mask and severity, then cut
    {"errors", 1, 0x100, 0x12c, 7, "HeaderLog"}, // a root port's root registers cut
    {"errors", 0, 0x100, 0x128, 6, "AERCap"},    // one dword of the log short
    {"errors", 1, 0x100, 0x134, 9, "RootSta"},   // a root port's error source cut
    {"virtualization", 0, 0x120, 0x134, 7, "Function Dependency Link"},
    {"channels", 0, 0x100, 0x11a, 6, "VC0 Ctrl"},      // the first channel's status cut
    {"security", 0, 0x118, 0x128, 3, "LinkIDE#0 Ctl"}, // its status cut
    {"bars", 0, 0x100, 0x10c, 2, "BAR 0 Ctl"},         // the second BAR's pair cut
};

TEST(ExtendedCut, RegistersPastTheBytesReadAreLeftOut)
{
    for (const CutCase& cut : kCuts) {
        SCOPED_TRACE(std::string(cut.family) + " " + cut.lastRegister);
        const Node node = DecodeAt(Cut(cut.family, cut.function, cut.readTo), cut.offset);
        EXPECT_TRUE(node.known);
        EXPECT_TRUE(node.cutOff);
        ASSERT_EQ(node.registers.size(), cut.registers);
        EXPECT_EQ(node.registers.back().name, cut.lastRegister);
        for (const Register& reg : node.registers)
            EXPECT_LE(reg.offset + reg.size, cut.readTo) << reg.name;
    }
}

TEST(ExtendedCut, AStructureAtTheVeryEndIsItsHeaderAlone)
{
    // Every decoder, at the last dword of the space, with set bits everywhere so that every
    // count (channels, links, BARs, streams) is as large as its field allows.
    std::vector<std::uint8_t> bytes(4096, 0xFF);
    bytes[0x06] = 0x10;
    for (std::uint16_t id = 0; id <= 0x40; ++id) {
        SCOPED_TRACE(id);
        bytes[0xFFC] = static_cast<std::uint8_t>(id);
        bytes[0xFFD] = 0;
        const Node node = DecodeAt(bytes, 0xFFC);
        for (const Register& reg : node.registers)
            EXPECT_LE(reg.offset + reg.size, bytes.size()) << reg.name;
        if (node.known)
            EXPECT_TRUE(node.cutOff || node.registers.empty()) << node.name;
        else
            EXPECT_EQ(node.bytes.size(), 4U);
    }
}

TEST(ExtendedCut, CountsFromTheBytesNeverReadPastThem)
{
    // All bits set: 8 channels, 255 root complex links, 8 IDE streams, each as far as read.
    std::vector<std::uint8_t> bytes(0x200, 0xFF);
    for (std::uint16_t id = 0; id <= 0x40; ++id) {
        SCOPED_TRACE(id);
        bytes[0x100] = static_cast<std::uint8_t>(id);
        bytes[0x101] = 0;
        const Node node = DecodeAt(bytes, 0x100);
        for (const Register& reg : node.registers)
            EXPECT_LE(reg.offset + reg.size, bytes.size()) << reg.name;
        EXPECT_LE(node.bytes.size(), bytes.size() - 0x100);
    }
}

TEST(ExtendedPortType, RootRegistersOnlyWhereErrorsAreCollected)
{
    const auto functions = ReadSavedBus("extended_errors.txt");
    EXPECT_EQ(FindRegister(DecodeAt(functions[0].bytes, 0x100), "RootCmd"), nullptr); // an endpoint
    EXPECT_NE(FindRegister(DecodeAt(functions[1].bytes, 0x100), "RootCmd"), nullptr); // a root port

    // Without a PCI Express capability nothing says the function is a root port.
    std::vector<std::uint8_t> bytes = functions[1].bytes;
    bytes[0x06] &= static_cast<std::uint8_t>(~0x10);
    EXPECT_EQ(FindRegister(DecodeAt(bytes, 0x100), "RootCmd"), nullptr);
    EXPECT_NE(FindRegister(DecodeAt(bytes, 0x100), "HeaderLog"), nullptr);
}

} // namespace
} // namespace decode::test
