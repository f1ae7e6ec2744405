// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/static_text.h"

#include "ui/detail/control_widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyle>

namespace ui {
namespace {

using detail::kIconProperty;

bool isIconLabel(const QWidget& widget)
{
    return qobject_cast<const QLabel*>(&widget) != nullptr && widget.property(kIconProperty).isValid();
}

} // namespace

bool StaticText::canAttach(const QWidget& widget) const
{
    return qobject_cast<const QLabel*>(&widget) != nullptr && !isIconLabel(widget);
}

bool GroupBox::canAttach(const QWidget& widget) const
{
    return qobject_cast<const QGroupBox*>(&widget) != nullptr;
}

bool StaticIcon::canAttach(const QWidget& widget) const
{
    return isIconLabel(widget);
}

void StaticIcon::SetIcon(const QIcon& icon)
{
    auto* label = qobject_cast<QLabel*>(widget());
    if (label == nullptr)
        return;
    label->setProperty(kIconProperty, QVariant::fromValue(icon));
    const int size = label->style()->pixelMetric(QStyle::PM_LargeIconSize);
    label->setPixmap(icon.pixmap(size, size));
}

QIcon StaticIcon::GetIcon() const
{
    const QWidget* label = widget();
    return label ? label->property(kIconProperty).value<QIcon>() : QIcon();
}

} // namespace ui
