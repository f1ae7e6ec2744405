// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A damaged registry database is moved aside, whole, under a name that says so, so that a new
// one can take its place and the user keeps the old file to look at or to mend.

#include "platform/win32_types.h"

#include <filesystem>
#include <functional>
#include <string>

namespace win32::regdb {

// Renames `file` (and its journal, if any) to "<file>.damaged-<UTC date and time>" while no
// other process of ours does the same in that folder, if `stillDamaged` says it is damaged once
// that is so: another copy of the program may have replaced it just before. 0 when the file is
// gone from its place (moved, or replaced by the other copy); a Win32 code otherwise.
[[nodiscard]] LONG MoveDamagedDatabaseAside(const std::filesystem::path& file,
                                            const std::function<bool(const std::filesystem::path&)>& stillDamaged);

// The name the last damaged database was moved to by this process, once; empty when none was.
[[nodiscard]] std::string TakeMovedAsideDatabase();

} // namespace win32::regdb
