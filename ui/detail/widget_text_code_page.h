// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the program's 8-bit texts read as characters. Everything the system hands the program
// (file names, typed text, arguments) is UTF-8; the built-in name tables were written in the
// DOS code page 437 and are handed on unconverted, and their bytes above 0x7F never form UTF-8.
// So a text that is valid UTF-8 reads as UTF-8, and any other text reads as code page 437,
// which gives every byte a character: nothing becomes a replacement character.

#include <string_view>

namespace ui::detail {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool isUtf8(std::string_view text);

// The character of byte `byte` in code page 437 (0x00 to 0x7F are ASCII).
[[nodiscard]] char16_t codePage437(unsigned char byte);

} // namespace ui::detail
