// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Builds the registers of one node from the bytes that were read. A register whose bytes were
// not all read is left out, and the node says it was cut off; its fields are then not made. One
// the view's filter turns down is left out as well, but is read for what depends on it.

#include "decode/config_view.h"
#include "decode/decoded.h"
#include "decode/format_text.h"

#include <string>

namespace decode {

class RegisterBuilder {
public:
    RegisterBuilder(const ConfigView& view, Node& node, std::string name, std::size_t offset, std::size_t size)
    {
        if (!view.has(offset, size)) {
            node.cutOff = true;
            return;
        }
        m_read = true;
        m_value = view.value(offset, size);
        // A register the view's filter turns down is read all the same, for what depends on it,
        // but neither it nor its fields are made.
        if (!view.wanted(offset, size))
            return;
        Register reg;
        reg.name = std::move(name);
        reg.offset = static_cast<std::uint16_t>(offset);
        reg.size = static_cast<std::uint8_t>(size);
        reg.value = m_value;
        node.registers.push_back(std::move(reg));
        m_node = &node;
        m_index = node.registers.size() - 1;
    }

    // Whether the register was read; nothing else is worth working out when not.
    [[nodiscard]] bool read() const { return m_read; }
    [[nodiscard]] std::uint64_t value() const { return m_value; }
    [[nodiscard]] std::uint64_t bits(unsigned low, unsigned high) const
    {
        const unsigned width = high - low + 1;
        const std::uint64_t mask = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        return (value() >> low) & mask;
    }
    [[nodiscard]] bool bit(unsigned at) const { return bits(at, at) != 0; }

    RegisterBuilder& flag(const char* name, unsigned at)
    {
        if (m_node)
            target().fields.push_back(
                Field{name, static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at), bits(at, at), true, {}, ' '});
        return *this;
    }
    // A flag that is set when its bit is clear ("B3+" for a clear B2_B3 bit); `raw` keeps the bit.
    RegisterBuilder& flagWhenClear(const char* name, unsigned at)
    {
        if (m_node)
            target().fields.push_back(Field{
                name, static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at), bits(at, at), true, {}, ' ', true});
        return *this;
    }
    RegisterBuilder& field(const char* name, unsigned low, unsigned high, std::string meaning, char joiner = ' ')
    {
        if (m_node)
            target().fields.push_back(Field{name, static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high),
                                            bits(low, high), false, std::move(meaning), joiner});
        return *this;
    }
    // A field shown as its number in decimal or in hexadecimal of `digits` digits.
    RegisterBuilder& number(const char* name, unsigned low, unsigned high, char joiner = ' ')
    {
        if (!m_node)
            return *this;
        return field(name, low, high, std::to_string(bits(low, high)), joiner);
    }
    RegisterBuilder& hex(const char* name, unsigned low, unsigned high, int digits, char joiner = ' ')
    {
        if (!m_node)
            return *this;
        return field(name, low, high, FormatText("%0*llx", digits, static_cast<unsigned long long>(bits(low, high))),
                     joiner);
    }

private:
    // By index: the node's list may grow while this builder is alive.
    [[nodiscard]] Register& target() const { return m_node->registers[m_index]; }

    Node* m_node = nullptr; // null when the register is not made
    std::size_t m_index = 0;
    bool m_read = false;
    std::uint64_t m_value = 0;
};

} // namespace decode
