// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/shown_file_name.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

struct Decoded {
    std::size_t length = 0; // 0: no valid sequence starts here
    char32_t codePoint = 0;
};

// The whole, shortest-form UTF-8 sequence at the start of `bytes`, if there is one.
Decoded DecodeOne(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        return {1, lead};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if (!IsContinuation(next))
            return {};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > kLastCodePoint || (value >= kFirstSurrogate && value <= kLastSurrogate))
        return {};
    return {length, value};
}

std::string Escape(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string ShownFileName(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        const Decoded one = DecodeOne(bytes);
        if (one.length == 0) {
            shown += kReplacement;
            bytes.remove_prefix(1);
            continue;
        }
        const char32_t c = one.codePoint;
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\\')
            shown += "\\\\";
        else if (c < 0x20 || c == 0x7F)
            shown += Escape("\\x%02x", static_cast<unsigned>(c));
        else if ((c >= kFirstC1 && c <= kLastC1) || c == kLineSeparator || c == kParagraphSeparator)
            shown += Escape("\\u%04x", static_cast<unsigned>(c));
        else
            shown.append(bytes.substr(0, one.length));
        bytes.remove_prefix(one.length);
    }
    return shown;
}
