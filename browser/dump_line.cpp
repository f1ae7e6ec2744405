// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/dump_line.h"

#include <algorithm>
#include <cstdio>

namespace browser {

namespace {

// Every dump text fits easily: the longest, format 6, is 25 characters.
constexpr std::size_t kLineBufferSize = 64;

unsigned byteAt(std::uint32_t value, int index)
{
    return (value >> (8 * index)) & 0xFFu;
}

} // namespace

char DumpCharacter(std::uint8_t byte)
{
    const auto signedByte = static_cast<std::int8_t>(byte);
    return signedByte < 32 ? '.' : static_cast<char>(byte);
}

std::string DumpOffsetText(int itemIndex)
{
    char text[kLineBufferSize];
    // Computed wide so that no item index can overflow the multiplication.
    const long long offset = static_cast<long long>(itemIndex) * 4;
    std::snprintf(text, sizeof text, "%3lld:  ", offset);
    return text;
}

std::string DumpDataText(std::uint32_t value, int format)
{
    const unsigned b0 = byteAt(value, 0);
    const unsigned b1 = byteAt(value, 1);
    const unsigned b2 = byteAt(value, 2);
    const unsigned b3 = byteAt(value, 3);
    const unsigned w0 = value & 0xFFFFu;
    const unsigned w1 = value >> 16;
    const unsigned v = value;
    auto character = [](unsigned byte) { return DumpCharacter(static_cast<std::uint8_t>(byte)); };

    char text[kLineBufferSize] = "";
    switch (format) {
    case HexBytes:
        std::snprintf(text, sizeof text, "%02x  %02x  %02x  %02x", b3, b2, b1, b0);
        break;
    case HexWords:
        std::snprintf(text, sizeof text, "%04x  %04x", w1, w0);
        break;
    case HexDWords:
        std::snprintf(text, sizeof text, "%08x", v);
        break;
    case DecimalBytes:
        std::snprintf(text, sizeof text, "%u  %u  %u  %u", b3, b2, b1, b0);
        break;
    case DecimalWords:
        std::snprintf(text, sizeof text, "%u %u", w1, w0);
        break;
    case DecimalDWords:
        std::snprintf(text, sizeof text, "%u", v);
        break;
    case AnsiCharacters:
        std::snprintf(text, sizeof text, "%02x  %02x  %02x  %02x  |%c%c%c%c|", b3, b2, b1, b0, character(b3),
                      character(b2), character(b1), character(b0));
        break;
    case UnicodeCharacters:
        // Each 16-bit unit is narrowed to its low byte.
        std::snprintf(text, sizeof text, "%04x  %04x |%c%c|", w1, w0, character(w1 & 0xFFu), character(w0 & 0xFFu));
        break;
    default:
        break;
    }
    return text;
}

int ReadDumpLineCount(std::uint32_t recordBytes)
{
    constexpr std::uint32_t kFirstLine = 68; // slot number and header come first
    constexpr int kLines = 48;
    if (recordBytes <= kFirstLine)
        return 0;
    return static_cast<int>(std::min<std::uint32_t>((recordBytes - kFirstLine) / 4, kLines));
}

} // namespace browser
