// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/edit.h"

#include "ui/detail/control_widgets.h"

namespace ui {

bool Edit::canAttach(const QWidget& widget) const
{
    return qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(&widget) != nullptr;
}

BOOL Edit::IsReadOnly() const
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget()))
        return line->isReadOnly() ? TRUE : FALSE;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget()))
        return text->isReadOnly() ? TRUE : FALSE;
    return FALSE;
}

void Edit::SetReadOnly(BOOL readOnly)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        line->setReadOnly(readOnly != FALSE);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(widget()))
        text->setReadOnly(readOnly != FALSE);
}

BOOL Edit::IsMultiLine() const
{
    return qobject_cast<const QPlainTextEdit*>(widget()) != nullptr ? TRUE : FALSE;
}

void Edit::ShowVerticalScrollBarWhenNeeded()
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget()))
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace ui
