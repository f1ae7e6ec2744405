// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/render_text.h"

#include "decode/system_facts.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace decode {
namespace {

// The header's own 64 bytes: a list that points no further was not read past them.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kBytesPerLine = 16;

// The group name of a flag named "PME(D0)": "PME"; empty for any other field.
std::string_view GroupOf(const Field& field)
{
    const std::string_view name = field.name;
    const std::size_t open = name.find('(');
    if (!field.flag || open == std::string_view::npos || open == 0 || name.back() != ')')
        return {};
    return name.substr(0, open);
}

// The field at `at`, or the run of flags of one group that starts there written as lspci groups
// them, "PME(D0+,D1-,D2-,D3hot+,D3cold+)". Returns the index after what was written.
std::size_t AppendFieldGroup(std::string& out, const std::vector<Field>& fields, std::size_t at)
{
    const std::string_view group = GroupOf(fields[at]);
    std::size_t end = at + 1;
    while (!group.empty() && end < fields.size() && GroupOf(fields[end]) == group)
        ++end;
    if (end - at < 2) {
        AppendFieldText(out, fields[at]);
        return at + 1;
    }
    out += group;
    out += '(';
    for (std::size_t i = at; i < end; ++i) {
        if (i > at)
            out += ',';
        const std::string& name = fields[i].name;
        out.append(name, group.size() + 1, name.size() - group.size() - 2);
        out += fields[i].set() ? '+' : '-';
    }
    out += ')';
    return end;
}

void AppendFields(std::string& out, const Register& reg)
{
    if (reg.fields.empty()) {
        AppendHex(out, reg.value, reg.size * 2);
        return;
    }
    for (std::size_t i = 0; i < reg.fields.size();) {
        if (i > 0)
            out += ' ';
        i = AppendFieldGroup(out, reg.fields, i);
    }
}

void AppendRegisterLine(std::string& out, const Register& reg, const char* indent)
{
    out += indent;
    if (!reg.name.empty()) {
        out += reg.name;
        out += ": ";
    }
    AppendFields(out, reg);
    out += '\n';
}

// The bytes of a structure this library does not decode, in lines of 16 as lspci -x shows them.
void AppendBytes(std::string& out, const Node& node)
{
    for (std::size_t at = 0; at < node.bytes.size(); at += kBytesPerLine) {
        out += "\t\t";
        AppendHex(out, node.offset + at, 3);
        out += ':';
        for (std::size_t i = at; i < std::min(node.bytes.size(), at + kBytesPerLine); ++i) {
            out += ' ';
            AppendHex(out, node.bytes[i], 2);
        }
        out += '\n';
    }
}

void AppendCapability(std::string& out, const Node& node)
{
    out += "\tCapabilities: [";
    if (node.kind == NodeKind::ExtendedCapability) {
        AppendHex(out, node.offset, 3);
        out += " v";
        AppendDecimal(out, node.version);
    } else {
        AppendHex(out, node.offset, 2);
    }
    out += "] ";
    out += node.name;
    // What lspci prints on the capability's own line comes first, after a colon.
    const auto own = std::find_if(node.registers.begin(), node.registers.end(),
                                  [](const Register& reg) { return reg.name.empty(); });
    const Register* ownLine = own != node.registers.end() ? &*own : nullptr;
    if (ownLine != nullptr) {
        out += ": ";
        AppendFields(out, *ownLine);
    }
    out += '\n';
    for (const Register& reg : node.registers) {
        if (&reg != ownLine)
            AppendRegisterLine(out, reg, "\t\t");
    }
    if (!node.known)
        AppendBytes(out, node);
    if (node.cutOff)
        out += "\t\t<not read past here>\n";
}

// The region a header register describes: "Region 0" to "Region 5", and the expansion ROM.
std::optional<unsigned> RegionOf(const std::string& name)
{
    if (name == "Expansion ROM")
        return cfgsnap::kRomRegion;
    constexpr std::string_view kRegion = "Region ";
    if (name.size() == kRegion.size() + 1 && name.compare(0, kRegion.size(), kRegion) == 0 && name.back() >= '0' &&
        name.back() < '0' + static_cast<int>(cfgsnap::kRomRegion))
        return static_cast<unsigned>(name.back() - '0');
    return std::nullopt;
}

void AppendListEnd(std::string& out, ListEnd end, std::size_t bytesRead)
{
    switch (end) {
    case ListEnd::NoList:
    case ListEnd::EndOfList:
        return;
    case ListEnd::Loop:
        out += "\tCapabilities: <chain looped>\n";
        return;
    case ListEnd::IntoHeader:
        out += "\tCapabilities: <chain broken>\n";
        return;
    case ListEnd::PastRead:
        out += bytesRead <= kHeaderBytes ? "\tCapabilities: <access denied>\n" : "\tCapabilities: <chain broken>\n";
        return;
    case ListEnd::TooMany:
        out += "\tCapabilities: <chain too long>\n";
        return;
    case ListEnd::Broken:
        out += "\tCapabilities: <chain broken>\n";
        return;
    }
}

} // namespace

void AppendFunctionText(std::string& out, const RenderedFunction& function)
{
    out += SlotText(function.address, function.withDomain);
    if (!function.title.empty()) {
        out += ' ';
        out += function.title;
    }
    out += '\n';
    if (function.decoded != nullptr) {
        const DecodedFunction& decoded = *function.decoded;
        for (const Register& reg : decoded.header.registers) {
            AppendRegisterLine(out, reg, "\t");
            // The region's size where the source knows it, as lspci ends the line with it.
            if (const auto region = RegionOf(reg.name)) {
                if (const auto size = RegionSizeText(function.facts, *region)) {
                    out.pop_back();
                    out += " [size=" + *size + "]\n";
                }
            }
        }
        AppendFactLinesAfterHeader(out, function.facts);
        for (const Node& node : decoded.capabilities)
            AppendCapability(out, node);
        AppendListEnd(out, decoded.capabilityEnd, decoded.bytesRead);
        for (const Node& node : decoded.extended)
            AppendCapability(out, node);
        AppendListEnd(out, decoded.extendedEnd, decoded.bytesRead);
    }
    AppendFactLinesAtEnd(out, function.facts);
    out += '\n';
}

} // namespace decode
