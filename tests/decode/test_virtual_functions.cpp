// SPDX-License-Identifier: GPL-2.0-or-later
// A physical function's SR-IOV routing from its configuration space: what the capability enables,
// and nothing where the bytes do not say it.

#include "decode/virtual_functions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    put16(bytes, at, static_cast<std::uint16_t>(value));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

struct Space {
    bool express = true;
    // Advanced Error Reporting first, SR-IOV after it at 0x150, as adapters lay them out.
    bool afterErrors = false;
    std::uint16_t control = 0x0019; // VF Enable, VF MSE, ARI Capable Hierarchy
    std::uint16_t numVfs = 8;
    std::uint16_t firstOffset = 0x80;
    std::uint16_t stride = 2;
    std::size_t read = 4096;
    bool loop = false;
};

// A PCI Express endpoint's space with the SR-IOV capability of a two-port 10-Gigabit adapter.
std::vector<std::uint8_t> space(const Space& s)
{
    std::vector<std::uint8_t> bytes(4096, 0);
    put16(bytes, 0x00, 0x8086);
    put16(bytes, 0x02, 0x10fb);
    put16(bytes, 0x06, 0x0010); // capability list
    bytes[0x34] = 0x40;
    // PCI Express capability (endpoint) or, without it, a power management capability.
    bytes[0x40] = s.express ? 0x10 : 0x01;
    bytes[0x42] = 0x02;
    std::size_t iov = 0x100;
    if (s.afterErrors) {
        put32(bytes, 0x100, 0x15010001); // AER, version 1, next 0x150
        iov = 0x150;
    }
    const std::uint32_t next = s.loop ? 0x100 : 0;
    put32(bytes, iov, 0x00010010 | next << 20);
    put32(bytes, iov + 0x04, 0x00000000);
    put16(bytes, iov + 0x08, s.control);
    put16(bytes, iov + 0x0c, 64);
    put16(bytes, iov + 0x0e, 64);
    put16(bytes, iov + 0x10, s.numVfs);
    put16(bytes, iov + 0x14, s.firstOffset);
    put16(bytes, iov + 0x16, s.stride);
    put16(bytes, iov + 0x1a, 0x10ed);
    bytes.resize(s.read);
    return bytes;
}

TEST(VirtualFunctions, TheCapabilityGivesTheEnabledFunctionsRouting)
{
    using decode::VirtualFunctionRouting;
    struct Case {
        const char* what;
        Space space;
        std::optional<VirtualFunctionRouting> routing;
    };
    const Case cases[] = {
        {"enabled", {}, VirtualFunctionRouting{0x80, 2, 8}},
        {"behind another structure", {.afterErrors = true, .firstOffset = 0x7f}, VirtualFunctionRouting{0x7f, 2, 8}},
        {"VF Enable clear", {.control = 0x0018}, std::nullopt},
        {"no virtual function enabled", {.numVfs = 0}, std::nullopt},
        {"not PCI Express: the bytes past 0xFF are not its own", {.express = false}, std::nullopt},
        {"read as far as 256 bytes", {.read = 256}, std::nullopt},
        {"read up to the stride's first byte", {.read = 0x100 + 0x17}, std::nullopt},
        {"read just as far as the stride", {.read = 0x100 + 0x18}, VirtualFunctionRouting{0x80, 2, 8}},
        {"a list that comes back to itself", {.afterErrors = true, .loop = true}, VirtualFunctionRouting{0x80, 2, 8}},
        {"read without rights", {.read = 64}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = space(c.space);
        EXPECT_EQ(decode::VirtualFunctionsOf(bytes), c.routing);
    }
}

TEST(VirtualFunctions, RoutingIdsPackBusDeviceAndFunction)
{
    EXPECT_EQ(decode::RoutingId(0x02, 0x00, 0), 0x0200);
    EXPECT_EQ(decode::RoutingId(0x02, 0x10, 1), 0x0281);
    EXPECT_EQ(decode::RoutingId(0xff, 0x1f, 7), 0xffff);
}

} // namespace
