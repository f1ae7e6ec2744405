// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/id_combo.h"

#include "ui/constants.h"

namespace {

// The combo box's own list, as the table loader sees it.
class ComboItems : public browser::IDStringList {
public:
    explicit ComboItems(ui::ComboBox& combo) : m_combo(combo) {}

    int addString(std::string_view text) override
    {
        const int index = m_combo.AddString(text);
        return index == ui::CB_ERR ? -1 : index;
    }
    void setItemData(int index, std::uint32_t data) override { m_combo.SetItemData(index, data); }

private:
    ui::ComboBox& m_combo;
};

} // namespace

CIDCombo::CIDCombo()
{
    MapReflected(ui::CBN_DROPDOWN, &CIDCombo::OnDropdown);
}

int CIDCombo::AddIDString(const IDData& entry)
{
    ComboItems items(*this);
    return browser::AddIDString(items, entry);
}

void CIDCombo::Load(const IDData* table)
{
    ComboItems items(*this);
    browser::LoadIDTable(items, table);
}

void CIDCombo::OnDropdown()
{
    const int itemHeight = GetItemHeight(0);
    const ui::Rect rect = GetWindowRect();
    SetWindowPos(nullptr, 0, 0, rect.Width(), browser::DropdownHeight(GetCount(), itemHeight),
                 ui::SWP_NOMOVE | ui::SWP_NOZORDER);
}
