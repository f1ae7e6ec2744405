// SPDX-License-Identifier: GPL-2.0-or-later
// A dialog's controls by id: binding control objects to them, and the operations on a control
// that the dialog offers by id.

#include "ui/dialog.h"

#include <QRadioButton>

namespace ui {

bool DataExchange::Bind(int id, Window& control)
{
    return m_dialog.bindControl(id, control);
}

QWidget* Dialog::controlWidget(int id) const
{
    for (const auto& [controlId, control] : m_controls) {
        if (controlId == id && control)
            return control;
    }
    return nullptr;
}

bool Dialog::bindControl(int id, Window& control)
{
    QWidget* target = controlWidget(id);
    if (target == nullptr) {
        qWarning("ui: dialog %u has no control %d to bind", m_templateId, id);
        return false;
    }
    if (!control.attach(target, id)) {
        qWarning("ui: control %d of dialog %u is not of the bound object's kind", id, m_templateId);
        return false;
    }
    return true;
}

Window* Dialog::GetDlgItem(int id)
{
    QWidget* target = controlWidget(id);
    if (target == nullptr)
        return nullptr;
    if (Window* bound = Window::FromWidget(target))
        return bound;
    std::unique_ptr<Window>& plain = m_plainItems[id];
    if (!plain)
        plain = std::make_unique<Window>();
    plain->attach(target, id);
    return plain.get();
}

void Dialog::SetDlgItemText(int id, std::string_view text)
{
    if (Window* item = GetDlgItem(id))
        item->SetWindowText(text);
}

std::string Dialog::GetDlgItemText(int id)
{
    Window* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

void Dialog::CheckRadioButton(int first, int last, int check)
{
    for (const auto& [id, control] : m_controls) {
        auto* radio = qobject_cast<QRadioButton*>(control.data());
        if (radio != nullptr && id >= first && id <= last)
            radio->setChecked(id == check);
    }
}

} // namespace ui
