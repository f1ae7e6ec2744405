// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_content.h"

#include "browser/format_text.h"
#include "decode/render_function.h"

#include <algorithm>

namespace browser {
namespace {

constexpr std::size_t kBytesPerLine = 16;
// Every PCI function has at least this much configuration space; a function read only in part
// shows the rest as not read, as the device page does.
constexpr std::size_t kConventionalSpace = 256;
constexpr const char* kIndent = "  ";

std::string BitsText(const decode::Field& field)
{
    if (field.lowBit == field.highBit)
        return FormatText("bit %u", static_cast<unsigned>(field.lowBit));
    return FormatText("bits %u-%u", static_cast<unsigned>(field.lowBit), static_cast<unsigned>(field.highBit));
}

// A field in words: flags as on and off, since "+" and "-" are read out as punctuation.
std::string SpokenField(const decode::Field& field)
{
    if (field.flag)
        return field.name + (field.set() ? " on" : " off");
    return decode::FieldText(field);
}

DetailsNode FieldNode(const decode::Field& field)
{
    DetailsNode node;
    node.text = decode::FieldText(field) + " (" + BitsText(field) +
                (field.flag ? std::string(")") : FormatText(": 0x%llx)", static_cast<unsigned long long>(field.raw)));
    node.accessibleName = SpokenField(field) + ", " + BitsText(field);
    return node;
}

DetailsNode RegisterNode(const decode::Register& reg, const std::string& ownerName)
{
    const std::string name = reg.name.empty() ? ownerName : reg.name;
    DetailsNode node;
    node.text = name + FormatText(" (0x%03x): ", static_cast<unsigned>(reg.offset));
    node.accessibleName = name + FormatText(" at 0x%03x: ", static_cast<unsigned>(reg.offset));
    if (reg.fields.empty()) {
        const std::string value = FormatText("%0*llx", reg.size * 2, static_cast<unsigned long long>(reg.value));
        node.text += value;
        node.accessibleName += value;
    }
    for (std::size_t i = 0; i < reg.fields.size(); ++i) {
        node.text += (i > 0 ? " " : "") + decode::FieldText(reg.fields[i]);
        node.accessibleName += (i > 0 ? ", " : "") + SpokenField(reg.fields[i]);
        node.children.push_back(FieldNode(reg.fields[i]));
    }
    return node;
}

DetailsNode Line(std::string text)
{
    DetailsNode node;
    node.accessibleName = text;
    node.text = std::move(text);
    return node;
}

DetailsNode CapabilityNode(const decode::Node& cap)
{
    DetailsNode node;
    if (cap.kind == decode::NodeKind::ExtendedCapability) {
        node.text =
            FormatText("[%03x v%u] ", static_cast<unsigned>(cap.offset), static_cast<unsigned>(cap.version)) + cap.name;
        node.accessibleName =
            cap.name + FormatText(", extended capability %04x version %u at 0x%03x", static_cast<unsigned>(cap.id),
                                  static_cast<unsigned>(cap.version), static_cast<unsigned>(cap.offset));
    } else {
        node.text = FormatText("[%02x] ", static_cast<unsigned>(cap.offset)) + cap.name;
        node.accessibleName = cap.name + FormatText(", capability %02x at 0x%02x", static_cast<unsigned>(cap.id),
                                                    static_cast<unsigned>(cap.offset));
    }
    for (const decode::Register& reg : cap.registers)
        node.children.push_back(RegisterNode(reg, cap.name));
    if (!cap.known) {
        for (std::size_t at = 0; at < cap.bytes.size(); at += kBytesPerLine) {
            std::string text = FormatText("%03x:", static_cast<unsigned>(cap.offset + at));
            for (std::size_t i = at; i < std::min(cap.bytes.size(), at + kBytesPerLine); ++i)
                text += FormatText(" %02x", cap.bytes[i]);
            node.children.push_back(Line(std::move(text)));
        }
    }
    if (cap.cutOff)
        node.children.push_back(Line("<not read past here>"));
    return node;
}

const char* ListEndText(decode::ListEnd end)
{
    switch (end) {
    case decode::ListEnd::Loop:
        return "<chain looped>";
    case decode::ListEnd::IntoHeader:
        return "<chain broken: a pointer into the header>";
    case decode::ListEnd::PastRead:
        return "<chain broken: a structure past the bytes read>";
    case decode::ListEnd::TooMany:
        return "<chain too long>";
    case decode::ListEnd::Broken:
        return "<chain broken: a structure that reads as all ones>";
    case decode::ListEnd::NoList:
    case decode::ListEnd::EndOfList:
        break;
    }
    return nullptr;
}

DetailsNode ListNode(const char* title, const std::vector<decode::Node>& nodes, decode::ListEnd end)
{
    DetailsNode list = Line(title);
    for (const decode::Node& cap : nodes)
        list.children.push_back(CapabilityNode(cap));
    if (const char* text = ListEndText(end))
        list.children.push_back(Line(text));
    return list;
}

DetailsNode SpaceNode(std::span<const std::uint8_t> bytes, const std::string& notRead)
{
    const std::size_t read = bytes.size();
    const std::size_t shown = std::max(kConventionalSpace, (read + kBytesPerLine - 1) / kBytesPerLine * kBytesPerLine);
    DetailsNode space;
    space.text = FormatText("Configuration space (%zu bytes read)", read);
    space.accessibleName = space.text;
    for (std::size_t at = 0; at < shown; at += kBytesPerLine) {
        DetailsNode line;
        line.text = FormatText("%03zx:", at);
        line.accessibleName = FormatText("Bytes 0x%03zx to 0x%03zx:", at, at + kBytesPerLine - 1);
        if (at >= read) {
            line.text += " " + notRead;
            line.accessibleName += " " + notRead;
        } else {
            for (std::size_t i = at; i < at + kBytesPerLine; ++i) {
                const std::string byte = i < read ? FormatText(" %02x", bytes[i]) : " " + notRead;
                line.text += byte;
                line.accessibleName += byte;
                if (i >= read)
                    break;
            }
        }
        space.children.push_back(std::move(line));
    }
    return space;
}

void AppendText(std::string& out, const DetailsNode& node, std::size_t depth)
{
    for (std::size_t i = 0; i < depth; ++i)
        out += kIndent;
    out += node.text;
    out += '\n';
    for (const DetailsNode& child : node.children)
        AppendText(out, child, depth + 1);
}

} // namespace

std::vector<DetailsNode> BuildDetails(const decode::DecodedFunction& decoded, std::span<const std::uint8_t> bytes,
                                      const std::string& notRead)
{
    std::vector<DetailsNode> nodes;
    DetailsNode header = Line(decoded.header.name.empty() ? std::string("Header") : decoded.header.name);
    for (const decode::Register& reg : decoded.header.registers)
        header.children.push_back(RegisterNode(reg, header.text));
    if (decoded.header.cutOff)
        header.children.push_back(Line("<not read past here>"));
    nodes.push_back(std::move(header));
    nodes.push_back(ListNode("Capabilities", decoded.capabilities, decoded.capabilityEnd));
    if (bytes.size() > kConventionalSpace || !decoded.extended.empty())
        nodes.push_back(ListNode("Extended capabilities", decoded.extended, decoded.extendedEnd));
    nodes.push_back(SpaceNode(bytes, notRead));
    return nodes;
}

std::string CopyText(const DetailsNode& node)
{
    std::string out;
    AppendText(out, node, 0);
    return out;
}

std::string CopyAllText(const std::string& title, const std::vector<DetailsNode>& nodes)
{
    std::string out = title + "\n";
    for (const DetailsNode& node : nodes)
        AppendText(out, node, 1);
    return out;
}

} // namespace browser
