// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The extended capability list of one function (from byte 0x100 on): where each structure starts,
// which one it is, and why the walk ended. The walk trusts no pointer: it stops at a loop, at a
// pointer below 0x100, at a header of all ones and at a structure past the bytes read.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstdint>
#include <vector>

namespace decode {

struct ExtendedEntry {
    std::uint16_t offset; // of the structure's header
    std::uint16_t id;
    std::uint8_t version;
};

struct ExtendedList {
    std::vector<ExtendedEntry> entries; // in list order
    ListEnd end = ListEnd::NoList;
};

// Walks the list whatever the function is: the caller knows whether the function has a space
// past 0xFF (only PCI Express and PCI-X functions do).
[[nodiscard]] ExtendedList WalkExtendedCapabilities(const ConfigView& view);

// Whether the function's capability list, within its first 256 bytes, holds the PCI Express or
// the PCI-X capability, so that the bytes past 0xFF are its own.
[[nodiscard]] bool HasExtendedSpace(const ConfigView& view);

} // namespace decode
