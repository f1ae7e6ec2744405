// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Button controls: push buttons, check boxes and radio buttons. A click reaches the parent
// dialog as BN_CLICKED from the button's id.

#include "ui/window.h"

namespace ui {

class Button : public Window {
public:
    // BST_CHECKED, BST_UNCHECKED or BST_INDETERMINATE; a push button is always unchecked.
    [[nodiscard]] int GetCheck() const;
    void SetCheck(int check);
    // Clicks the button as the user would, notification included.
    void Click();

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

// A check box. The program's SetCheck always changes it; a click changes it only when the
// template makes it automatic (BS_AUTOCHECKBOX). A plain one (BS_CHECKBOX) just reports the click.
class CheckBox : public Button {
protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

// A radio button of its template group (see Dialog::CheckRadioButton).
class RadioButton : public Button {
protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
