// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/numeric_format.h"

#include "browser/format_text.h"

#include <cstdio>
#include <cstring>

namespace browser {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Parses one conversion that starts just after its '%'. Returns the position after it, or
// npos when the conversion is not one that a single integer argument satisfies.
std::size_t parseIntegerConversion(std::string_view format, std::size_t pos)
{
    constexpr std::string_view flags = "-+ #0";
    while (pos < format.size() && flags.find(format[pos]) != std::string_view::npos)
        ++pos;
    while (pos < format.size() && isDigit(format[pos]))
        ++pos;
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        while (pos < format.size() && isDigit(format[pos]))
            ++pos;
    }
    // h and hh narrow an int argument; every other length modifier would read a wider one.
    for (int i = 0; i < 2 && pos < format.size() && format[pos] == 'h'; ++i)
        ++pos;
    if (pos >= format.size())
        return std::string_view::npos;
    constexpr std::string_view conversions = "diouxXc";
    if (conversions.find(format[pos]) == std::string_view::npos)
        return std::string_view::npos;
    return pos + 1;
}

} // namespace

bool IsSingleIntegerFormat(std::string_view format)
{
    int conversions = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        if (format[pos] != '%') {
            ++pos;
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            pos += 2;
            continue;
        }
        pos = parseIntegerConversion(format, pos + 1);
        if (pos == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::optional<std::string> FormatValue(std::uint32_t value, const char* format)
{
    if (format == nullptr || !IsSingleIntegerFormat(format))
        return std::nullopt;
    std::string text = FormatText(format, static_cast<unsigned int>(value));
    // A window text ends at its first NUL, which "%c" of 0 produces.
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace browser
