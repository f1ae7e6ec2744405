// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pieces of the one line that the error box shows for a system error code.

#include "platform/win32_types.h"

#include <string>

namespace startup {

// The system's text made into one line: each line feed becomes a blank and each carriage
// return goes, so "A.\r\nB.\r\n" reads "A. B. " (the blank of the final break stays).
[[nodiscard]] std::string MakeSingleLine(std::string text);

// String 110, "Error %d (0x%08x)", with the code as a signed decimal and as eight hex digits.
[[nodiscard]] std::string FallbackErrorText(win32::DWORD code);

} // namespace startup
