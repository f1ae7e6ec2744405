// SPDX-License-Identifier: GPL-2.0-or-later
// The header's address registers explained: base addresses (with 64-bit pairs read as one
// address), the CardBus CIS pointer, the expansion ROM, the registers reserved in the type-0
// layout, and what a bridge's header holds where the page shows type-0 names.

#include "browser/explain_support.h"
#include "decode/capability_layout.h"
#include "decode/capability_walk.h"
#include "decode/decode_header.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace browser::explain {

using decode::Capability;
using decode::CapabilityLayout;
using decode::CapabilityList;
using decode::CapabilityName;
using decode::CapabilityRegister;
using decode::DescribeCapability;
using decode::kConfigBytes;
using decode::WalkCapabilities;
using decode::WalkEnd;

namespace {

constexpr const char* kSizeUnknown = "size not known: the source of this bus gives none, and it can only be learnt "
                                     "by writing all ones to the register, which this program never does.";

// The size of `region` as the system (or the saved bus) gives it, beside the address.
std::string sizeLine(const cfgsnap::FunctionFacts* facts, unsigned region)
{
    const cfgsnap::Fact* fact = facts != nullptr ? facts->find(cfgsnap::RegionSizeKey(region)) : nullptr;
    const auto size = facts != nullptr ? facts->regionSize(region) : std::nullopt;
    if (fact == nullptr || !size)
        return kSizeUnknown;
    if (*size == 0)
        return FormatText("Size: none, the system gives this register no region (%s).", fact->source.c_str());
    return FormatText("Size: %s (%s)", decode::SizeText(*size).c_str(), fact->source.c_str());
}

std::uint32_t dword(const cfgsnap::ScanRecord& record, std::size_t offset)
{
    return ConfigDword(record, offset);
}

// How many base address registers the header's layout has: 6, 2 for a PCI-to-PCI bridge.
unsigned baseAddressCount(const cfgsnap::ScanRecord& record)
{
    return HeaderLayout(record) == 1 ? 2 : 6;
}

bool startsWidePair(std::uint32_t value)
{
    return (value & 0x1) == 0 && ((value >> 1) & 0x3) == 0x2;
}

// Whether register `index` holds the upper half of a 64-bit address that the one before starts.
bool isUpperHalf(const cfgsnap::ScanRecord& record, unsigned index)
{
    bool upper = false;
    for (unsigned i = 0; i < index; ++i)
        upper = !upper && startsWidePair(dword(record, 0x10 + 4 * i));
    return upper;
}

void addMemoryAddress(std::string& text, std::uint32_t low, std::optional<std::uint32_t> high, const char* owner)
{
    AddLine(text, low & 0x8 ? FormatText("Prefetchable (bit 3 of %s set): reads have no side effects.", owner)
                            : FormatText("Not prefetchable (bit 3 of %s clear).", owner));
    const std::uint32_t base = low & 0xFFFFFFF0u;
    if (high) {
        const std::uint64_t address = static_cast<std::uint64_t>(*high) << 32 | base;
        AddLine(text, FormatText("Address: 0x%016llx", static_cast<unsigned long long>(address)));
        if (address == 0)
            AddLine(text, "Address 0: no address is assigned.");
    } else {
        AddLine(text, FormatText("Address: 0x%08x", base));
        if (base == 0)
            AddLine(text, "Address 0: the register is not implemented, or no address is assigned.");
    }
}

std::string baseAddress(const cfgsnap::ScanRecord& record, const FieldPlace& field, const cfgsnap::FunctionFacts* facts)
{
    const auto index = static_cast<unsigned>((field.offset - 0x10) / 4);
    const std::uint32_t value = dword(record, field.offset);
    std::string text = Heading(field.name, field.offset, value, 8);

    if (isUpperHalf(record, index)) {
        const std::uint32_t low = dword(record, field.offset - 4);
        AddLine(text, FormatText("The upper 32 bits of the 64-bit memory address that Base Address %u starts: "
                                 "Base Address %u and Base Address %u hold one address.",
                                 index - 1, index - 1, index));
        const std::string owner = FormatText("Base Address %u", index - 1);
        addMemoryAddress(text, low, value, owner.c_str());
        AddLine(text, sizeLine(facts, index - 1));
        return text;
    }
    if (value & 0x1) {
        AddLine(text, "I/O space (bit 0 set).");
        AddLine(text, FormatText("Address: 0x%08x (bits 2-31)", value & 0xFFFFFFFCu));
        AddLine(text, sizeLine(facts, index));
        return text;
    }
    std::optional<std::uint32_t> high;
    switch ((value >> 1) & 0x3) {
    case 0:
        AddLine(text, "Memory space (bit 0 clear), a 32-bit address (bits 1-2 = 00).");
        break;
    case 1:
        AddLine(text, "Memory space (bit 0 clear), to be placed below 1 MB (bits 1-2 = 01, a type of early PCI "
                      "revisions).");
        break;
    case 2:
        if (index + 1 < baseAddressCount(record)) {
            AddLine(text, FormatText("Memory space (bit 0 clear), a 64-bit address (bits 1-2 = 10): Base Address "
                                     "%u and Base Address %u hold one address.",
                                     index, index + 1));
            high = dword(record, field.offset + 4);
        } else {
            AddLine(text, "Memory space (bit 0 clear), a 64-bit address (bits 1-2 = 10), yet no base address "
                          "register follows to hold its upper half.");
        }
        break;
    default:
        AddLine(text, "Memory space (bit 0 clear), of the reserved type 11 (bits 1-2).");
        break;
    }
    addMemoryAddress(text, value, high, field.name);
    AddLine(text, sizeLine(facts, index));
    return text;
}

std::string cisPointer(const cfgsnap::ScanRecord& record, const FieldPlace& field)
{
    const std::uint32_t value = dword(record, field.offset);
    std::string text = Heading(field.name, field.offset, value, 8);
    if (value == 0) {
        AddLine(text, "0: the function has no Card Information Structure (only CardBus cards have one).");
        return text;
    }
    const unsigned space = value & 0x7;
    if (space == 0) {
        AddLine(text, FormatText("The Card Information Structure is in configuration space at offset 0x%x "
                                 "(bits 0-2 = 0).",
                                 value & 0xFFFFFFF8u));
    } else if (space <= 6) {
        AddLine(text, FormatText("The Card Information Structure is in the memory of Base Address %u (bits 0-2 = "
                                 "%u), at offset 0x%x.",
                                 space - 1, space, value & 0xFFFFFFF8u));
    } else {
        AddLine(text, FormatText("The Card Information Structure is in image %u of the expansion ROM (bits 0-2 = 7, "
                                 "bits 28-31), at offset 0x%x.",
                                 value >> 28, value & 0x0FFFFFF8u));
    }
    return text;
}

std::string romAddress(const cfgsnap::ScanRecord& record, const FieldPlace& field, const cfgsnap::FunctionFacts* facts)
{
    const std::uint32_t value = dword(record, field.offset);
    std::string text = Heading(field.name, field.offset, value, 8);
    if (value == 0) {
        AddLine(text, "0: the function has no expansion ROM, or no address is assigned to it.");
        return text;
    }
    AddLine(text, FormatText("Address: 0x%08x (bits 11-31)", value & 0xFFFFF800u));
    AddLine(text, value & 0x1 ? "Bit 0 (ROM Enable) set: the ROM answers at this address while Memory Space is "
                                "enabled in Command."
                              : "Bit 0 (ROM Enable) clear: the ROM does not answer.");
    AddLine(text, sizeLine(facts, cfgsnap::kRomRegion));
    return text;
}

std::string walkProblem(const CapabilityList& list, std::size_t readable)
{
    switch (list.end) {
    case WalkEnd::Loop:
        return FormatText("The list is broken: the pointer at 0x%02x leads back to 0x%02x.",
                          static_cast<unsigned>(list.stopAt), static_cast<unsigned>(list.stopPointer));
    case WalkEnd::IntoHeader:
        return FormatText("The list is broken: the pointer at 0x%02x gives 0x%02x, inside the header.",
                          static_cast<unsigned>(list.stopAt), static_cast<unsigned>(list.stopPointer));
    case WalkEnd::PastRecord:
        // Zeros stand in the bytes the driver did not read: a list there is unknown, not empty.
        return FormatText("The list cannot be followed: the pointer at 0x%02x gives 0x%02x, but the driver read "
                          "only the first %u bytes of this function.",
                          static_cast<unsigned>(list.stopAt), static_cast<unsigned>(list.stopPointer),
                          static_cast<unsigned>(std::min(readable, kConfigBytes)));
    default:
        return {};
    }
}

std::string reserved1(const cfgsnap::ScanRecord& record, const FieldPlace& field, std::size_t readable)
{
    const std::uint32_t value = dword(record, field.offset);
    std::string text = Heading(field.name, field.offset, value, 8);
    if (!HasCapabilityList(record)) {
        AddLine(text, "Reserved. Status bit 4 is clear, so this is no capabilities pointer.");
        return text;
    }
    const std::span<const std::uint8_t, kConfigBytes> config(record.configSpace);
    const CapabilityList list = WalkCapabilities(config, readable);
    const unsigned pointer = value & 0xFC;
    AddLine(text, FormatText("Bits 0-7: the Capabilities Pointer (Status bit 4 is set): the first capability "
                             "structure starts at 0x%02x.",
                             pointer));
    if (!list.entries.empty()) {
        std::string chain;
        for (const Capability& capability : list.entries) {
            if (!chain.empty())
                chain += ", ";
            chain += FormatText("0x%02x ", static_cast<unsigned>(capability.offset)) + CapabilityName(capability.id);
        }
        AddLine(text, "The list: " + chain + ".");
    }
    if (std::string problem = walkProblem(list, readable); !problem.empty())
        AddLine(text, problem);
    if (value & 0xFFFFFF03u)
        AddLine(text, "Some of the reserved bits (0-1 and 8-31) are set.");
    return text;
}

struct LayoutRegister {
    std::size_t offset;
    int digits;
    const char* name;
};

constexpr LayoutRegister kBridgeRegisters[] = {
    {0x18, 2, "Primary Bus Number"},
    {0x19, 2, "Secondary Bus Number"},
    {0x1A, 2, "Subordinate Bus Number"},
    {0x1B, 2, "Secondary Latency Timer"},
    {0x1C, 2, "I/O Base"},
    {0x1D, 2, "I/O Limit"},
    {0x1E, 4, "Secondary Status"},
    {0x20, 4, "Memory Base"},
    {0x22, 4, "Memory Limit"},
    {0x24, 4, "Prefetchable Memory Base"},
    {0x26, 4, "Prefetchable Memory Limit"},
    {0x28, 8, "Prefetchable Base Upper 32 Bits"},
    {0x2C, 8, "Prefetchable Limit Upper 32 Bits"},
    {0x30, 4, "I/O Base Upper 16 Bits"},
    {0x32, 4, "I/O Limit Upper 16 Bits"},
    {0x38, 8, "Expansion ROM Base Address"},
    {0x3E, 4, "Bridge Control"},
};

constexpr LayoutRegister kCardBusRegisters[] = {
    {0x10, 8, "CardBus Socket/ExCA Base Address"},
    {0x14, 2, "Capabilities Pointer"},
    {0x15, 2, "reserved"},
    {0x16, 4, "Secondary Status"},
    {0x18, 2, "PCI Bus Number"},
    {0x19, 2, "CardBus Bus Number"},
    {0x1A, 2, "Subordinate Bus Number"},
    {0x1B, 2, "CardBus Latency Timer"},
    {0x1C, 8, "Memory Base 0"},
    {0x20, 8, "Memory Limit 0"},
    {0x24, 8, "Memory Base 1"},
    {0x28, 8, "Memory Limit 1"},
    {0x2C, 8, "I/O Base 0"},
    {0x30, 8, "I/O Limit 0"},
    {0x34, 8, "I/O Base 1"},
    {0x38, 8, "I/O Limit 1"},
    {0x3E, 4, "Bridge Control"},
};

template <std::size_t N>
std::string otherLayout(const cfgsnap::ScanRecord& record, const FieldPlace& field,
                        const LayoutRegister (&registers)[N], const char* layoutName)
{
    const std::size_t width = static_cast<std::size_t>(field.digits) / 2;
    std::string lines;
    // Highest offset first, as the field shows its bytes.
    for (std::size_t i = N; i-- > 0;) {
        const LayoutRegister& reg = registers[i];
        const std::size_t size = static_cast<std::size_t>(reg.digits) / 2;
        if (reg.offset >= field.offset + width || reg.offset + size <= field.offset)
            continue;
        const std::uint32_t value = size == 1   ? Byte(record, reg.offset)
                                    : size == 2 ? ConfigWord(record, reg.offset)
                                                : ConfigDword(record, reg.offset);
        AddLine(lines, FormatText("  %s (offset 0x%02x): 0x%0*x", reg.name, static_cast<unsigned>(reg.offset),
                                  reg.digits, static_cast<unsigned>(value)));
    }
    if (lines.empty())
        return {};
    const std::uint32_t shown = field.digits == 2   ? Byte(record, field.offset)
                                : field.digits == 4 ? ConfigWord(record, field.offset)
                                                    : ConfigDword(record, field.offset);
    std::string text = Heading(field.name, field.offset, shown, field.digits);
    AddLine(text,
            FormatText("The type-0 name does not fit: in this header's layout (%s) these bytes hold", layoutName));
    text += '\n';
    text += lines;
    if (HeaderLayout(record) == 1) {
        for (const std::string& meaning : BridgeMeanings(record, field.offset, field.offset + width))
            AddLine(text, meaning);
    }
    return text;
}

} // namespace

std::string ExplainAddressField(const cfgsnap::ScanRecord& record, const FieldPlace& field, std::size_t readable,
                                const cfgsnap::FunctionFacts* facts)
{
    switch (field.offset) {
    case 0x28:
        return cisPointer(record, field);
    case 0x30:
        return romAddress(record, field, facts);
    case 0x34:
        return reserved1(record, field, readable);
    case 0x38: {
        std::string text = Heading(field.name, field.offset, dword(record, field.offset), 8);
        AddLine(text, "Reserved in a device's header.");
        return text;
    }
    default:
        return baseAddress(record, field, facts);
    }
}

std::string ExplainOtherLayout(const cfgsnap::ScanRecord& record, const FieldPlace& field)
{
    switch (HeaderLayout(record)) {
    case 1:
        // The two base addresses, the capabilities pointer and the interrupt bytes keep their place.
        if (field.offset < 0x18 || field.offset == 0x34)
            return {};
        return otherLayout(record, field, kBridgeRegisters, "1, a PCI-to-PCI bridge");
    case 2:
        return otherLayout(record, field, kCardBusRegisters, "2, a CardBus bridge");
    default:
        return {};
    }
}

} // namespace browser::explain
