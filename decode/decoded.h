// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One function's configuration space decoded: its header, its capabilities and its extended
// capabilities, each a list of registers, each register a list of fields. The names are those
// `lspci -vvv` prints (registers before the colon, flags as `Name+`/`Name-`, valued fields with
// lspci's words), so that whoever knows lspci finds every field by the name they know. The
// tree holds plain values only; the text and JSON renderers, the pages' tooltips and the
// comparison of two buses all read it.

#include <cstdint>
#include <string>
#include <vector>

namespace decode {

struct Field {
    // Empty for a field that is the register's whole value in words, as lspci prints it after
    // the register's name alone ("Address: fee00000").
    std::string name;
    std::uint8_t lowBit = 0; // bit range inside its register, both ends included
    std::uint8_t highBit = 0;
    std::uint64_t raw = 0; // the bits themselves, shifted down
    // A flag is shown as `Name+` or `Name-`; any other field carries its meaning in words.
    bool flag = false;
    std::string meaning;
    // How the text layout joins name and meaning: "Speed 2.5GT/s", "Count=1/1", ':' for a colon
    // and a space ("Completion Timeout: Range ABCD"), and '\0' for nothing ("BAR0", "v1.0").
    char joiner = ' ';
    // A flag that reads `Name+` when its bit is clear (a power-management bridge's "B3").
    bool inverted = false;

    [[nodiscard]] bool set() const { return (raw != 0) != inverted; }
};

struct Register {
    // The name lspci prints before the colon. Empty for what lspci prints on the capability's
    // own line (an MSI structure's control bits, say): those fields belong to the capability.
    std::string name;
    std::uint16_t offset = 0; // in configuration space
    std::uint8_t size = 0;    // in bytes
    std::uint64_t value = 0;
    std::vector<Field> fields;
};

enum class NodeKind { Header, Capability, ExtendedCapability };

struct Node {
    NodeKind kind = NodeKind::Header;
    std::string name;     // "Power Management", "Express", "Advanced Error Reporting" ...
    std::uint16_t id = 0; // capability ID; 0 for the header
    std::uint16_t offset = 0;
    std::uint8_t version = 0; // of an extended capability (bits 16-19 of its header)
    bool known = true;        // false: an ID this library does not decode; see `bytes`
    std::vector<Register> registers;
    // For an unknown ID, the bytes of the structure that were read, up to the next structure
    // or the end of what was read, so that nothing is guessed and nothing is hidden.
    std::vector<std::uint8_t> bytes;
    // Registers of the structure that lie past the bytes read were left out.
    bool cutOff = false;
};

// Why a walk of a list ended.
enum class ListEnd {
    NoList,     // no list: Status bit 4 clear, or nothing past 0xFF was read
    EndOfList,  // a next pointer of 0
    Loop,       // a pointer led back to a structure already seen
    IntoHeader, // a pointer into the header (below 0x40, or below 0x100 for the extended list)
    PastRead,   // a structure beyond the bytes read
    TooMany,    // more structures than the space can hold (the extended list's limit)
    Broken,     // a structure header of all ones, as a failed read returns
};

struct DecodedFunction {
    std::size_t bytesRead = 0; // 64, 256 or 4096 as a rule; any count is taken
    Node header;
    std::vector<Node> capabilities;
    std::vector<Node> extended;
    ListEnd capabilityEnd = ListEnd::NoList;
    ListEnd extendedEnd = ListEnd::NoList;
};

// Every structure of a decoded function in the order it was read: the header, then the
// capability list, then the extended list.
inline std::vector<const Node*> AllNodes(const DecodedFunction& decoded)
{
    std::vector<const Node*> nodes{&decoded.header};
    nodes.reserve(1 + decoded.capabilities.size() + decoded.extended.size());
    for (const Node& node : decoded.capabilities)
        nodes.push_back(&node);
    for (const Node& node : decoded.extended)
        nodes.push_back(&node);
    return nodes;
}

} // namespace decode
