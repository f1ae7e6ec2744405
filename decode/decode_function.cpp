// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/decode_function.h"

#include "decode/capability_walk.h"
#include "decode/config_view.h"
#include "decode/decode_header.h"
#include "decode/extended_capabilities.h"
#include "decode/extended_walk.h"
#include "decode/pci_registers.h"
#include "decode/standard_capabilities.h"

#include <algorithm>
#include <array>

namespace decode {
namespace {

constexpr std::uint16_t kExpressId = 0x10;
constexpr std::uint16_t kPciXId = 0x07;

ListEnd fromWalk(WalkEnd end)
{
    switch (end) {
    case WalkEnd::NoList:
        return ListEnd::NoList;
    case WalkEnd::EndOfList:
        return ListEnd::EndOfList;
    case WalkEnd::Loop:
        return ListEnd::Loop;
    case WalkEnd::IntoHeader:
        return ListEnd::IntoHeader;
    case WalkEnd::PastRecord:
        return ListEnd::PastRead;
    }
    return ListEnd::NoList;
}

void walkStandard(const ConfigView& view, DecodedFunction& function)
{
    std::array<std::uint8_t, kConfigBytes> config{};
    const std::size_t readable = std::min(view.size(), kConfigBytes);
    std::copy_n(view.bytes().begin(), readable, config.begin());
    const CapabilityList list = WalkCapabilities(config, readable);
    function.capabilityEnd = fromWalk(list.end);
    for (const Capability& capability : list.entries) {
        // A structure's bytes run at most to the next structure above it, or to the end read.
        std::size_t end = readable;
        for (const Capability& other : list.entries) {
            if (other.offset > capability.offset)
                end = std::min<std::size_t>(end, other.offset);
        }
        Node node;
        node.kind = NodeKind::Capability;
        node.id = capability.id;
        node.offset = capability.offset;
        DecodeStandardCapability(view, end, node);
        function.capabilities.push_back(std::move(node));
    }
}

void walkExtended(const ConfigView& view, DecodedFunction& function)
{
    const ExtendedList list = WalkExtendedCapabilities(view);
    for (const ExtendedEntry& entry : list.entries) {
        Node node;
        node.kind = NodeKind::ExtendedCapability;
        node.id = entry.id;
        node.version = entry.version;
        node.offset = entry.offset;
        DecodeExtendedCapability(view, node);
        function.extended.push_back(std::move(node));
    }
    function.extendedEnd = list.end;
}

DecodedFunction DecodeSome(const std::uint8_t* bytes, std::size_t count, const RegisterFilter* wanted)
{
    DecodedFunction function;
    if (bytes == nullptr)
        count = 0;
    count = std::min(count, kExtendedConfigBytes);
    function.bytesRead = count;
    const ConfigView view(std::span<const std::uint8_t>(bytes, count), wanted);
    function.header = DecodeHeader(view);
    walkStandard(view, function);
    // Only PCI Express and PCI-X functions have configuration space past 0x100: what others
    // give there is not theirs (often a copy of the first 256 bytes) and is not walked.
    const bool extendedSpace =
        std::any_of(function.capabilities.begin(), function.capabilities.end(),
                    [](const Node& node) { return node.id == kExpressId || node.id == kPciXId; });
    if (extendedSpace)
        walkExtended(view, function);
    return function;
}

} // namespace

DecodedFunction DecodeFunction(const std::uint8_t* bytes, std::size_t count)
{
    return DecodeSome(bytes, count, nullptr);
}

DecodedFunction DecodeFunction(const std::uint8_t* bytes, std::size_t count, const RegisterFilter& wanted)
{
    return DecodeSome(bytes, count, &wanted);
}

} // namespace decode
