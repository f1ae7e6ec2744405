// SPDX-License-Identifier: GPL-2.0-or-later
// A PCI-to-PCI bridge's header registers decoded as the PCI-to-PCI bridge architecture defines
// them: bus numbers, the I/O, memory and prefetchable memory windows it forwards, and Bridge
// Control.

#include "browser/explain_support.h"

namespace browser::explain {

namespace {

bool touches(std::size_t from, std::size_t to, std::size_t offset, std::size_t size)
{
    return offset < to && offset + size > from;
}

std::string ioWindow(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t base = Byte(record, 0x1C);
    const std::uint8_t limit = Byte(record, 0x1D);
    // A low nibble of 1 means 32-bit I/O addresses, with the upper halves at 0x30 and 0x32.
    const bool wide = (base & 0x0F) == 0x01;
    std::uint32_t from = static_cast<std::uint32_t>(base & 0xF0) << 8;
    std::uint32_t to = static_cast<std::uint32_t>(limit & 0xF0) << 8 | 0xFFF;
    if (wide) {
        from |= static_cast<std::uint32_t>(ConfigWord(record, 0x30)) << 16;
        to |= static_cast<std::uint32_t>(ConfigWord(record, 0x32)) << 16;
    }
    if (to < from)
        return "I/O window: none (the limit lies below the base).";
    return FormatText("I/O window (%s addresses): 0x%0*x to 0x%0*x forwarded to the secondary bus.",
                      wide ? "32-bit" : "16-bit", wide ? 8 : 4, from, wide ? 8 : 4, to);
}

std::string memoryWindow(const cfgsnap::ScanRecord& record)
{
    const std::uint32_t from = static_cast<std::uint32_t>(ConfigWord(record, 0x20) & 0xFFF0) << 16;
    const std::uint32_t to = static_cast<std::uint32_t>(ConfigWord(record, 0x22) & 0xFFF0) << 16 | 0xFFFFF;
    if (to < from)
        return "Memory window: none (the limit lies below the base).";
    return FormatText("Memory window: 0x%08x to 0x%08x forwarded to the secondary bus.", from, to);
}

std::string prefetchableWindow(const cfgsnap::ScanRecord& record)
{
    const std::uint16_t base = ConfigWord(record, 0x24);
    const std::uint16_t limit = ConfigWord(record, 0x26);
    const bool wide = (base & 0x000F) == 0x0001;
    std::uint64_t from = static_cast<std::uint64_t>(base & 0xFFF0) << 16;
    std::uint64_t to = static_cast<std::uint64_t>(limit & 0xFFF0) << 16 | 0xFFFFF;
    if (wide) {
        from |= static_cast<std::uint64_t>(ConfigDword(record, 0x28)) << 32;
        to |= static_cast<std::uint64_t>(ConfigDword(record, 0x2C)) << 32;
    }
    if (to < from)
        return "Prefetchable memory window: none (the limit lies below the base).";
    return FormatText("Prefetchable memory window (%s addresses): 0x%0*llx to 0x%0*llx forwarded to the secondary "
                      "bus.",
                      wide ? "64-bit" : "32-bit", wide ? 16 : 8, static_cast<unsigned long long>(from), wide ? 16 : 8,
                      static_cast<unsigned long long>(to));
}

std::string bridgeControl(const cfgsnap::ScanRecord& record)
{
    static constexpr const char* kBits[] = {
        "Parity Error Response",
        "SERR# Enable",
        "ISA Enable",
        "VGA Enable",
        "VGA 16-bit Decode",
        "Master Abort Mode",
        "Secondary Bus Reset",
        "Fast Back-to-Back",
        "Primary Discard Timeout",
        "Secondary Discard Timeout",
        "Discard Timer Status",
        "Discard Timer SERR# Enable",
    };
    const std::uint16_t value = ConfigWord(record, 0x3E);
    std::string set;
    for (unsigned bit = 0; bit < 16; ++bit) {
        if (!(value & (1u << bit)))
            continue;
        if (!set.empty())
            set += ", ";
        set += bit < std::size(kBits) ? FormatText("%u %s", bit, kBits[bit]) : FormatText("%u reserved", bit);
    }
    return "Bridge Control bits set: " + (set.empty() ? std::string("none") : set) + ".";
}

} // namespace

std::vector<std::string> BridgeMeanings(const cfgsnap::ScanRecord& record, std::size_t from, std::size_t to)
{
    std::vector<std::string> lines;
    if (touches(from, to, 0x18, 3)) {
        const unsigned secondary = Byte(record, 0x19);
        const unsigned subordinate = Byte(record, 0x1A);
        lines.push_back(FormatText("Bus numbers: the bridge sits on bus %u; buses %u to %u lie behind it.",
                                   Byte(record, 0x18), secondary, subordinate));
    }
    if (touches(from, to, 0x1C, 2) || touches(from, to, 0x30, 4))
        lines.push_back(ioWindow(record));
    if (touches(from, to, 0x20, 4))
        lines.push_back(memoryWindow(record));
    if (touches(from, to, 0x24, 12))
        lines.push_back(prefetchableWindow(record));
    if (touches(from, to, 0x3E, 2))
        lines.push_back(bridgeControl(record));
    return lines;
}

} // namespace browser::explain
