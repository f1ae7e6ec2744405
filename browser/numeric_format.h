// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Formatting one 32-bit value with a printf-style format text such as "%04x" or "%u".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace browser {

// True when `format` takes exactly one int-sized integer argument: one conversion out of
// d, i, o, u, x, X and c, with flags, a written width and precision, and at most the h or hh
// length modifier; "%%" is plain text. Anything else would read an argument that is not there.
[[nodiscard]] bool IsSingleIntegerFormat(std::string_view format);

// The value formatted by printf rules, as one plain 32-bit argument and without a length limit
// ("%02x" of 0x100 is "100"). Nothing when the format is not a single-integer format. The text
// ends at the first NUL that the format produces, as a window text does.
[[nodiscard]] std::optional<std::string> FormatValue(std::uint32_t value, const char* format);

} // namespace browser
