// SPDX-License-Identifier: GPL-2.0-or-later
// The capability walk on any configuration space: every structure it names lies inside the bytes
// that count as read and after the header, none twice, and the walk ends.

#include "decode/capability_walk.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, decode::kConfigBytes> config{};
    std::memcpy(config.data(), data, std::min(size, config.size()));
    // As many bytes count as read as the input gives: 64 for a function read without rights.
    const std::size_t readable = std::min(size, config.size());
    const decode::CapabilityList list = decode::WalkCapabilities(config, readable);
    std::set<unsigned> seen;
    for (const decode::Capability& capability : list.entries) {
        if (capability.offset < 0x40 || capability.offset + 2u > readable || !seen.insert(capability.offset).second)
            std::abort();
        if (capability.id != config[capability.offset])
            std::abort();
    }
    return 0;
}
