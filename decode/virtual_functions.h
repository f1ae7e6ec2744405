// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where a physical function's SR-IOV virtual functions answer: the Single Root I/O Virtualization
// capability gives the routing ID of the first one as an offset from the physical function's own,
// and the distance between one and the next. Only the functions the capability has enabled exist.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace decode {

struct VirtualFunctionRouting {
    std::uint16_t firstOffset = 0; // First VF Offset
    std::uint16_t stride = 0;      // VF Stride
    std::uint16_t count = 0;       // NumVFs
    friend bool operator==(const VirtualFunctionRouting&, const VirtualFunctionRouting&) = default;
};

// From a function's configuration space as far as it was read: nothing for a function without the
// capability (nor one whose bytes past 0xFF are not its own), with VF Enable clear or no VFs, or
// whose capability was not read as far as its routing fields.
[[nodiscard]] std::optional<VirtualFunctionRouting> VirtualFunctionsOf(std::span<const std::uint8_t> config);

// A routing ID: bus in bits 8-15, device in 3-7, function in 0-2.
[[nodiscard]] constexpr std::uint16_t RoutingId(unsigned bus, unsigned device, unsigned function)
{
    return static_cast<std::uint16_t>((bus & 0xFF) << 8 | (device & 0x1F) << 3 | (function & 0x7));
}

} // namespace decode
