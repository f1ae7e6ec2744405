// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Tables of string-table identifiers, each paired with a value stored as its item's data, and
// their loading into a list. The list is an interface so that the rule can run without a window.

#include <cstdint>
#include <string_view>

// One table entry; a table ends with an entry whose `id` is 0 (its `data` is never read).
struct IDData {
    std::uint32_t id;
    std::uint32_t data;
};

namespace browser {

// The list that a table is loaded into: a combo box's, or a plain one in memory.
class IDStringList {
public:
    virtual ~IDStringList() = default;
    // Appends the text; the new item's index, or -1 when the list refuses it.
    virtual int addString(std::string_view text) = 0;
    virtual void setItemData(int index, std::uint32_t data) = 0;
};

// Appends the text of string `entry.id` with `entry.data` as its data. The new item's index, or
// -1 when the string table has no such string or the list refuses it; nothing is added then.
[[nodiscard]] int AddIDString(IDStringList& list, const IDData& entry);

// Adds the entries of `table` in order until the terminating entry, stopping at the first one
// that cannot be added; the items added so far stay. Returns how many were added.
int LoadIDTable(IDStringList& list, const IDData* table);

// The height a combo box takes when its list drops: room for its items (at least 2) plus two
// item heights for the selection field and the borders.
[[nodiscard]] int DropdownHeight(int itemCount, int itemHeight);

} // namespace browser
