// SPDX-License-Identifier: GPL-2.0-or-later
// Every extended structure kept as its bytes, up to the next structure or the end of what was
// read, with none of its registers decoded.
#include "decode/extended_capabilities.h"

#include "decode/format_text.h"
#include "decode/pci_registers.h"

#include <algorithm>

namespace decode {
namespace {

constexpr unsigned kNextShift = 20;
constexpr std::uint32_t kPointerReserved = 0x3;

} // namespace

std::string ExtendedCapabilityName(std::uint16_t id)
{
    return FormatText("Extended Capability ID 0x%x", static_cast<unsigned>(id));
}

void DecodeExtendedCapability(const ConfigView& view, Node& node)
{
    node.name = ExtendedCapabilityName(node.id);
    node.known = false;
    const std::size_t begin = std::min<std::size_t>(node.offset, view.size());
    std::size_t end = std::min(view.size(), reg::kExtendedEnd);
    // The next structure in the list bounds this one when it lies above it.
    const std::size_t next = (view.u32(node.offset) >> kNextShift) & ~kPointerReserved;
    if (next > begin)
        end = std::min(end, next);
    end = std::max(end, begin);
    const auto bytes = view.bytes().subspan(begin, end - begin);
    node.bytes.assign(bytes.begin(), bytes.end());
}

} // namespace decode
