// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Small helpers shared by the explanation files: header values and lines of text.

#include "browser/device_fields.h"
#include "browser/format_text.h"
#include "cfgsnap/function_facts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace browser::explain {

[[nodiscard]] inline std::uint8_t Byte(const cfgsnap::ScanRecord& record, std::size_t offset)
{
    return offset < cfgsnap::kConfigSpaceSize ? record.configSpace[offset] : 0;
}

// The header's layout, bits 0-6 of Header Type.
[[nodiscard]] inline unsigned HeaderLayout(const cfgsnap::ScanRecord& record)
{
    return Byte(record, 0x0E) & 0x7Fu;
}

[[nodiscard]] inline bool HasCapabilityList(const cfgsnap::ScanRecord& record)
{
    return (ConfigWord(record, 0x06) & 0x0010) != 0;
}

// "Name (offset 0x04): 0x0147", the first line of a register's explanation.
[[nodiscard]] inline std::string Heading(const char* name, std::size_t offset, std::uint32_t value, int digits)
{
    return FormatText("%s (offset 0x%02x): 0x%0*x", name, static_cast<unsigned>(offset), digits,
                      static_cast<unsigned>(value));
}

inline void AddLine(std::string& text, const std::string& line)
{
    if (!text.empty())
        text += '\n';
    text += line;
}

// A field of the page by its control: where it is in the header and what the page calls it.
struct FieldPlace {
    int controlId;
    std::size_t offset;
    int digits; // 2, 4 or 8 hexadecimal digits: 8, 16 or 32 bits
    const char* name;
};

// The base address registers, the CIS pointer, the ROM address and the reserved registers; of the
// configuration bytes, only the first `readable` were read. `facts`: what the system knows of the
// function (its regions' sizes), or null.
[[nodiscard]] std::string ExplainAddressField(const cfgsnap::ScanRecord& record, const FieldPlace& field,
                                              std::size_t readable, const cfgsnap::FunctionFacts* facts);

// When the header's layout is a bridge's and `field` is not what its type-0 name says there:
// what its bytes hold in that layout. Empty when the name fits.
[[nodiscard]] std::string ExplainOtherLayout(const cfgsnap::ScanRecord& record, const FieldPlace& field);

// What a PCI-to-PCI bridge's registers in the bytes [from, to) of its header mean: the buses
// behind it, its address windows, its Bridge Control bits. One line each, in that order.
[[nodiscard]] std::vector<std::string> BridgeMeanings(const cfgsnap::ScanRecord& record, std::size_t from,
                                                      std::size_t to);

} // namespace browser::explain
