// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/button.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

namespace ui {

bool Button::canAttach(const QWidget& widget) const
{
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr;
}

int Button::GetCheck() const
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget());
    if (button == nullptr)
        return BST_UNCHECKED;
    if (const auto* box = qobject_cast<const QCheckBox*>(button)) {
        switch (box->checkState()) {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        case Qt::Unchecked:
            break;
        }
        return BST_UNCHECKED;
    }
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void Button::SetCheck(int check)
{
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (button == nullptr || !button->isCheckable())
        return;
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        if (check == BST_INDETERMINATE) {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setCheckState(check == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
        }
        return;
    }
    button->setChecked(check == BST_CHECKED);
}

void Button::Click()
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget()))
        button->click();
}

bool CheckBox::canAttach(const QWidget& widget) const
{
    return qobject_cast<const QCheckBox*>(&widget) != nullptr;
}

bool RadioButton::canAttach(const QWidget& widget) const
{
    return qobject_cast<const QRadioButton*>(&widget) != nullptr;
}

} // namespace ui
