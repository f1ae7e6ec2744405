// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the index page's Find field matches: a function's address in any usual form ("0:31:3" as
// its page tab says, "00:1f.3", "0000:00:1f.3", a bus alone as "02:"), its vendor or device
// identifier ("8086", "8086:10d3", ":10d3"), its class code ("0c03", "0c"), or a part of any of
// its names or the name of the driver bound to it, without regard to case. The text is read once; each function is then
// matched without allocating, so that tens of thousands are filtered within a frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace browser {

// What a function is matched on. `names` holds its names, lower-case, one after another with a
// line break between them.
struct FunctionFacts {
    std::uint32_t busNumber = 0; // domain * 256 + bus, as the driver gives it
    std::uint8_t device = 0;
    std::uint8_t function = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t deviceId = 0;
    std::uint32_t classCode = 0; // class, subclass, programming interface
    std::string names;
    // The driver bound to it, lower-case, as the system or the saved bus says; empty when none
    // is bound or it is not known (yet).
    std::string driver;
};

class FunctionQuery {
public:
    // An empty (or blank) text matches every function.
    explicit FunctionQuery(std::string_view text);

    [[nodiscard]] bool matchesAll() const { return m_needle.empty(); }
    [[nodiscard]] bool matches(const FunctionFacts& facts) const;

private:
    struct Address {
        std::optional<std::uint32_t> domain;
        std::uint32_t bus = 0;
        std::optional<unsigned> device;
        std::optional<unsigned> function;
    };
    std::string m_needle; // lower-case, trimmed
    std::optional<Address> m_decimalAddress;
    std::optional<Address> m_hexAddress;
    std::optional<std::uint16_t> m_vendor;   // of "vvvv:dddd"
    std::optional<std::uint16_t> m_device;   // of "vvvv:dddd" or ":dddd"
    std::optional<std::uint16_t> m_anyId;    // "xxxx": a vendor, a device or a class and subclass
    std::optional<std::uint8_t> m_baseClass; // "xx"
};

// Appends `name` to `names` lower-case, after a line break when `names` is not empty.
void AddName(std::string& names, std::string_view name);

} // namespace browser
