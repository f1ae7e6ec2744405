// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/dump_parser.h"

#include "platform/win32_errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>

namespace cfgsnap {
namespace {

// Configuration space as far as `lspci -xxxx` shows it; the record keeps the first 256 bytes.
constexpr std::size_t kExtendedSpaceSize = kExtendedConfigSpaceSize;
constexpr std::size_t kBytesPerLine = 16;
// Longer numbers are no address or offset that lspci writes; they also could not be held.
constexpr std::size_t kMaxDigits = 8;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t HexRun(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && HexValue(text[end]) >= 0)
        ++end;
    return end - from;
}

std::uint64_t HexNumber(std::string_view digits)
{
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 16 + static_cast<unsigned>(HexValue(c));
    return value;
}

std::string Hex(std::uint64_t value, int width)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llx", width, static_cast<unsigned long long>(value));
    return text;
}

bool IsBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Allowed sizes of one function's configuration space: the header (`-x`), the header of a
// CardBus bridge (`-x` reads it whole), the full space (`-xxx`), the extended space (`-xxxx`).
bool IsDumpSize(std::size_t bytes)
{
    return bytes == 64 || bytes == 128 || bytes == 256 || bytes == kExtendedSpaceSize;
}

// The number of line breaks at the start of `bytes`, eight at a time: a file of nothing but
// empty lines must not cost a step per line.
std::size_t EmptyLines(std::string_view bytes)
{
    constexpr std::uint64_t kBreaks = 0x0a0a0a0a0a0a0a0aull;
    std::size_t count = 0;
    while (bytes.size() - count >= sizeof kBreaks) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + count, sizeof word);
        if (word != kBreaks)
            break;
        count += sizeof word;
    }
    while (count < bytes.size() && bytes[count] == '\n')
        ++count;
    return count;
}

constexpr std::uint64_t MakeKey(std::uint64_t domain, std::uint64_t bus, std::uint64_t device, std::uint64_t function)
{
    return domain << 16 | bus << 8 | device << 3 | function;
}

} // namespace

std::string FormatAddress(std::uint64_t key)
{
    return Hex(key >> 16, 4) + ":" + Hex((key >> 8) & 0xff, 2) + ":" + Hex((key >> 3) & 0x1f, 2) + "." +
           std::to_string(key & 7);
}

bool DumpParser::refuse(std::uint32_t error, std::uint64_t line, std::string what)
{
    if (!m_refusal)
        m_refusal = DumpRefusal{error, line, std::move(what)};
    m_partial.clear();
    m_partial.shrink_to_fit();
    m_functions.clear();
    m_functions.shrink_to_fit();
    m_extended.clear();
    m_extended.shrink_to_fit();
    m_facts.clear();
    m_facts.shrink_to_fit();
    m_details = SavedDetails{};
    return false;
}

bool DumpParser::feed(std::string_view bytes)
{
    if (m_refusal || m_finished)
        return false;
    while (!bytes.empty()) {
        if (m_partial.empty()) {
            // Outside a function empty lines mean nothing; inside one the first ends it.
            std::size_t empty = EmptyLines(bytes);
            if (empty > 0 && m_inFunction) {
                if (!takeLine({}))
                    return false;
                --empty;
                bytes.remove_prefix(1);
            }
            m_line += empty;
            bytes.remove_prefix(empty);
            if (bytes.empty())
                break;
        }
        const std::size_t newline = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, newline);
        // One more than the longest line, for the carriage return of a file saved on Windows.
        if (m_partial.size() + piece.size() > kMaxLineLength + 1)
            return refuse(win32::ERROR_INVALID_DATA, m_line + 1,
                          "the line is longer than " + std::to_string(kMaxLineLength) + " characters");
        if (newline == std::string_view::npos) {
            m_partial.append(piece);
            return true;
        }
        bool taken = false;
        if (m_partial.empty()) {
            taken = takeLine(piece);
        } else {
            m_partial.append(piece);
            taken = takeLine(m_partial);
            m_partial.clear();
        }
        if (!taken)
            return false;
        bytes.remove_prefix(newline + 1);
    }
    return true;
}

