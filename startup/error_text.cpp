// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/error_text.h"

#include "browser/format_text.h"
#include "res/string_table.h"

#include <cstdint>

namespace startup {

std::string MakeSingleLine(std::string text)
{
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            line += ' ';
        else if (c != '\r')
            line += c;
    }
    return line;
}

std::string FallbackErrorText(win32::DWORD code)
{
    const std::string format(res::FindString(110).value_or("Error %d (0x%08x)"));
    return browser::FormatText(format, static_cast<int>(static_cast<std::int32_t>(code)), static_cast<unsigned>(code));
}

} // namespace startup
