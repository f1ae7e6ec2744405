// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// printf-style formatting of the string table's format texts, without a length limit.

#include <cstdio>
#include <string>

namespace decode {

template <typename... Args> [[nodiscard]] std::string FormatText(const std::string& format, Args... args)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), args...);
#pragma GCC diagnostic pop
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// `format` with each "%d" made "%u": the texts name bus numbers "%d", but a bus number is an
// unsigned 32-bit value, and from 2^31 up it would read as negative.
[[nodiscard]] inline std::string UnsignedConversions(std::string format)
{
    for (std::size_t at = format.find("%d"); at != std::string::npos; at = format.find("%d", at + 2)) {
        // "%%d" is a percent sign and a letter.
        std::size_t percents = 0;
        while (percents < at && format[at - 1 - percents] == '%')
            ++percents;
        if (percents % 2 == 0)
            format[at + 1] = 'u';
    }
    return format;
}

} // namespace decode
