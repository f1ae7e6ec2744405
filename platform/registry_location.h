// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where the current user's registry database lives.

#include <filesystem>
#include <optional>

namespace win32::regdb {

// $XDG_CONFIG_HOME/Orvane/Slotweave/registry.sqlite3, with ~/.config standing in when
// XDG_CONFIG_HOME is unset, empty or relative (the XDG rule). Nothing when the user has no
// usable home folder either.
[[nodiscard]] std::optional<std::filesystem::path> UserRegistryFile();

} // namespace win32::regdb
