// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A combo box: a drop-down list, with an edit field of its own when the template says
// CBS_DROPDOWN. Items keep their insertion order unless the template sorts them (CBS_SORT).
// The parent hears CBN_SELENDOK when the user confirms a choice (typing in the edit field is no
// choice), and CBN_DROPDOWN each time just before the list drops, unless the combo box object
// takes that notification itself (MapReflected(CBN_DROPDOWN, ...)). Its height, for
// SetWindowPos and GetDroppedControlRect, is that of the control with its list dropped.

#include "ui/window.h"

#include <string>
#include <string_view>

namespace ui {

class ComboBox : public Window {
public:
    // The new item's index, or CB_ERR.
    int AddString(std::string_view text);
    [[nodiscard]] int GetCount() const;
    // The selected item, or CB_ERR when none is.
    [[nodiscard]] int GetCurSel() const;
    // Selects `index` (CB_ERR clears the selection) without notifying; returns the index, or
    // CB_ERR when it is out of range.
    int SetCurSel(int index);
    // CB_ERR for an index out of range.
    int SetItemData(int index, DWORD_PTR data);
    [[nodiscard]] DWORD_PTR GetItemData(int index) const;
    [[nodiscard]] std::string GetLBText(int index) const;
    // The height of a list item (index 0 and up), or of the selection field (index -1).
    [[nodiscard]] int GetItemHeight(int index) const;
    void ResetContent();

    // The control as it stands with its list dropped, in screen coordinates.
    [[nodiscard]] Rect GetDroppedControlRect() const;
    [[nodiscard]] BOOL GetDroppedState() const;
    // Drops (CBN_DROPDOWN first) or closes the list.
    void ShowDropDown(BOOL show = TRUE);

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
