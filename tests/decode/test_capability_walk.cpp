// SPDX-License-Identifier: GPL-2.0-or-later
// The capability walk on a real list and on hostile ones: loops, pointers into the header,
// pointers past the bytes read, reserved pointer bits, the longest possible list, and many
// lists of random bytes, each in a buffer of exactly 256 bytes so that the sanitizer build
// catches any read outside it.

#include "decode/capability_walk.h"

#include "tests/decode/lspci_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using decode::Capability;
using decode::CapabilityList;
using decode::WalkCapabilities;
using decode::WalkEnd;

// Exactly 256 bytes on the heap: nothing lies beyond them that a stray read could hit unseen.
class Config {
public:
    Config() : m_bytes(std::make_unique<std::uint8_t[]>(256)) { std::fill_n(m_bytes.get(), 256, 0); }
    explicit Config(const std::vector<std::uint8_t>& bytes) : Config()
    {
        std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 256), m_bytes.get());
    }
    std::uint8_t& operator[](std::size_t i) { return m_bytes[i]; }
    std::span<const std::uint8_t, 256> span() const { return std::span<const std::uint8_t, 256>(m_bytes.get(), 256); }
    // Status bit 4 set and the first pointer at 0x34.
    Config& list(std::uint8_t first)
    {
        m_bytes[0x06] |= 0x10;
        m_bytes[0x34] = first;
        return *this;
    }
    Config& cap(std::uint8_t at, std::uint8_t id, std::uint8_t next)
    {
        m_bytes[at] = id;
        m_bytes[at + 1] = next;
        return *this;
    }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
};

std::vector<std::uint8_t> offsets(const CapabilityList& list)
{
    std::vector<std::uint8_t> result;
    for (const Capability& capability : list.entries)
        result.push_back(capability.offset);
    return result;
}

TEST(CapabilityWalk, FollowsTheListOfARealFunction)
{
    // This machine's memory balloon, as `lspci -xxxx` read it.
    const auto bus = decode_test::ReadSavedBus(std::string(SLOTWEAVE_TEST_DATA_DIR) + "/machine_kvm_xxxx.txt");
    ASSERT_GE(bus.size(), 2u);
    ASSERT_EQ(bus[1].address, "00:01.0");
    const Config config(bus[1].bytes);
    const CapabilityList list = WalkCapabilities(config.span());
    EXPECT_EQ(offsets(list), (std::vector<std::uint8_t>{0x40, 0x50, 0x60, 0x70, 0x84, 0x98}));
    ASSERT_EQ(list.entries.size(), 6u);
    EXPECT_EQ(list.entries[0].id, 0x09);
    EXPECT_EQ(list.entries[5].id, 0x11);
    EXPECT_EQ(list.end, WalkEnd::EndOfList);
    EXPECT_EQ(list.stopAt, 0x99);
}

TEST(CapabilityWalk, FindsNoListWithoutStatusBit4)
{
    Config config;
    config.cap(0x40, 0x01, 0x00);
    config[0x34] = 0x40;
    const CapabilityList list = WalkCapabilities(config.span());
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.end, WalkEnd::NoList);
}

struct HostileCase {
    const char* name;
    void (*build)(Config&);
    std::size_t readable;
    std::vector<std::uint8_t> expected;
    WalkEnd end;
    std::uint8_t stopAt;
    std::uint8_t stopPointer;
};

