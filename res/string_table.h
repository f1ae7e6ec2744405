// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The application's string table: every text shown to the user, and the registry key and
// value names, by numeric identifier. Plain data, usable without any GUI.

#include <optional>
#include <string>
#include <string_view>

namespace res {

// The text of string `id`, or nothing when the table has no such string.
[[nodiscard]] std::optional<std::string_view> FindString(unsigned id);

// Tests replace a string (or remove it, with std::nullopt) to reach the paths that a
// different resource build would take, such as an empty About item. The replacement lasts
// until the object goes out of scope; replacements do not nest for the same id.
class ScopedStringOverride {
public:
    ScopedStringOverride(unsigned id, std::optional<std::string> text);
    ~ScopedStringOverride();
    ScopedStringOverride(const ScopedStringOverride&) = delete;
    ScopedStringOverride& operator=(const ScopedStringOverride&) = delete;

private:
    unsigned m_id;
};

} // namespace res
