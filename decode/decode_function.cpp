// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/decode_function.h"

#include "decode/capability_walk.h"
#include "decode/config_view.h"
#include "decode/decode_header.h"
#include "decode/extended_capabilities.h"
#include "decode/pci_registers.h"
#include "decode/standard_capabilities.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace decode {
namespace {

// An extended structure's header: ID in 0-15, version in 16-19, next offset in 20-31.
constexpr unsigned kExtendedVersionShift = 16;
constexpr unsigned kExtendedNextShift = 20;
constexpr std::uint32_t kExtendedVersionMask = 0xF;
constexpr std::uint32_t kPointerReserved = 0x3; // the low two bits of every pointer
constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::uint16_t kExpressId = 0x10;
constexpr std::uint16_t kPciXId = 0x07;
// Structures lie on dword boundaries between 0x100 and 0x1000: a list longer than there are
// places visits one twice, so the loop check also bounds its length.
constexpr std::size_t kExtendedPlaces = (reg::kExtendedEnd - reg::kExtendedStart) / 4;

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
    std::bitset<kExtendedPlaces> seen;
    std::size_t at = reg::kExtendedStart;
    if (!view.has(at, kHeaderBytes)) {
        function.extendedEnd = ListEnd::NoList;
        return;
    }
    for (;;) {
        const std::uint32_t header = view.u32(at);
        if (header == 0) {
            // A function without extended capabilities leaves the first header zero.
            function.extendedEnd = function.extended.empty() ? ListEnd::NoList : ListEnd::EndOfList;
            return;
        }
        if (header == kAllOnes) {
            function.extendedEnd = function.extended.empty() ? ListEnd::NoList : ListEnd::Broken;
            return;
        }
        const std::size_t place = (at - reg::kExtendedStart) / 4;
        if (seen.test(place)) {
            function.extendedEnd = ListEnd::Loop;
            return;
        }
        seen.set(place);
        Node node;
        node.kind = NodeKind::ExtendedCapability;
        node.id = static_cast<std::uint16_t>(header & 0xFFFF);
        node.version = static_cast<std::uint8_t>((header >> kExtendedVersionShift) & kExtendedVersionMask);
        node.offset = static_cast<std::uint16_t>(at);
        DecodeExtendedCapability(view, node);
        function.extended.push_back(std::move(node));

        const std::size_t next = (header >> kExtendedNextShift) & ~kPointerReserved;
        if (next == 0) {
            function.extendedEnd = ListEnd::EndOfList;
            return;
        }
        if (next < reg::kExtendedStart) {
            function.extendedEnd = ListEnd::IntoHeader;
            return;
        }
        if (!view.has(next, kHeaderBytes)) {
            function.extendedEnd = ListEnd::PastRead;
            return;
        }
        at = next;
    }
}

} // namespace

DecodedFunction DecodeFunction(const std::uint8_t* bytes, std::size_t count)
{
    DecodedFunction function;
    if (bytes == nullptr)
        count = 0;
    count = std::min(count, kExtendedConfigBytes);
    function.bytesRead = count;
    const ConfigView view(std::span<const std::uint8_t>(bytes, count));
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

} // namespace decode
