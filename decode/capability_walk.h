// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The capability list of one function's configuration space: where each capability structure
// starts and which one it is. The walk trusts no pointer: it stops at a loop, at a pointer into
// the header and at one that leaves the bytes it was given, and it reads nothing else.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace decode {

inline constexpr std::size_t kConfigBytes = 256;

struct Capability {
    std::uint8_t offset; // of its ID byte; its next pointer follows
    std::uint8_t id;
};

enum class WalkEnd {
    NoList,     // Status bit 4 is clear: the function has no list
    EndOfList,  // a next pointer of 0 ended it, as it should
    Loop,       // a pointer led back to a structure already seen
    IntoHeader, // a pointer below 0x40, inside the header
    PastRecord, // a pointer whose structure lies beyond the bytes read
};

struct CapabilityList {
    std::vector<Capability> entries; // in list order
    WalkEnd end = WalkEnd::NoList;
    // Where the pointer that ended the walk stands, and the offset it gave (its low two bits,
    // which are reserved, cleared). Both 0 for NoList.
    std::uint8_t stopAt = 0;
    std::uint8_t stopPointer = 0;
};

// Offset of the pointer to the first capability: 0x34, or 0x14 in a CardBus bridge's header
// (layout 2).
[[nodiscard]] std::uint8_t CapabilityPointerOffset(std::span<const std::uint8_t, kConfigBytes> config);

// Walks the list of `config`. Only the first `readable` bytes count as read (a function read
// without rights gives 64); the walk never looks past them, nor past the 256 bytes.
[[nodiscard]] CapabilityList WalkCapabilities(std::span<const std::uint8_t, kConfigBytes> config,
                                              std::size_t readable = kConfigBytes);

} // namespace decode
