// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/id_data.h"

#include "res/string_table.h"

#include <algorithm>

namespace browser {

int AddIDString(IDStringList& list, const IDData& entry)
{
    const std::optional<std::string_view> text = res::FindString(entry.id);
    if (!text)
        return -1;
    const int index = list.addString(*text);
    if (index == -1)
        return -1;
    list.setItemData(index, entry.data);
    return index;
}

int LoadIDTable(IDStringList& list, const IDData* table)
{
    int added = 0;
    if (table == nullptr)
        return added;
    for (const IDData* entry = table; entry->id != 0; ++entry) {
        if (AddIDString(list, *entry) == -1)
            break;
        ++added;
    }
    return added;
}

int DropdownHeight(int itemCount, int itemHeight)
{
    return (std::max(itemCount, 2) + 2) * itemHeight;
}

} // namespace browser
