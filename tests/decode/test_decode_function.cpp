// SPDX-License-Identifier: GPL-2.0-or-later
// The decoding of a whole function on hostile bytes: extended lists that loop, point back into
// the first 256 bytes or past the bytes read, the longest list there can be, functions read
// only in part, and structures that run past the end. Each input lies in a buffer of exactly
// its length, so that the sanitizer build catches any read beyond it.

#include "decode/decode_function.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using decode::DecodedFunction;
using decode::DecodeFunction;
using decode::ListEnd;
using decode::Node;

// A PCI Express endpoint's first 256 bytes, with room for an extended list after them.
class Space {
public:
    explicit Space(std::size_t size = 4096) : m_bytes(size, 0)
    {
        put16(0x00, 0x8086);
        put16(0x06, 0x0010); // a capability list
        m_bytes[0x34] = 0x40;
        m_bytes[0x40] = 0x10; // PCI Express, the last in the list
        put16(0x42, 0x0002);  // version 2, an endpoint
    }
    Space& put16(std::size_t at, std::uint16_t value)
    {
        m_bytes[at] = static_cast<std::uint8_t>(value);
        m_bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return *this;
    }
    Space& put32(std::size_t at, std::uint32_t value)
    {
        put16(at, static_cast<std::uint16_t>(value));
        return put16(at + 2, static_cast<std::uint16_t>(value >> 16));
    }
    // An extended structure's header: ID, version 1 and the next offset.
    Space& extended(std::size_t at, std::uint16_t id, std::size_t next)
    {
        return put32(at, id | 1u << 16 | static_cast<std::uint32_t>(next) << 20);
    }
    [[nodiscard]] DecodedFunction decode(std::size_t count) const
    {
        // Exactly `count` bytes on the heap.
        const std::vector<std::uint8_t> copy(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(count));
        return DecodeFunction(copy.data(), copy.size());
    }
    [[nodiscard]] DecodedFunction decode() const { return decode(m_bytes.size()); }
    std::vector<std::uint8_t> m_bytes;
};

std::vector<std::uint16_t> offsets(const std::vector<Node>& nodes)
{
    std::vector<std::uint16_t> result;
    for (const Node& node : nodes)
        result.push_back(node.offset);
    return result;
}

struct ExtendedCase {
    const char* name;
    std::vector<std::pair<std::size_t, std::size_t>> structures; // offset, next
    std::size_t count;
    std::vector<std::uint16_t> expected;
    ListEnd end;
};

class ExtendedLists : public testing::TestWithParam<ExtendedCase> {};

