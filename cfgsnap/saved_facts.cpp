// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/saved_facts.h"

#include "cfgsnap/cfgsnap_ioctl.h"

#include <charconv>
#include <string>

namespace cfgsnap {
namespace {

// Where the header keeps its base address registers, and how many each layout has.
constexpr std::size_t kBarOffset = 0x10;
constexpr std::size_t kHeaderTypeOffset = 0x0e;
constexpr std::uint8_t kHeaderTypeMask = 0x7f;
constexpr unsigned kNormalBars = 6;
constexpr unsigned kBridgeBars = 2;
constexpr std::uint32_t kBarIoSpace = 0x1;
constexpr std::uint32_t kBarMemoryTypeMask = 0x6;
constexpr std::uint32_t kBarMemory64 = 0x4;
constexpr std::uint32_t kBarIoAddressMask = ~std::uint32_t{0x3};
constexpr std::uint32_t kBarMemoryAddressMask = ~std::uint32_t{0xf};

constexpr std::string_view kSizeMark = "[size=";

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::optional<std::uint64_t> Number(std::string_view text, int base)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// The size in "[size=...]", anywhere in the line.
std::optional<std::uint64_t> LineSize(std::string_view line)
{
    const std::size_t mark = line.find(kSizeMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::size_t from = mark + kSizeMark.size();
    const std::size_t close = line.find(']', from);
    if (close == std::string_view::npos)
        return std::nullopt;
    return ParseListedSize(line.substr(from, close - from));
}

// "NUMA node 0" or "IOMMU group 12" among the comma-separated items of a "Flags:" line.
void FlagsItem(std::string_view item, FunctionFacts& facts)
{
    struct Item {
        std::string_view words;
        std::string_view key;
    };
    static constexpr Item kItems[] = {{"NUMA node ", fact::kNumaNode}, {"IOMMU group ", fact::kIommuGroup}};
    for (const Item& known : kItems) {
        if (StartsWith(item, known.words) && !Trim(item.substr(known.words.size())).empty())
            facts.set(known.key, kSourceSavedBus, Trim(item.substr(known.words.size())));
    }
}

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

} // namespace

std::optional<std::uint64_t> ParseListedSize(std::string_view text)
{
    static constexpr std::string_view kUnits = "KMGT";
    unsigned shift = 0;
    if (!text.empty()) {
        const std::size_t unit = kUnits.find(text.back());
        if (unit != std::string_view::npos) {
            shift = static_cast<unsigned>(10 * (unit + 1));
            text.remove_suffix(1);
        }
    }
    const auto count = Number(text, 10);
    if (!count || *count > (~std::uint64_t{0} >> shift))
        return std::nullopt;
    return *count << shift;
}

void SavedDetails::take(std::string_view line)
{
    // The function's own lines sit one tab in; deeper ones belong to a line above them.
    if (line.empty() || line.front() != '\t')
        return;
    line.remove_prefix(1);
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return;
    struct Labelled {
        std::string_view label;
        std::string_view key;
    };
    static constexpr Labelled kLabelled[] = {
        {"Kernel driver in use:", fact::kDriver}, {"Kernel modules:", fact::kModules},
        {"IOMMU group:", fact::kIommuGroup},      {"NUMA node:", fact::kNumaNode},
        {"Physical Slot:", fact::kPhySlot},       {"DeviceName:", fact::kLabel},
    };
    for (const Labelled& labelled : kLabelled) {
        if (StartsWith(line, labelled.label)) {
            m_facts.set(labelled.key, kSourceSavedBus, Trim(line.substr(labelled.label.size())));
            return;
        }
    }
    if (StartsWith(line, "Flags:")) {
        std::string_view items = line.substr(std::string_view("Flags:").size());
        while (!items.empty()) {
            const std::size_t comma = items.find(',');
            FlagsItem(Trim(items.substr(0, comma)), m_facts);
            items.remove_prefix(comma == std::string_view::npos ? items.size() : comma + 1);
        }
        return;
    }
    const auto size = LineSize(line);
    if (!size)
        return;
    if (StartsWith(line, "Expansion ROM at ")) {
        m_facts.set(RegionSizeKey(kRomRegion), kSourceSavedBus, std::to_string(*size));
        return;
    }
    if (StartsWith(line, "Region ")) {
        const std::size_t colon = line.find(':');
        const auto region = colon == std::string_view::npos ? std::nullopt : Number(line.substr(7, colon - 7), 10);
        if (region && *region < kRomRegion)
            m_facts.set(RegionSizeKey(static_cast<unsigned>(*region)), kSourceSavedBus, std::to_string(*size));
        return;
    }
    // `lspci -v`: the region by its address alone.
    const bool io = StartsWith(line, "I/O ports at ");
    if (!io && !StartsWith(line, "Memory at "))
        return;
    std::string_view address = line.substr(io ? 13 : 10);
    address = address.substr(0, address.find_first_of(" ["));
    if (const auto value = Number(address, 16))
        m_unplaced.push_back(UnplacedRegion{io, *value, *size});
}

FunctionFacts SavedDetails::finish(std::span<const std::uint8_t> header)
{
    FunctionFacts facts = std::move(m_facts);
    m_facts = FunctionFacts{};
    const std::vector<UnplacedRegion> unplaced = std::move(m_unplaced);
    m_unplaced.clear();
    if (unplaced.empty() || header.size() < kDeviceSpecificOffset)
        return facts;
    const std::uint8_t layout = header[kHeaderTypeOffset] & kHeaderTypeMask;
    const unsigned bars = layout == 0 ? kNormalBars : layout == 1 ? kBridgeBars : 0;
    for (unsigned i = 0; i < bars; ++i) {
        const std::uint32_t low = Le32(header, kBarOffset + 4 * i);
        const bool io = (low & kBarIoSpace) != 0;
        std::uint64_t address = io ? (low & kBarIoAddressMask) : (low & kBarMemoryAddressMask);
        const unsigned region = i;
        if (!io && (low & kBarMemoryTypeMask) == kBarMemory64 && i + 1 < bars)
            address |= static_cast<std::uint64_t>(Le32(header, kBarOffset + 4 * ++i)) << 32;
        if (address == 0)
            continue;
        for (const UnplacedRegion& line : unplaced) {
            if (line.io == io && line.address == address && !facts.find(RegionSizeKey(region)))
                facts.set(RegionSizeKey(region), kSourceSavedBus, std::to_string(line.size));
        }
    }
    return facts;
}

} // namespace cfgsnap
