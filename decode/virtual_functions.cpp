// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/virtual_functions.h"

#include "decode/config_view.h"
#include "decode/extended_ids.h"
#include "decode/extended_walk.h"

namespace decode {
namespace {

// In the SR-IOV capability, from its header.
constexpr std::size_t kIovControl = 0x08;     // 16 bits
constexpr std::size_t kIovNumberOfVfs = 0x10; // 16 bits
constexpr std::size_t kIovFirstOffset = 0x14; // 16 bits
constexpr std::size_t kIovStride = 0x16;      // 16 bits
constexpr std::uint16_t kIovControlVfEnable = 1u << 0;

} // namespace

std::optional<VirtualFunctionRouting> VirtualFunctionsOf(std::span<const std::uint8_t> config)
{
    const ConfigView view(config);
    if (!HasExtendedSpace(view))
        return std::nullopt;
    for (const ExtendedEntry& entry : WalkExtendedCapabilities(view).entries) {
        if (entry.id != ext::id::kSingleRootIov)
            continue;
        if (!view.has(entry.offset + kIovStride, 2))
            return std::nullopt;
        if ((view.u16(entry.offset + kIovControl) & kIovControlVfEnable) == 0)
            return std::nullopt;
        const VirtualFunctionRouting routing{view.u16(entry.offset + kIovFirstOffset),
                                             view.u16(entry.offset + kIovStride),
                                             view.u16(entry.offset + kIovNumberOfVfs)};
        if (routing.count == 0)
            return std::nullopt;
        return routing;
    }
    return std::nullopt;
}

} // namespace decode
