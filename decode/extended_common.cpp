// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/extended_family.h"

#include "decode/capability_walk.h"
#include "decode/format_text.h"

#include <algorithm>
#include <array>

namespace decode::ext {
namespace {

constexpr std::uint8_t kExpressCapabilityId = 0x10;
constexpr std::size_t kExpressFlags = 2; // 16 bits: version in 0-3, port type in 4-7
constexpr unsigned kPortTypeShift = 4;
constexpr unsigned kPortTypeMask = 0xF;
constexpr std::size_t kLinkCapabilities = 0x0C; // Maximum Link Width in bits 4-9
constexpr unsigned kWidthShift = 4;
constexpr unsigned kWidthMask = 0x3F;

} // namespace

std::optional<ExpressFacts> FindExpress(const ConfigView& view)
{
    std::array<std::uint8_t, kConfigBytes> config{};
    const std::size_t readable = std::min(view.size(), kConfigBytes);
    std::copy_n(view.bytes().begin(), readable, config.begin());
    for (const Capability& capability : WalkCapabilities(config, readable).entries) {
        if (capability.id != kExpressCapabilityId)
            continue;
        if (!view.has(capability.offset + kExpressFlags, 2))
            return std::nullopt;
        ExpressFacts facts;
        facts.portType =
            static_cast<PortType>((view.u16(capability.offset + kExpressFlags) >> kPortTypeShift) & kPortTypeMask);
        if (view.has(capability.offset + kLinkCapabilities, 4))
            facts.lanes = (view.u32(capability.offset + kLinkCapabilities) >> kWidthShift) & kWidthMask;
        return facts;
    }
    return std::nullopt;
}

std::string Hex(std::uint64_t value, int digits)
{
    return FormatText("%0*llx", digits, static_cast<unsigned long long>(value));
}

std::string BarSizeText(unsigned log2OverMegabyte)
{
    static constexpr std::array<const char*, 5> kUnits{"MB", "GB", "TB", "PB", "EB"};
    // The extended sizes reach 2^63 bytes, that is 8EB; anything above has no meaning.
    constexpr unsigned kLargest = 43;
    if (log2OverMegabyte > kLargest)
        return "<unknown>";
    return std::to_string(1U << (log2OverMegabyte % 10)) + kUnits[log2OverMegabyte / 10];
}

std::uint64_t LatencyScaleNs(unsigned scale)
{
    return std::uint64_t{1} << (scale * 5);
}

void KeepBytes(Context& context)
{
    const std::size_t begin = std::min<std::size_t>(context.node.offset, context.view.size());
    const std::size_t end = std::clamp(context.end, begin, context.view.size());
    const auto bytes = context.view.bytes().subspan(begin, end - begin);
    context.node.bytes.assign(bytes.begin(), bytes.end());
}

} // namespace decode::ext
