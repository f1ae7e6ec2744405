// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced Allocation: fixed resources listed entry by entry instead of in base address
// registers. Each entry gives its own size, so the walk through them trusts none: it stops at
// the structure's end as the list gives it and at the bytes read.
#include "decode/standard_family.h"

#include "decode/register_builder.h"

namespace decode::std_cap {
namespace {

constexpr std::size_t kEntryCount = 0x02; // 6 bits
constexpr std::size_t kFirstEntry = 0x04;
constexpr std::size_t kBridgeBuses = 0x04; // a bridge's: fixed secondary and subordinate bus
constexpr std::size_t kBridgeFirstEntry = 0x08;
constexpr unsigned kBaseIs64Bit = 1;   // bit 1 of the base and of the maximum offset
constexpr unsigned kEntrySizeBits = 2; // entry size in dwords after the header: bits 0-2

std::string property(unsigned code, bool secondary)
{
    switch (code) {
    case 0x00:
        return "memory space, non-prefetchable";
    case 0x01:
        return "memory space, prefetchable";
    case 0x02:
        return "I/O space";
    case 0x03:
        return "VF memory space, prefetchable";
    case 0x04:
        return "VF memory space, non-prefetchable";
    case 0x05:
        return "allocation behind bridge, non-prefetchable memory";
    case 0x06:
        return "allocation behind bridge, prefetchable memory";
    case 0x07:
        return "allocation behind bridge, I/O space";
    case 0xFD:
        return "memory space resource unavailable for use";
    case 0xFE:
        return "I/O space resource unavailable for use";
    case 0xFF:
        return secondary ? "entry unavailable for use, PrimaryProperties should be used" : "entry unavailable for use";
    default:
        return FormatText("[%02x]", code);
    }
}

std::string indicator(unsigned code)
{
    if (code <= 5)
        return FormatText("BAR %u", code);
    if (code == 6)
        return "resource behind function";
    if (code == 7)
        return "not indicated";
    if (code == 8)
        return "expansion ROM";
    if (code <= 14)
        return FormatText("VF-BAR %u", code - 9);
    return "reserved";
}

} // namespace

void DecodeEnhancedAllocation(Context& c)
{
    c.node.name = "Enhanced Allocation (EA)";
    RegisterBuilder line(c.view, c.node, "", c.at(kEntryCount), 1);
    line.number("NumEntries", 0, 5, '=');
    if (!line.read())
        return;
    std::size_t entry = c.at(kFirstEntry);
    if (c.layout == 1) {
        RegisterBuilder buses(c.view, c.node, "", c.at(kBridgeBuses), 2);
        buses.number("secondary", 0, 7, '=').number("subordinate", 8, 15, '=');
        entry = c.at(kBridgeFirstEntry);
    }
    const auto count = static_cast<unsigned>(line.bits(0, 5));
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = "Entry " + std::to_string(i);
        RegisterBuilder header(c.view, c.node, name, entry, 4);
        if (!header.read())
            return;
        const auto dwords = static_cast<unsigned>(header.bits(0, kEntrySizeBits));
        header.flag("Enable", 31)
            .flag("Writable", 30)
            .number("EntrySize", 0, kEntrySizeBits, '=')
            .field("BAR Equivalent Indicator", 4, 7, indicator(static_cast<unsigned>(header.bits(4, 7))), ':')
            .field("PrimaryProperties", 8, 15, property(static_cast<unsigned>(header.bits(8, 15)), false), ':')
            .field("SecondaryProperties", 16, 23, property(static_cast<unsigned>(header.bits(16, 23)), true), ':');
        // The base, the maximum offset and their upper halves, as many dwords as the entry says.
        const std::size_t base = entry + 4;
        if (dwords >= 2 && c.view.has(base, 8)) {
            RegisterBuilder low(c.view, c.node, "Base", base, 4);
            RegisterBuilder maxLow(c.view, c.node, "MaxOffset", base + 4, 4);
            // A set bit 1 says an upper dword follows: the base's first, then the offset's.
            std::size_t upper = base + 8;
            std::string baseText;
            if (low.bit(kBaseIs64Bit)) {
                baseText = FormatText("%x", static_cast<unsigned>(c.view.u32(upper)));
                upper += 4;
            }
            std::string maxText;
            if (maxLow.bit(kBaseIs64Bit))
                maxText = FormatText("%x", static_cast<unsigned>(c.view.u32(upper)));
            // The low two bits are flags: the base's read as 0, the offset's as 1.
            low.field("", 2, 31, baseText + FormatText("%08x", static_cast<unsigned>(low.value() & ~3u)));
            maxLow.field("", 2, 31, maxText + FormatText("%08x", static_cast<unsigned>(maxLow.value() | 3u)));
        }
        entry = base + 4u * dwords;
        if (entry >= c.end)
            return;
    }
}

} // namespace decode::std_cap
