// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The table behind HKEY values: each open key handle names a key of one database file. Handle
// values are numbers, never pointers to memory, so a stale or made-up handle is recognised and
// refused instead of being followed.

#include "platform/registry_store.h"
#include "platform/win32_types.h"

#include <filesystem>
#include <optional>

namespace win32::regdb {

struct KeyRef {
    std::filesystem::path file;
    KeyId key = kRootKey;
};

[[nodiscard]] HKEY AddHandle(KeyRef key);

// Nothing for a handle that is not open.
[[nodiscard]] std::optional<KeyRef> FindHandle(HKEY handle);

// False for a handle that is not open.
[[nodiscard]] bool RemoveHandle(HKEY handle);

} // namespace win32::regdb
