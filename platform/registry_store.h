// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The registry database: keys in a tree under the user's root, each with typed values.
// The store checks that a file is one of ours before it reads or writes anything, so a corrupt
// or foreign file is reported and left as it was.

#include "platform/registry_sqlite.h"
#include "platform/win32_types.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32::regdb {

using KeyId = std::int64_t;

// The user's root itself, HKEY_CURRENT_USER. It is never a row of its own.
inline constexpr KeyId kRootKey = 0;

struct [[nodiscard]] KeyLookup {
    LONG error = 0;
    KeyId key = kRootKey;
    bool created = false;
};

struct [[nodiscard]] ValueLookup {
    LONG error = 0;
    DWORD type = 0;
    std::vector<unsigned char> data{};
};

class Store {
public:
    // The user's registry always exists, as on Windows: a missing folder or file is made, and a
    // new database starts with the key "Software" under the root.
    [[nodiscard]] static LONG open(const std::filesystem::path& file, Store& out);

    // The key reached from `parent` through `path`; ERROR_FILE_NOT_FOUND when one is missing.
    [[nodiscard]] KeyLookup findKey(KeyId parent, const std::vector<std::string>& path) const;

    // Like findKey, creating the missing keys in one transaction; `created` tells whether the
    // last one was new.
    [[nodiscard]] KeyLookup createKey(KeyId parent, const std::vector<std::string>& path) const;

    [[nodiscard]] ValueLookup readValue(KeyId key, std::string_view name) const;

    // Replaces the value whole or not at all.
    [[nodiscard]] LONG writeValue(KeyId key, std::string_view name, DWORD type,
                                  std::span<const unsigned char> data) const;

private:
    [[nodiscard]] LONG checkKey(KeyId key) const;
    [[nodiscard]] KeyLookup childKey(KeyId parent, const std::string& name) const;

    Connection m_connection;
};

} // namespace win32::regdb
