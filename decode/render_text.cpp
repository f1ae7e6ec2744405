// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/render_text.h"

#include <algorithm>

namespace decode {
namespace {

// The header's own 64 bytes: a list that points no further was not read past them.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kBytesPerLine = 16;

void AppendFields(std::string& out, const Register& reg)
{
    if (reg.fields.empty()) {
        AppendHex(out, reg.value, reg.size * 2);
        return;
    }
    for (std::size_t i = 0; i < reg.fields.size(); ++i) {
        if (i > 0)
            out += ' ';
        AppendFieldText(out, reg.fields[i]);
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
        for (const Register& reg : decoded.header.registers)
            AppendRegisterLine(out, reg, "\t");
        for (const Node& node : decoded.capabilities)
            AppendCapability(out, node);
        AppendListEnd(out, decoded.capabilityEnd, decoded.bytesRead);
        for (const Node& node : decoded.extended)
            AppendCapability(out, node);
        AppendListEnd(out, decoded.extendedEnd, decoded.bytesRead);
    }
    out += '\n';
}

} // namespace decode