bool DumpParser::takeLine(std::string_view line)
{
    ++m_line;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kMaxLineLength)
        return refuse(win32::ERROR_INVALID_DATA, m_line,
                      "the line is longer than " + std::to_string(kMaxLineLength) + " characters");
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return refuse(win32::ERROR_INVALID_DATA, m_line,
                          "binary data (byte 0x" + Hex(byte, 2) + " in column " + std::to_string(i + 1) + ")");
    }

    if (IsBlank(line))
        return m_inFunction ? endFunction() : true;
    if (line[0] == ' ' || line[0] == '\t') {
        // The detail lines of `lspci -v` sit between the address line and the bytes.
        if (m_inFunction && m_bytes == 0) {
            m_details.take(line);
            return true;
        }
        return refuse(win32::ERROR_INVALID_DATA, m_line,
                      m_inFunction ? "an indented line among the configuration bytes"
                                   : "an indented line that belongs to no function");
    }
    const std::size_t digits = HexRun(line, 0);
    if (digits > 0 && digits < line.size() && line[digits] == ':') {
        if (digits + 1 == line.size() || line[digits + 1] == ' ')
            return bytesLine(line);
        if (HexValue(line[digits + 1]) >= 0)
            return addressLine(line);
    }
    return refuse(win32::ERROR_INVALID_DATA, m_line, "not a line of an lspci -x, -xxx or -xxxx listing");
}

bool DumpParser::addressLine(std::string_view line)
{
    if (m_inFunction && !endFunction())
        return false;

    // [domain:]bus:device.function, then a blank and the name, or nothing.
    std::string_view fields[3];
    std::size_t count = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t digits = HexRun(line, at);
        if (digits == 0 || digits > kMaxDigits || count == 3 || at + digits >= line.size())
            return refuse(win32::ERROR_INVALID_DATA, m_line, "not a valid function address");
        fields[count++] = line.substr(at, digits);
        at += digits;
        const char separator = line[at++];
        if (separator == '.')
            break;
        if (separator != ':')
            return refuse(win32::ERROR_INVALID_DATA, m_line, "not a valid function address");
    }
    const std::size_t functionDigits = HexRun(line, at);
    const std::string_view functionText = line.substr(at, functionDigits);
    at += functionDigits;
    if (count < 2 || functionDigits == 0 || functionDigits > kMaxDigits || (at < line.size() && line[at] != ' '))
        return refuse(win32::ERROR_INVALID_DATA, m_line, "not a valid function address");

    const std::string_view domainText = count == 3 ? fields[0] : std::string_view("0");
    const std::string_view busText = fields[count - 2];
    const std::string_view deviceText = fields[count - 1];
    const std::uint64_t domain = HexNumber(domainText);
    const std::uint64_t bus = HexNumber(busText);
    const std::uint64_t device = HexNumber(deviceText);
    const std::uint64_t function = HexNumber(functionText);
    if (domain > 0xffff)
        return refuse(win32::ERROR_INVALID_DATA, m_line, "domain " + std::string(domainText) + " is above ffff");
    if (bus > 0xff)
        return refuse(win32::ERROR_INVALID_DATA, m_line, "bus " + std::string(busText) + " is above ff");
    if (device > 0x1f)
        return refuse(win32::ERROR_INVALID_DATA, m_line, "device " + std::string(deviceText) + " is above 1f");
    if (function > 7)
        return refuse(win32::ERROR_INVALID_DATA, m_line, "function " + std::string(functionText) + " is above 7");

    Function entry{MakeKey(domain, bus, device, function), m_line, ScanRecord{}};
    entry.record.slotNumber = MakeSlotNumber(static_cast<unsigned>(device), static_cast<unsigned>(function));
    entry.record.busNumber = static_cast<std::uint32_t>(domain * 256 + bus);
    m_functions.push_back(entry);
    m_inFunction = true;
    m_bytes = 0;
    return true;
}

bool DumpParser::bytesLine(std::string_view line)
{
    if (!m_inFunction)
        return refuse(win32::ERROR_INVALID_DATA, m_line,
                      "configuration bytes that belong to no function (no address line above them)");
    const std::size_t digits = HexRun(line, 0);
    const std::string_view offsetText = line.substr(0, digits);
    const std::uint64_t offset = digits > kMaxDigits ? kExtendedSpaceSize : HexNumber(offsetText);
    if (offset >= kExtendedSpaceSize)
        return refuse(win32::ERROR_INVALID_DATA, m_line,
                      "offset " + std::string(offsetText) + " lies beyond the 4096 bytes of configuration space");
    if (offset % kBytesPerLine != 0)
        return refuse(win32::ERROR_INVALID_DATA, m_line,
                      "offset " + std::string(offsetText) + " does not begin a line of 16 bytes");
    if (offset < m_bytes)
        return refuse(win32::ERROR_INVALID_DATA, m_line,
                      "the line for offset " + Hex(offset, 2) + " comes a second time");
    if (offset > m_bytes)
        return refuse(win32::ERROR_INVALID_DATA, m_line, "the line for offset " + Hex(m_bytes, 2) + " is missing");

    // Exactly 16 bytes of two hex digits, each after one blank; trailing blanks are harmless.
    std::uint8_t values[kBytesPerLine];
    std::size_t at = digits + 1;
    for (std::size_t i = 0; i < kBytesPerLine; ++i) {
        if (at + 3 > line.size() || line[at] != ' ' || HexValue(line[at + 1]) < 0 || HexValue(line[at + 2]) < 0 ||
            (at + 3 < line.size() && line[at + 3] != ' '))
            return refuse(win32::ERROR_INVALID_DATA, m_line, "expected 16 bytes of two hex digits after the offset");
        values[i] = static_cast<std::uint8_t>(HexValue(line[at + 1]) * 16 + HexValue(line[at + 2]));
        at += 3;
    }
    if (!IsBlank(line.substr(at)))
        return refuse(win32::ERROR_INVALID_DATA, m_line, "expected 16 bytes of two hex digits after the offset");

    Function& function = m_functions.back();
    if (offset < kConfigSpaceSize) {
        std::memcpy(function.record.configSpace + offset, values, kBytesPerLine);
    } else {
        if (function.extended == kNoExtended) {
            function.extended = static_cast<std::uint32_t>(m_extended.size());
            m_extended.emplace_back();
        }
        std::memcpy(m_extended[function.extended].data() + (offset - kConfigSpaceSize), values, kBytesPerLine);
    }
    m_bytes += kBytesPerLine;
    return true;
}

