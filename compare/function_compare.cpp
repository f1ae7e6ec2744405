// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/bus_compare.h"

#include "decode/decode_function.h"

#include <algorithm>
#include <cstring>

namespace compare {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr const char kPresent[] = "present";
constexpr const char kAbsent[] = "absent";

bool SameNode(const decode::Node& x, const decode::Node& y)
{
    return x.kind == y.kind && x.offset == y.offset && x.id == y.id;
}

// The offsets where the bytes differ, in order. Most functions of two buses are equal, or differ
// in a few bytes: whole lines are compared first.
std::vector<std::uint16_t> DifferingBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    std::vector<std::uint16_t> differ;
    for (std::size_t line = 0; line < count; line += kBytesPerLine) {
        const std::size_t end = std::min(count, line + kBytesPerLine);
        if (std::memcmp(a + line, b + line, end - line) == 0)
            continue;
        for (std::size_t at = line; at < end; ++at) {
            if (a[at] != b[at])
                differ.push_back(static_cast<std::uint16_t>(at));
        }
    }
    return differ;
}

std::string StructureName(const decode::Node& node)
{
    return node.kind == decode::NodeKind::Header ? std::string() : node.name;
}

std::string HexValue(std::uint64_t value, int digits)
{
    std::string text;
    decode::AppendHex(text, value, digits);
    return text;
}

// A field's value as the change shows it: a flag with its sign, a valued field that lspci
// writes "Width x16" by its meaning alone (its name leads the change), any other whole.
std::string FieldValue(const decode::Field& field)
{
    if (!field.flag && !field.name.empty() && field.joiner == ' ')
        return field.meaning;
    return decode::FieldText(field);
}

class FunctionDiff {
public:
    FunctionDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t both)
        : m_a(a), m_b(b), m_covered(both, false)
    {
    }

    void node(const decode::Node& x, const decode::Node& y)
    {
        for (const decode::Register& reg : x.registers) {
            const auto other = std::find_if(y.registers.begin(), y.registers.end(), [&](const decode::Register& r) {
                return r.offset == reg.offset && r.size == reg.size && r.name == reg.name;
            });
            if (other != y.registers.end())
                registerPair(x, reg, *other);
        }
    }

    // A structure on one side only: its registers' bytes are told by that one line.
    void lone(const decode::Node& node, bool inA)
    {
        m_changes.push_back(
            {StructureName(node), node.offset, {}, {}, inA ? kPresent : kAbsent, inA ? kAbsent : kPresent});
        for (const decode::Register& reg : node.registers)
            cover(reg);
    }

    // The bytes no register of either side told of, a run of a line at a time.
    void rawBytes(const std::vector<std::uint16_t>& differ)
    {
        for (std::size_t i = 0; i < differ.size();) {
            const std::size_t at = differ[i];
            if (m_covered[at]) {
                ++i;
                continue;
            }
            const std::size_t lineEnd = (at / kBytesPerLine + 1) * kBytesPerLine;
            std::size_t end = at + 1;
            ++i;
            while (i < differ.size() && differ[i] == end && end < lineEnd && !m_covered[end]) {
                ++end;
                ++i;
            }
            Change change;
            change.offset = static_cast<std::uint16_t>(at);
            for (std::size_t k = at; k < end; ++k) {
                if (k > at) {
                    change.before += ' ';
                    change.after += ' ';
                }
                decode::AppendHex(change.before, m_a[k], 2);
                decode::AppendHex(change.after, m_b[k], 2);
            }
            m_changes.push_back(std::move(change));
        }
    }

    std::vector<Change> take() { return std::move(m_changes); }

private:
    void cover(const decode::Register& reg)
    {
        for (std::size_t i = reg.offset; i < std::min<std::size_t>(m_covered.size(), reg.offset + reg.size); ++i)
            m_covered[i] = true;
    }

    void registerPair(const decode::Node& node, const decode::Register& x, const decode::Register& y)
    {
        if (x.offset + x.size > m_covered.size())
            return;
        cover(x);
        if (std::equal(m_a.begin() + x.offset, m_a.begin() + x.offset + x.size, m_b.begin() + x.offset))
            return;
        bool told = false;
        for (const decode::Field& field : x.fields) {
            const auto other = std::find_if(y.fields.begin(), y.fields.end(), [&](const decode::Field& f) {
                return f.name == field.name && f.lowBit == field.lowBit;
            });
            if (other == y.fields.end())
                continue;
            const std::string before = FieldValue(field);
            const std::string after = FieldValue(*other);
            if (before == after)
                continue;
            m_changes.push_back({StructureName(node), node.offset, x.name, field.name, before, after});
            told = true;
        }
        // Bits no field names (reserved ones, or a register shown as a number): its whole value.
        if (!told)
            m_changes.push_back({StructureName(node),
                                 node.offset,
                                 x.name,
                                 {},
                                 HexValue(x.value, x.size * 2),
                                 HexValue(y.value, y.size * 2)});
    }

    const std::vector<std::uint8_t>& m_a;
    const std::vector<std::uint8_t>& m_b;
    std::vector<bool> m_covered;
    std::vector<Change> m_changes;
};

} // namespace

std::vector<Change> CompareFunction(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // What one side did not read is no change: both are decoded as far as both read.
    const std::size_t both = std::min({a.size(), b.size(), decode::kExtendedConfigBytes});
    if (std::memcmp(a.data(), b.data(), both) == 0)
        return {};
    const std::vector<std::uint16_t> differ = DifferingBytes(a.data(), b.data(), both);
    // Decoding is what a comparison costs: only the registers that hold a byte that differs are
    // made, the others are equal on both sides and have nothing to tell.
    const decode::RegisterFilter changed = [&differ](std::size_t begin, std::size_t end) {
        const auto first = std::lower_bound(differ.begin(), differ.end(), begin);
        return first != differ.end() && *first < end;
    };
    const decode::DecodedFunction x = decode::DecodeFunction(a.data(), both, changed);
    const decode::DecodedFunction y = decode::DecodeFunction(b.data(), both, changed);
    const std::vector<const decode::Node*> nodesA = decode::AllNodes(x);
    const std::vector<const decode::Node*> nodesB = decode::AllNodes(y);
    FunctionDiff diff(a, b, both);
    for (const decode::Node* node : nodesA) {
        const auto other =
            std::find_if(nodesB.begin(), nodesB.end(), [&](const decode::Node* n) { return SameNode(*node, *n); });
        if (other != nodesB.end())
            diff.node(*node, **other);
        else
            diff.lone(*node, true);
    }
    for (const decode::Node* node : nodesB) {
        const bool inA =
            std::any_of(nodesA.begin(), nodesA.end(), [&](const decode::Node* n) { return SameNode(*node, *n); });
        if (!inA)
            diff.lone(*node, false);
    }
    diff.rawBytes(differ);
    return diff.take();
}

} // namespace compare
