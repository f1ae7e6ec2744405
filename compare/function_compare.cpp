// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/bus_compare.h"

#include "decode/decode_function.h"

#include <algorithm>

namespace compare {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kHeaderEnd = 0x40;
constexpr std::size_t kStandardEnd = 0x100;
constexpr const char kPresent[] = "present";
constexpr const char kAbsent[] = "absent";

bool SameNode(const decode::Node& x, const decode::Node& y)
{
    return x.kind == y.kind && x.offset == y.offset && x.id == y.id;
}

std::vector<const decode::Node*> NodesOf(const decode::DecodedFunction& decoded)
{
    std::vector<const decode::Node*> nodes{&decoded.header};
    for (const decode::Node& node : decoded.capabilities)
        nodes.push_back(&node);
    for (const decode::Node& node : decoded.extended)
        nodes.push_back(&node);
    return nodes;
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
    void rawBytes()
    {
        const std::size_t both = m_covered.size();
        for (std::size_t at = 0; at < both;) {
            if (m_covered[at] || m_a[at] == m_b[at]) {
                ++at;
                continue;
            }
            const std::size_t lineEnd = std::min(both, (at / kBytesPerLine + 1) * kBytesPerLine);
            std::size_t end = at + 1;
            while (end < lineEnd && !m_covered[end] && m_a[end] != m_b[end])
                ++end;
            Change change;
            change.offset = static_cast<std::uint16_t>(at);
            for (std::size_t i = at; i < end; ++i) {
                if (i > at) {
                    change.before += ' ';
                    change.after += ' ';
                }
                decode::AppendHex(change.before, m_a[i], 2);
                decode::AppendHex(change.after, m_b[i], 2);
            }
            m_changes.push_back(std::move(change));
            at = end;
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
    if (std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(both), b.begin()))
        return {};
    const auto mismatch = std::mismatch(a.rbegin() + static_cast<std::ptrdiff_t>(a.size() - both), a.rend(),
                                        b.rbegin() + static_cast<std::ptrdiff_t>(b.size() - both));
    // Past the last byte that differs both sides are the same, so what lies beyond the header or
    // the first 256 bytes need not be decoded: most changes are the header's or a capability's,
    // and the extended list is most of a function's decoding.
    const auto last = static_cast<std::size_t>(a.rend() - mismatch.first) - 1;
    const std::size_t decoded = last < kHeaderEnd ? kHeaderEnd : last < kStandardEnd ? kStandardEnd : both;
    const decode::DecodedFunction x = decode::DecodeFunction(a.data(), std::min(decoded, both));
    const decode::DecodedFunction y = decode::DecodeFunction(b.data(), std::min(decoded, both));
    const std::vector<const decode::Node*> nodesA = NodesOf(x);
    const std::vector<const decode::Node*> nodesB = NodesOf(y);
    FunctionDiff diff(a, b, std::min(decoded, both));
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
    diff.rawBytes();
    return diff.take();
}

} // namespace compare
