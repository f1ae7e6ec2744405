// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A combo box that fills itself from a table of string-table identifiers, keeping each entry's
// number as its item's data, and that makes its dropped list fit its items each time it drops.

#include "browser/id_data.h"

#include "ui/combo_box.h"

class CIDCombo : public ui::ComboBox {
public:
    CIDCombo();
    ~CIDCombo() override = default;

    // Appends the text of string `entry.id` with `entry.data` as its item data. The new item's
    // index, or -1 when the string table has no such string or the control refuses the text.
    int AddIDString(const IDData& entry);

    // Adds the table's entries in order up to its terminating entry (id 0), stopping at the
    // first that cannot be added. The selection is left as it is.
    void Load(const IDData* table);

protected:
    // The control's own drop-down notification, taken before its parent would see it: the
    // control becomes tall enough for all its items (at least 2) plus the selection field, its
    // width and place unchanged, and the list then drops as usual.
    void OnDropdown();
};
