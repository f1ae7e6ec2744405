// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Sub-key paths as the registry calls take them: names separated by backslashes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::regdb {

// The names along a sub-key path; an empty path names the key itself. One trailing backslash
// is allowed, as on Windows. A leading backslash or an empty name inside the path makes the
// path malformed (nothing).
[[nodiscard]] std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

} // namespace win32::regdb