TEST_P(ExtendedLists, StopWhereTheListGoesWrong)
{
    Space space;
    for (const auto& [at, next] : GetParam().structures)
        space.extended(at, 0x0001, next);
    const DecodedFunction function = space.decode(GetParam().count);
    EXPECT_EQ(offsets(function.extended), GetParam().expected);
    EXPECT_EQ(function.extendedEnd, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedLists,
    testing::Values(
        ExtendedCase{"TwoAndTheEnd", {{0x100, 0x148}, {0x148, 0}}, 4096, {0x100, 0x148}, ListEnd::EndOfList},
        ExtendedCase{"SelfLoop", {{0x100, 0x100}}, 4096, {0x100}, ListEnd::Loop},
        ExtendedCase{
            "LongLoop", {{0x100, 0x200}, {0x200, 0x300}, {0x300, 0x200}}, 4096, {0x100, 0x200, 0x300}, ListEnd::Loop},
        ExtendedCase{"IntoTheFirst256Bytes", {{0x100, 0x40}}, 4096, {0x100}, ListEnd::IntoHeader},
        // The next pointer's low two bits are reserved: 0x202 is 0x200.
        ExtendedCase{"ReservedBitsMasked", {{0x100, 0x202}, {0x200, 0}}, 4096, {0x100, 0x200}, ListEnd::EndOfList},
        ExtendedCase{"PastTheBytesRead", {{0x100, 0x400}}, 0x400, {0x100}, ListEnd::PastRead},
        ExtendedCase{"HeaderCutOff", {{0x100, 0x3FE}}, 0x3FF, {0x100}, ListEnd::PastRead},
        ExtendedCase{"OnlyTheFirst256Read", {{0x100, 0}}, 256, {}, ListEnd::NoList},
        ExtendedCase{"FirstHeaderZero", {}, 4096, {}, ListEnd::NoList}),
    [](const testing::TestParamInfo<ExtendedCase>& info) { return info.param.name; });

TEST(DecodeFunction, TakesTheLongestExtendedListThereCanBe)
{
    Space space;
    for (std::size_t at = 0x100; at < 0x1000; at += 4)
        space.extended(at, 0x0003, at + 4 < 0x1000 ? at + 4 : 0);
    const DecodedFunction function = space.decode();
    EXPECT_EQ(function.extended.size(), 960u);
    EXPECT_EQ(function.extendedEnd, ListEnd::EndOfList);
}

TEST(DecodeFunction, AHeaderOfAllOnesEndsTheList)
{
    Space space;
    space.extended(0x100, 0x0001, 0x200).put32(0x200, 0xFFFFFFFF);
    EXPECT_EQ(space.decode().extendedEnd, ListEnd::Broken);
    // All ones from the start: a function whose extended space could not be read.
    space.put32(0x100, 0xFFFFFFFF);
    const DecodedFunction unread = space.decode();
    EXPECT_TRUE(unread.extended.empty());
    EXPECT_EQ(unread.extendedEnd, ListEnd::NoList);
}

// Only PCI Express and PCI-X functions have an extended space; bytes there of any other
// function are not theirs.
TEST(DecodeFunction, WalksNoExtendedListWithoutPciExpress)
{
    Space space;
    space.extended(0x100, 0x0001, 0);
    space.m_bytes[0x40] = 0x01; // Power Management instead of PCI Express
    const DecodedFunction function = space.decode();
    EXPECT_TRUE(function.extended.empty());
    EXPECT_EQ(function.extendedEnd, ListEnd::NoList);
}

TEST(DecodeFunction, ExtendedNodesCarryIdVersionAndOffset)
{
    Space space;
    space.put32(0x100, 0x1482000Bu); // vendor-specific, version 2, next 0x148
    space.put32(0x148, 0x00010001u);
    const DecodedFunction function = space.decode();
    ASSERT_EQ(function.extended.size(), 2u);
    EXPECT_EQ(function.extended[0].kind, decode::NodeKind::ExtendedCapability);
    EXPECT_EQ(function.extended[0].id, 0x000B);
    EXPECT_EQ(function.extended[0].version, 2);
    EXPECT_EQ(function.extended[1].offset, 0x148);
    EXPECT_EQ(function.extended[1].id, 0x0001);
}

// A function read without rights gives 64 bytes: its header, and no list can be followed.
TEST(DecodeFunction, AFunctionReadInPartKeepsWhatWasRead)
{
    Space space;
    const DecodedFunction header = space.decode(64);
    EXPECT_EQ(header.bytesRead, 64u);
    EXPECT_FALSE(header.header.registers.empty());
    EXPECT_TRUE(header.capabilities.empty());
    EXPECT_EQ(header.capabilityEnd, decode::ListEnd::PastRead);

    const DecodedFunction few = space.decode(10);
    EXPECT_TRUE(few.header.cutOff);
    for (const decode::Register& reg : few.header.registers)
        EXPECT_LE(reg.offset + reg.size, 10u) << reg.name;

    const DecodedFunction none = DecodeFunction(nullptr, 4096);
    EXPECT_EQ(none.bytesRead, 0u);
    EXPECT_TRUE(none.header.registers.empty());
}

// PCI Express at 0xe0 with only 256 bytes read: its registers past 0xff are left out, and
// the node says so.
TEST(DecodeFunction, AStructureRunningPastTheBytesReadIsCutOff)
{
    Space space;
    space.m_bytes[0x34] = 0xE0;
    space.m_bytes[0xE0] = 0x10;
    space.put16(0xE2, 0x0002);
    const DecodedFunction function = space.decode(256);
    ASSERT_EQ(function.capabilities.size(), 1u);
    const Node& express = function.capabilities[0];
    EXPECT_TRUE(express.cutOff);
    ASSERT_FALSE(express.registers.empty());
    for (const decode::Register& reg : express.registers)
        EXPECT_LE(reg.offset + reg.size, 256u) << reg.name;
    EXPECT_EQ(express.registers.back().name, "LnkSta"); // at 0xf2; DevCap2 would start at 0x104
}

// An ID the library does not decode is shown as such, with its bytes up to the next structure.
TEST(DecodeFunction, AnUnknownIdKeepsItsBytes)
{
    Space space;
    space.m_bytes[0x34] = 0x50;
    space.m_bytes[0x50] = 0xEE;
    space.m_bytes[0x51] = 0x60;
    space.m_bytes[0x52] = 0xAB;
    space.m_bytes[0x60] = 0x05; // MSI
    const DecodedFunction function = space.decode(256);
    ASSERT_EQ(function.capabilities.size(), 2u);
    const Node& unknown = function.capabilities[0];
    EXPECT_FALSE(unknown.known);
    EXPECT_EQ(unknown.name, "Capability ID 0xee");
    EXPECT_TRUE(unknown.registers.empty());
    ASSERT_EQ(unknown.bytes.size(), 0x10u);
    EXPECT_EQ(unknown.bytes[0], 0xEE);
    EXPECT_EQ(unknown.bytes[2], 0xAB);
    EXPECT_TRUE(function.capabilities[1].known);
}

// MSI's layout follows its control bits: a 64-bit address and the mask and pending bits.
TEST(DecodeFunction, MsiRegistersFollowTheControlBits)
{
    Space space;
    space.m_bytes[0x34] = 0x50;
    space.put32(0x50, 0x01870005); // MSI, 64-bit, maskable, 8 vectors asked for, enabled
    space.put32(0x54, 0xFEE00000);
    space.put32(0x58, 0x00000001);
    space.put16(0x5C, 0x4021);
    space.put32(0x60, 0x000000F0);
    const DecodedFunction function = space.decode(256);
    ASSERT_EQ(function.capabilities.size(), 1u);
    std::vector<std::string> names;
    for (const decode::Register& reg : function.capabilities[0].registers)
        names.push_back(reg.name);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Address", "Data", "Masking", "Pending"}));
    EXPECT_EQ(function.capabilities[0].registers[1].fields[0].meaning, "00000001fee00000");
    EXPECT_EQ(function.capabilities[0].registers[2].fields[0].meaning, "4021");
    EXPECT_EQ(function.capabilities[0].registers[3].offset, 0x60);
}

} // namespace

