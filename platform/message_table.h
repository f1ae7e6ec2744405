// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The layer's own texts for the error codes it sets, as FormatMessageA hands them out.

#include "platform/win32_types.h"

#include <optional>
#include <string_view>

namespace platform {

// The text for `code`, ending with "\r\n" as system texts do, or nothing when the table has
// no entry for it. The texts contain no inserts.
std::optional<std::string_view> MessageText(win32::DWORD code);

} // namespace platform
