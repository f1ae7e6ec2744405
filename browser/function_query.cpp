// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/function_query.h"

#include <charconv>
#include <vector>

namespace browser {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsHex(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool IsDecimal(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<std::uint32_t> Number(std::string_view text, int base, std::uint32_t most)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || value > most)
        return std::nullopt;
    return value;
}

std::vector<std::string_view> Split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t next = text.find(at, start);
        parts.push_back(text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos)
            return parts;
        start = next + 1;
    }
}

constexpr std::uint32_t kMostBus = 0xFF;
constexpr std::uint32_t kMostDomain = 0xFFFF;
constexpr std::uint32_t kMostDevice = 31;
constexpr std::uint32_t kMostFunction = 7;
constexpr std::uint32_t kMostBusNumber = 0xFFFFFF; // a domain's buses, as the driver numbers them

} // namespace

FunctionQuery::FunctionQuery(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    for (char c : text)
        m_needle.push_back(Lower(c));
    const std::string_view needle = m_needle;
    if (needle.empty())
        return;

    // "0:31:3": bus, device and function in decimal, as a page's tab reads.
    if (const auto parts = Split(needle, ':');
        parts.size() == 3 && IsDecimal(parts[0]) && IsDecimal(parts[1]) && IsDecimal(parts[2])) {
        const auto bus = Number(parts[0], 10, kMostBusNumber);
        const auto device = Number(parts[1], 10, kMostDevice);
        const auto function = Number(parts[2], 10, kMostFunction);
        if (bus && device && function)
            m_decimalAddress = Address{std::nullopt, *bus, *device, *function};
    }
    // "[dddd:]bb:dd.f" and "bb:" in hexadecimal, as lspci writes them.
    if (needle.size() >= 2 && needle.back() == ':' && IsHex(needle.substr(0, needle.size() - 1))) {
        if (const auto bus = Number(needle.substr(0, needle.size() - 1), 16, kMostBus))
            m_hexAddress = Address{std::nullopt, *bus, std::nullopt, std::nullopt};
    } else if (const std::size_t dot = needle.rfind('.'); dot != std::string_view::npos) {
        const auto parts = Split(needle.substr(0, dot), ':');
        const auto function = Number(needle.substr(dot + 1), 16, kMostFunction);
        if (function && (parts.size() == 2 || parts.size() == 3)) {
            const std::size_t first = parts.size() - 2;
            const auto bus = IsHex(parts[first]) ? Number(parts[first], 16, kMostBus) : std::nullopt;
            const auto device = IsHex(parts[first + 1]) ? Number(parts[first + 1], 16, kMostDevice) : std::nullopt;
            const auto domain = parts.size() == 3 && IsHex(parts[0]) ? Number(parts[0], 16, kMostDomain)
                                                                     : std::optional<std::uint32_t>();
            if (bus && device && (parts.size() == 2 || domain))
                m_hexAddress = Address{domain, *bus, *device, *function};
        }
    }
    // Identifiers and class codes.
    if (const auto parts = Split(needle, ':'); parts.size() == 2 && parts[1].size() == 4 && IsHex(parts[1]) &&
                                               (parts[0].empty() || (parts[0].size() == 4 && IsHex(parts[0])))) {
        m_device = static_cast<std::uint16_t>(*Number(parts[1], 16, 0xFFFF));
        if (!parts[0].empty())
            m_vendor = static_cast<std::uint16_t>(*Number(parts[0], 16, 0xFFFF));
    }
    if (needle.size() == 4 && IsHex(needle))
        m_anyId = static_cast<std::uint16_t>(*Number(needle, 16, 0xFFFF));
    if (needle.size() == 2 && IsHex(needle))
        m_baseClass = static_cast<std::uint8_t>(*Number(needle, 16, 0xFF));
}

bool FunctionQuery::matches(const FunctionFacts& facts) const
{
    if (m_needle.empty())
        return true;
    const auto atAddress = [&facts](const Address& address, bool wholeBusNumber) {
        const std::uint32_t bus = wholeBusNumber ? facts.busNumber : (facts.busNumber & kMostBus);
        if (bus != address.bus)
            return false;
        if (address.domain && (facts.busNumber >> 8) != *address.domain)
            return false;
        if (!wholeBusNumber && !address.domain && (facts.busNumber >> 8) != 0 && address.device)
            return false; // "bb:dd.f" names a function of domain 0, as lspci writes it
        return (!address.device || *address.device == facts.device) &&
               (!address.function || *address.function == facts.function);
    };
    if (m_decimalAddress && atAddress(*m_decimalAddress, true))
        return true;
    if (m_hexAddress && atAddress(*m_hexAddress, false))
        return true;
    if (m_device && *m_device == facts.deviceId && (!m_vendor || *m_vendor == facts.vendorId))
        return true;
    if (m_anyId && (*m_anyId == facts.vendorId || *m_anyId == facts.deviceId || *m_anyId == (facts.classCode >> 8)))
        return true;
    if (m_baseClass && *m_baseClass == (facts.classCode >> 16))
        return true;
    return facts.names.find(m_needle) != std::string::npos || facts.driver.find(m_needle) != std::string::npos;
}

void AddName(std::string& names, std::string_view name)
{
    if (name.empty())
        return;
    if (!names.empty())
        names.push_back('\n');
    for (char c : name)
        names.push_back(Lower(c));
}

} // namespace browser