class HostileLists : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileLists, StopsWhereTheListGoesWrong)
{
    const HostileCase& c = GetParam();
    Config config;
    c.build(config);
    const CapabilityList list = WalkCapabilities(config.span(), c.readable);
    EXPECT_EQ(offsets(list), c.expected);
    EXPECT_EQ(list.end, c.end);
    EXPECT_EQ(list.stopAt, c.stopAt);
    EXPECT_EQ(list.stopPointer, c.stopPointer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileLists,
    testing::Values(
        HostileCase{
            "SelfLoop", [](Config& c) { c.list(0x40).cap(0x40, 0x05, 0x40); }, 256, {0x40}, WalkEnd::Loop, 0x41, 0x40},
        HostileCase{"TwoStepLoop",
                    [](Config& c) { c.list(0x40).cap(0x40, 0x01, 0x50).cap(0x50, 0x05, 0x40); },
                    256,
                    {0x40, 0x50},
                    WalkEnd::Loop,
                    0x51,
                    0x40},
        HostileCase{"LoopThroughReservedBits",
                    [](Config& c) { c.list(0x40).cap(0x40, 0x01, 0x50).cap(0x50, 0x05, 0x43); },
                    256,
                    {0x40, 0x50},
                    WalkEnd::Loop,
                    0x51,
                    0x40},
        HostileCase{
            "FirstPointerIntoHeader", [](Config& c) { c.list(0x20); }, 256, {}, WalkEnd::IntoHeader, 0x34, 0x20},
        HostileCase{"FirstPointerAtItself", [](Config& c) { c.list(0x34); }, 256, {}, WalkEnd::IntoHeader, 0x34, 0x34},
        HostileCase{"LaterPointerIntoHeader",
                    [](Config& c) { c.list(0x40).cap(0x40, 0x01, 0x3C); },
                    256,
                    {0x40},
                    WalkEnd::IntoHeader,
                    0x41,
                    0x3C},
        HostileCase{"PointerBitsMasked",
                    [](Config& c) { c.list(0x43).cap(0x40, 0x01, 0x00); },
                    256,
                    {0x40},
                    WalkEnd::EndOfList,
                    0x41,
                    0x00},
        HostileCase{"LastPlaceOfTheRecord",
                    [](Config& c) { c.list(0xFF).cap(0xFC, 0x10, 0x00); },
                    256,
                    {0xFC},
                    WalkEnd::EndOfList,
                    0xFD,
                    0x00},
        HostileCase{"PointerPastTheBytesRead",
                    [](Config& c) { c.list(0x40).cap(0x40, 0x01, 0x00); },
                    64,
                    {},
                    WalkEnd::PastRecord,
                    0x34,
                    0x40},
        HostileCase{"NextPointerNotRead",
                    [](Config& c) { c.list(0x40).cap(0x40, 0x01, 0x00); },
                    0x41,
                    {},
                    WalkEnd::PastRecord,
                    0x34,
                    0x40},
        HostileCase{"LaterStructurePastTheBytesRead",
                    [](Config& c) { c.list(0x40).cap(0x40, 0x01, 0x44).cap(0x44, 0x05, 0x00); },
                    0x45,
                    {0x40},
                    WalkEnd::PastRecord,
                    0x41,
                    0x44},
        HostileCase{"PointerUnread", [](Config& c) { c.list(0x40); }, 0x34, {}, WalkEnd::NoList, 0, 0},
        HostileCase{"ReadableBeyondTheRecord",
                    [](Config& c) { c.list(0xFC).cap(0xFC, 0x09, 0x00); },
                    100000,
                    {0xFC},
                    WalkEnd::EndOfList,
                    0xFD,
                    0x00}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(CapabilityWalk, TakesTheLongestListThereCanBe)
{
    Config config;
    config.list(0x40);
    for (unsigned at = 0x40; at < 0x100; at += 4)
        config.cap(static_cast<std::uint8_t>(at), 0x09, static_cast<std::uint8_t>(at + 4 < 0x100 ? at + 4 : 0));
    const CapabilityList list = WalkCapabilities(config.span());
    EXPECT_EQ(list.entries.size(), 48u);
    EXPECT_EQ(list.end, WalkEnd::EndOfList);
}

TEST(CapabilityWalk, CardBusBridgesKeepTheirPointerAt0x14)
{
    Config config;
    config[0x0E] = 0x82;
    config[0x06] = 0x10;
    config[0x14] = 0x80;
    config[0x34] = 0x40; // an I/O limit register in this layout, no pointer
    config.cap(0x80, 0x01, 0x00);
    EXPECT_EQ(offsets(WalkCapabilities(config.span())), std::vector<std::uint8_t>{0x80});
}

TEST(CapabilityWalk, RandomBytesGiveAShortSoundList)
{
    std::mt19937 random(13);
    for (int round = 0; round < 3000; ++round) {
        Config config;
        for (std::size_t i = 0; i < 256; ++i)
            config[i] = static_cast<std::uint8_t>(random());
        config[0x06] |= 0x10;
        const std::size_t readable = round % 3 == 0 ? 64 + random() % 192 : 256;
        const CapabilityList list = WalkCapabilities(config.span(), readable);
        std::vector<bool> seen(64, false);
        for (const Capability& capability : list.entries) {
            ASSERT_GE(capability.offset, 0x40);
            ASSERT_EQ(capability.offset % 4, 0);
            ASSERT_LE(capability.offset + 2u, readable);
            ASSERT_FALSE(seen[capability.offset / 4]) << "round " << round;
            seen[capability.offset / 4] = true;
            ASSERT_EQ(capability.id, config[capability.offset]);
        }
        ASSERT_LE(list.entries.size(), 48u);
    }
}

} // namespace
