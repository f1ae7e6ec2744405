// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a capability structure holds: its name and its registers, by offset from its start, as
// PCI and PCI Express define them. Some structures say their own size in their bytes (MSI, PCI
// Express, vendor-specific); for a few the size cannot be known from their bytes.

#include "decode/capability_walk.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace decode {

struct CapabilityRegister {
    std::uint8_t offset; // from the structure's start
    std::uint8_t size;   // in bytes
    const char* name;
};

struct CapabilityLayout {
    std::string name;
    std::vector<CapabilityRegister> registers; // in ascending offset
    // Bytes from the start to the end of the last register; nothing when the bytes do not say.
    std::optional<std::size_t> length;
};

// "MSI", "PCI Express", ... or "capability 0x%02x" for an ID that no PCI standard assigns.
[[nodiscard]] std::string CapabilityName(std::uint8_t id);

// The layout of `capability` in `config`: for structures whose size varies, as their own
// bytes describe it (a PCI-X structure by the header's layout, a bridge's or a device's).
[[nodiscard]] CapabilityLayout DescribeCapability(std::span<const std::uint8_t, kConfigBytes> config,
                                                  const Capability& capability);

} // namespace decode
