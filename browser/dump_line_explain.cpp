// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/dump_line_explain.h"

#include "browser/format_text.h"
#include "decode/capability_layout.h"
#include "decode/decode_function.h"

#include <algorithm>
#include <vector>

namespace browser {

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

constexpr std::size_t kLineBytes = 4;

struct Structure {
    std::size_t start;
    std::size_t end; // one past its last byte, at most 256
    bool sizeKnown;
    bool cutOff; // its registers run on past the 256 bytes
    CapabilityLayout layout;
};

// The registers of `structure` that have bytes in the line, highest offset first.
std::string registersIn(const Structure& structure, std::size_t line)
{
    std::vector<const CapabilityRegister*> found;
    for (const CapabilityRegister& reg : structure.layout.registers) {
        const std::size_t from = structure.start + reg.offset;
        const std::size_t to = from + reg.size;
        if (from < line + kLineBytes && to > line && from < kConfigBytes)
            found.push_back(&reg);
    }
    std::string text;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (!text.empty())
            text += " / ";
        text += (*it)->name;
    }
    return text;
}

std::string describe(const Structure& structure, std::size_t line)
{
    const std::string registers = registersIn(structure, line);
    std::string text = structure.layout.name;
    if (structure.start != line)
        text += FormatText(" at 0x%02x", static_cast<unsigned>(structure.start));
    if (!registers.empty()) {
        // Only the record's last line can say that the rest lies beyond it.
        const bool last = line + kLineBytes >= kConfigBytes;
        return text + ", " + registers + (structure.cutOff && last ? " (the rest lies past the 256 bytes)" : "");
    }
    if (!structure.sizeKnown)
        return "perhaps still " + text + ", whose length its bytes do not give";
    return text;
}

std::string whyNoneHere(const CapabilityList& list)
{
    const auto at = static_cast<unsigned>(list.stopAt);
    const auto to = static_cast<unsigned>(list.stopPointer);
    switch (list.end) {
    case WalkEnd::NoList:
        return " (Status bit 4 is clear: the function lists no capabilities)";
    case WalkEnd::EndOfList:
        return {};
    case WalkEnd::Loop:
        return FormatText(" (the capability list is broken: the pointer at 0x%02x leads back to 0x%02x)", at, to);
    case WalkEnd::IntoHeader:
        return FormatText(" (the capability list is broken: the pointer at 0x%02x gives 0x%02x, inside the header)", at,
                          to);
    case WalkEnd::PastRecord:
        return FormatText(" (the capability list is broken: the pointer at 0x%02x gives 0x%02x, past the bytes read)",
                          at, to);
    }
    return {};
}

// "Speed 2.5GT/s, Width x4; TrErr- Train- ...": a register's values as lspci words them, the
// valued fields first, then its flags.
std::string readingOf(const decode::Register& reg)
{
    std::string values;
    std::string flags;
    for (const decode::Field& field : reg.fields) {
        if (field.flag) {
            if (!flags.empty())
                flags += ' ';
            flags += field.name + (field.set() ? '+' : '-');
            continue;
        }
        if (!values.empty())
            values += ", ";
        if (field.name.empty())
            values += field.meaning;
        else if (field.joiner == '\0')
            values += field.name + field.meaning;
        else if (field.joiner == ':')
            values += field.name + ": " + field.meaning;
        else
            values += field.name + field.joiner + field.meaning;
    }
    if (values.empty() || flags.empty())
        return values + flags;
    return values + "; " + flags;
}

// One line per register of the structures in the dump line that the decoding library read,
// "Link Status: Speed 2.5GT/s, Width x4; ...", under the name the first line gives it.
std::string readingsIn(const std::vector<Structure>& structures, const decode::DecodedFunction& decoded,
                       std::size_t line)
{
    std::string text;
    for (const Structure& structure : structures) {
        const decode::Node* node = nullptr;
        for (const decode::Node& candidate : decoded.capabilities) {
            if (candidate.offset == structure.start)
                node = &candidate;
        }
        if (node == nullptr || !node->known)
            continue;
        for (auto reg = structure.layout.registers.rbegin(); reg != structure.layout.registers.rend(); ++reg) {
            const std::size_t from = structure.start + reg->offset;
            if (from < line || from >= line + kLineBytes)
                continue;
            std::string reading;
            for (const decode::Register& decodedRegister : node->registers) {
                if (decodedRegister.offset != from || decodedRegister.fields.empty())
                    continue;
                const std::string part = readingOf(decodedRegister);
                if (!reading.empty() && !part.empty())
                    reading += "; ";
                reading += part;
            }
            if (!reading.empty())
                text += std::string("\n") + reg->name + ": " + reading;
        }
    }
    return text;
}

} // namespace

std::string ExplainDumpLine(std::span<const std::uint8_t, kConfigBytes> config, std::size_t lineOffset,
                            std::size_t readable)
{
    const std::string prefix = FormatText("0x%02x: ", static_cast<unsigned>(lineOffset));
    if (lineOffset + kLineBytes > kConfigBytes)
        return prefix + "outside the 256 bytes";
    readable = std::min(readable, kConfigBytes);
    if (lineOffset + kLineBytes > readable) {
        return prefix + FormatText("not read: the driver read only the first %u bytes of this function",
                                   static_cast<unsigned>(readable));
    }

    const CapabilityList list = WalkCapabilities(config, readable);
    std::vector<Structure> structures;
    for (const Capability& capability : list.entries) {
        CapabilityLayout layout = DescribeCapability(config, capability);
        const std::size_t start = capability.offset;
        std::size_t end = kConfigBytes;
        bool cutOff = false;
        if (layout.length) {
            end = start + *layout.length;
            cutOff = end > kConfigBytes;
        } else {
            // Without a size of its own it reaches at most to the next structure.
            for (const Capability& other : list.entries) {
                if (other.offset > start)
                    end = std::min<std::size_t>(end, other.offset);
            }
        }
        structures.push_back(
            {start, std::min(end, kConfigBytes), layout.length.has_value(), cutOff, std::move(layout)});
    }

    std::string text;
    const auto add = [&text](const std::string& part) {
        if (!text.empty())
            text += "; ";
        text += part;
    };
    // A CardBus bridge's header runs on past 0x40.
    if ((config[0x0E] & 0x7F) == 2 && lineOffset < 0x48) {
        add(lineOffset == 0x40 ? "CardBus bridge header, Subsystem ID / Subsystem Vendor ID"
                               : "CardBus bridge header, 16-bit PC Card Legacy Mode Base Address");
    }
    for (const Structure& structure : structures) {
        if (structure.start < lineOffset + kLineBytes && structure.end > lineOffset)
            add(describe(structure, lineOffset));
    }
    if (text.empty())
        return prefix + "in no capability structure" + whyNoneHere(list);
    const decode::DecodedFunction decoded = decode::DecodeFunction(config.data(), readable);
    return prefix + text + readingsIn(structures, decoded, lineOffset);
}

} // namespace browser