bool DumpParser::endFunction()
{
    m_inFunction = false;
    const Function& function = m_functions.back();
    if (m_bytes == 0)
        return refuse(win32::ERROR_INVALID_DATA, function.firstLine,
                      "function " + FormatAddress(function.key) +
                          " has no configuration bytes (was the listing made without -x?)");
    if (!IsDumpSize(m_bytes))
        return refuse(win32::ERROR_INVALID_DATA, function.firstLine,
                      "function " + FormatAddress(function.key) + " ends after " + std::to_string(m_bytes) +
                          " bytes, where a listing gives 64, 128, 256 or 4096");
    Function& done = m_functions.back();
    done.configBytes = static_cast<std::uint16_t>(std::min<std::size_t>(m_bytes, kConfigSpaceSize));
    if (!m_details.empty()) {
        FunctionFacts facts =
            m_details.finish(std::span<const std::uint8_t>(done.record.configSpace, done.configBytes));
        if (!facts.empty()) {
            done.facts = static_cast<std::uint32_t>(m_facts.size());
            m_facts.push_back(std::move(facts));
        }
    }
    return true;
}

bool DumpParser::finish()
{
    if (m_refusal || m_finished)
        return false;
    if (!m_partial.empty()) {
        // The last line need not end with a line break.
        const std::string last = std::move(m_partial);
        m_partial.clear();
        if (!takeLine(last))
            return false;
    }
    if (m_inFunction && !endFunction())
        return false;
    if (m_functions.empty())
        return refuse(win32::ERROR_NO_MORE_ITEMS, 0, "the file lists no PCI function");

    std::stable_sort(m_functions.begin(), m_functions.end(),
                     [](const Function& a, const Function& b) { return a.key < b.key; });
    const Function* repeated = nullptr;
    for (std::size_t i = 1; i < m_functions.size(); ++i) {
        const Function& later = m_functions[i];
        if (later.key == m_functions[i - 1].key && (repeated == nullptr || later.firstLine < repeated->firstLine))
            repeated = &later;
    }
    if (repeated != nullptr) {
        const auto first = std::find_if(m_functions.begin(), m_functions.end(),
                                        [&](const Function& f) { return f.key == repeated->key; });
        return refuse(win32::ERROR_INVALID_DATA, repeated->firstLine,
                      "function " + FormatAddress(repeated->key) + " was already listed at line " +
                          std::to_string(first->firstLine));
    }
    m_finished = true;
    return true;
}

std::vector<ScanRecord> DumpParser::takeRecords(std::vector<std::uint16_t>* configBytes,
                                                std::vector<ExtendedBytes>* extended,
                                                std::vector<SavedFunctionFacts>* facts)
{
    std::vector<ScanRecord> records;
    if (!m_finished)
        return records;
    records.reserve(m_functions.size());
    if (configBytes != nullptr)
        configBytes->reserve(m_functions.size());
    if (extended != nullptr)
        extended->reserve(m_extended.size());
    for (const Function& function : m_functions) {
        if (facts != nullptr && function.facts != kNoExtended)
            facts->push_back(SavedFunctionFacts{records.size(), std::move(m_facts[function.facts])});
        if (extended != nullptr && function.extended != kNoExtended)
            extended->push_back(ExtendedBytes{records.size(), m_extended[function.extended]});
        records.push_back(function.record);
        if (configBytes != nullptr)
            configBytes->push_back(function.configBytes);
    }
    m_functions.clear();
    m_functions.shrink_to_fit();
    m_extended.clear();
    m_extended.shrink_to_fit();
    m_facts.clear();
    m_facts.shrink_to_fit();
    return records;
}

} // namespace cfgsnap