namespace {

// A PCI-to-PCI bridge's power management byte: bus power control (PM) and, in D3hot, a
// secondary bus stopped (B2) or powered off (B3), the latter shown as B3+ when B2_B3 is clear.
TEST(DecodeFunction, PowerManagementBridgeSupportReadsItsOwnByte)
{
    const std::pair<std::uint8_t, std::pair<bool, bool>> cases[] = {
        {0x00, {false, true}}, {0x40, {false, false}}, {0x80, {true, true}}, {0xC0, {true, false}}};
    for (const auto& [byte, expected] : cases) {
        Space space;
        space.m_bytes[0x0E] = 0x01; // a PCI-to-PCI bridge
        space.m_bytes[0x34] = 0x50;
        space.put32(0x50, 0x00030001); // Power Management version 3, the last structure
        space.m_bytes[0x56] = byte;
        const DecodedFunction function = space.decode(256);
        ASSERT_EQ(function.capabilities.size(), 1u);
        const decode::Register* bridge = nullptr;
        for (const decode::Register& reg : function.capabilities[0].registers) {
            if (reg.name == "Bridge")
                bridge = &reg;
        }
        ASSERT_NE(bridge, nullptr);
        ASSERT_EQ(bridge->fields.size(), 2u);
        EXPECT_EQ(bridge->fields[0].name, "PM");
        EXPECT_EQ(bridge->fields[0].set(), expected.first) << int{byte};
        EXPECT_EQ(bridge->fields[1].name, "B3");
        EXPECT_EQ(bridge->fields[1].set(), expected.second) << int{byte};
        EXPECT_EQ(bridge->fields[1].raw, (byte >> 6) & 1u) << int{byte};
    }
}

} // namespace
