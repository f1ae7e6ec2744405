// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/capability_walk.h"

#include <algorithm>
#include <bitset>

namespace decode {

namespace {

constexpr std::size_t kStatus = 0x06;
constexpr std::uint8_t kCapabilitiesListBit = 0x10; // Status bit 4, in the register's low byte
constexpr std::size_t kHeaderType = 0x0E;
constexpr std::uint8_t kHeaderEnd = 0x40;

} // namespace

std::uint8_t CapabilityPointerOffset(std::span<const std::uint8_t, kConfigBytes> config)
{
    return (config[kHeaderType] & 0x7F) == 2 ? 0x14 : 0x34;
}

CapabilityList WalkCapabilities(std::span<const std::uint8_t, kConfigBytes> config, std::size_t readable)
{
    readable = std::min(readable, kConfigBytes);
    CapabilityList list;
    const std::uint8_t first = CapabilityPointerOffset(config);
    if (readable <= kStatus || (config[kStatus] & kCapabilitiesListBit) == 0 || readable <= first)
        return list;

    // Structures start on 4-byte boundaries, so 64 places are all there are.
    std::bitset<kConfigBytes / 4> seen;
    std::uint8_t pointerAt = first;
    for (;;) {
        // The pointer's low two bits are reserved and not part of the offset.
        const auto next = static_cast<std::uint8_t>(config[pointerAt] & 0xFC);
        const auto stop = [&](WalkEnd end) {
            list.end = end;
            list.stopAt = pointerAt;
            list.stopPointer = next;
            return list;
        };
        if (next == 0)
            return stop(WalkEnd::EndOfList);
        if (next < kHeaderEnd)
            return stop(WalkEnd::IntoHeader);
        // The ID and the next pointer must both have been read.
        if (static_cast<std::size_t>(next) + 2 > readable)
            return stop(WalkEnd::PastRecord);
        if (seen.test(next / 4))
            return stop(WalkEnd::Loop);
        seen.set(next / 4);
        list.entries.push_back({next, config[next]});
        pointerAt = static_cast<std::uint8_t>(next + 1);
    }
}

} // namespace decode
