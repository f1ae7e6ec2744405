// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/saved_details.h"

#include "decode/decode_header.h"
#include "decode/format_text.h"
#include "decode/pci_registers.h"
#include "decode/system_facts.h"

#include <string_view>

namespace decode {
namespace {

constexpr unsigned kDeviceRegions = 6;
constexpr unsigned kBridgeRegions = 2;

// The command register's decoding enables, and a base address register's low bits.
constexpr std::uint32_t kCommandIo = 0x1;
constexpr std::uint32_t kCommandMemory = 0x2;
constexpr std::uint32_t kBarIoSpace = 0x1;
constexpr std::uint32_t kBarTypeShift = 1;
constexpr std::uint32_t kBarTypeMask = 0x3;
constexpr std::uint32_t kBarType64 = 0x2;
constexpr std::uint32_t kBarPrefetchable = 0x8;
constexpr std::uint32_t kIoAddressMask = ~std::uint32_t{0x3};
constexpr std::uint32_t kMemoryAddressMask = ~std::uint32_t{0xF};
constexpr std::uint32_t kRomEnable = 0x1;
constexpr std::uint32_t kRomAddressMask = ~std::uint32_t{0x7FF};

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The lines the text report writes for the same facts, split at their line breaks.
void AddLines(std::vector<std::string>& lines, const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.front() == '\t')
            line.remove_prefix(1);
        if (!line.empty())
            lines.emplace_back(line);
    }
}

std::string RegionLine(std::span<const std::uint8_t> bytes, unsigned region, unsigned regions, const std::string& size)
{
    const std::uint32_t command = Le32(bytes, reg::kCommand) & 0xFFFF;
    const std::uint32_t low = Le32(bytes, reg::kBaseAddress0 + 4 * region);
    std::string line = FormatText("Region %u: ", region);
    if ((low & kBarIoSpace) != 0) {
        line += FormatText("I/O ports at %04x", low & kIoAddressMask);
        if ((command & kCommandIo) == 0)
            line += " [disabled]";
    } else {
        static constexpr const char* kTypes[] = {"32-bit", "low-1M", "64-bit", "type 3"};
        const std::uint32_t type = low >> kBarTypeShift & kBarTypeMask;
        std::uint64_t address = low & kMemoryAddressMask;
        if (type == kBarType64 && region + 1 < regions)
            address |= std::uint64_t{Le32(bytes, reg::kBaseAddress0 + 4 * (region + 1))} << 32;
        line += FormatText("Memory at %08llx (%s, %sprefetchable)", static_cast<unsigned long long>(address),
                           kTypes[type], (low & kBarPrefetchable) != 0 ? "" : "non-");
        if ((command & kCommandMemory) == 0)
            line += " [disabled]";
    }
    return line + " [size=" + size + "]";
}

std::string RomLine(std::span<const std::uint8_t> bytes, std::size_t offset, const std::string& size)
{
    const std::uint32_t rom = Le32(bytes, offset);
    std::string line = FormatText("Expansion ROM at %08x", rom & kRomAddressMask);
    if ((rom & kRomEnable) == 0)
        line += " [disabled]";
    return line + " [size=" + size + "]";
}

// The lines of the regions whose sizes are known: only a header that says what they are can
// have them written.
void AddRegionLines(std::vector<std::string>& lines, std::span<const std::uint8_t> bytes,
                    const cfgsnap::FunctionFacts& facts)
{
    if (bytes.size() < reg::kHeaderEnd)
        return;
    const unsigned layout = bytes[reg::kHeaderType] & reg::kLayoutMask;
    if (layout != reg::kLayoutDevice && layout != reg::kLayoutBridge)
        return;
    const unsigned regions = layout == reg::kLayoutDevice ? kDeviceRegions : kBridgeRegions;
    for (unsigned region = 0; region < regions; ++region) {
        if (const auto size = RegionSizeText(&facts, region))
            lines.push_back(RegionLine(bytes, region, regions, *size));
    }
    if (const auto size = RegionSizeText(&facts, cfgsnap::kRomRegion))
        lines.push_back(
            RomLine(bytes, layout == reg::kLayoutDevice ? reg::kRomAddress : reg::kBridgeRomAddress, *size));
}

} // namespace

std::vector<std::string> SavedDetailLines(std::span<const std::uint8_t> bytes, const cfgsnap::FunctionFacts* facts)
{
    std::vector<std::string> lines;
    if (facts == nullptr)
        return lines;
    std::string text;
    AppendFactLinesAfterHeader(text, facts);
    AddLines(lines, text);
    AddRegionLines(lines, bytes, *facts);
    text.clear();
    AppendFactLinesAtEnd(text, facts);
    AddLines(lines, text);
    return lines;
}

} // namespace decode
