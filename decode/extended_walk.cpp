// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/extended_walk.h"

#include "decode/capability_walk.h"
#include "decode/pci_registers.h"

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
constexpr std::uint8_t kExpressId = 0x10;
constexpr std::uint8_t kPciXId = 0x07;
// Structures lie on dword boundaries between 0x100 and 0x1000: a list longer than there are
// places visits one twice, so the loop check also bounds its length.
constexpr std::size_t kExtendedPlaces = (reg::kExtendedEnd - reg::kExtendedStart) / 4;

} // namespace

ExtendedList WalkExtendedCapabilities(const ConfigView& view)
{
    ExtendedList list;
    std::bitset<kExtendedPlaces> seen;
    std::size_t at = reg::kExtendedStart;
    if (!view.has(at, kHeaderBytes))
        return list;
    for (;;) {
        const std::uint32_t header = view.u32(at);
        if (header == 0) {
            // A function without extended capabilities leaves the first header zero.
            list.end = list.entries.empty() ? ListEnd::NoList : ListEnd::EndOfList;
            return list;
        }
        if (header == kAllOnes) {
            list.end = list.entries.empty() ? ListEnd::NoList : ListEnd::Broken;
            return list;
        }
        const std::size_t place = (at - reg::kExtendedStart) / 4;
        if (seen.test(place)) {
            list.end = ListEnd::Loop;
            return list;
        }
        seen.set(place);
        list.entries.push_back(
            ExtendedEntry{static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(header & 0xFFFF),
                          static_cast<std::uint8_t>((header >> kExtendedVersionShift) & kExtendedVersionMask)});
        const std::size_t next = (header >> kExtendedNextShift) & ~kPointerReserved;
        if (next == 0) {
            list.end = ListEnd::EndOfList;
            return list;
        }
        if (next < reg::kExtendedStart) {
            list.end = ListEnd::IntoHeader;
            return list;
        }
        if (!view.has(next, kHeaderBytes)) {
            list.end = ListEnd::PastRead;
            return list;
        }
        at = next;
    }
}

bool HasExtendedSpace(const ConfigView& view)
{
    std::array<std::uint8_t, kConfigBytes> config{};
    const std::size_t readable = std::min(view.size(), kConfigBytes);
    std::copy_n(view.bytes().begin(), readable, config.begin());
    const CapabilityList list = WalkCapabilities(config, readable);
    return std::any_of(list.entries.begin(), list.entries.end(), [](const Capability& capability) {
        return capability.id == kExpressId || capability.id == kPciXId;
    });
}

} // namespace decode
