// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The bytes of one function's configuration space that were read, with little-endian reads
// that never look past them: a value that was not read reads as absent.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace decode {

class ConfigView {
public:
    // Which registers to make, asked with the offset of a register's first byte and of the byte
    // past it; null: all of them.
    using RegisterFilter = std::function<bool(std::size_t begin, std::size_t end)>;

    explicit ConfigView(std::span<const std::uint8_t> bytes, const RegisterFilter* wanted = nullptr)
        : m_bytes(bytes), m_wanted(wanted)
    {
    }

    // Whether the register of `length` bytes at `offset` is to be made at all.
    [[nodiscard]] bool wanted(std::size_t offset, std::size_t length) const
    {
        return m_wanted == nullptr || (*m_wanted)(offset, offset + length);
    }

    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] bool has(std::size_t offset, std::size_t length) const
    {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    // The value of `length` bytes (1 to 8) at `offset`, or 0 when they were not all read.
    [[nodiscard]] std::uint64_t value(std::size_t offset, std::size_t length) const
    {
        if (!has(offset, length))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = length; i-- > 0;)
            value = value << 8 | m_bytes[offset + i];
        return value;
    }
    [[nodiscard]] std::uint8_t u8(std::size_t offset) const { return static_cast<std::uint8_t>(value(offset, 1)); }
    [[nodiscard]] std::uint16_t u16(std::size_t offset) const { return static_cast<std::uint16_t>(value(offset, 2)); }
    [[nodiscard]] std::uint32_t u32(std::size_t offset) const { return static_cast<std::uint32_t>(value(offset, 4)); }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return m_bytes; }

private:
    std::span<const std::uint8_t> m_bytes;
    const RegisterFilter* m_wanted;
};

} // namespace decode
