// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/combo_box.h"

#include "ui/detail/combo_widget.h"
#include "ui/detail/widget_text.h"

#include <QAbstractItemView>
#include <QVariant>

namespace ui {
namespace {

// The bytes of an item's text where they do not read back by themselves (detail::keptBytes);
// the item's data is Qt::UserRole.
constexpr int kKeptTextRole = Qt::UserRole + 1;

detail::ComboWidget* combo(QWidget* widget)
{
    return dynamic_cast<detail::ComboWidget*>(widget);
}

} // namespace

bool ComboBox::canAttach(const QWidget& widget) const
{
    return dynamic_cast<const detail::ComboWidget*>(&widget) != nullptr;
}

int ComboBox::AddString(std::string_view text)
{
    auto* box = combo(widget());
    if (box == nullptr)
        return CB_ERR;
    const QString item = detail::toQtText(text);
    int index = box->count();
    if (box->isSorted()) {
        index = 0;
        while (index < box->count() && QString::compare(box->itemText(index), item, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    box->insertItem(index, item);
    if (const QByteArray kept = detail::keptBytes(text); !kept.isEmpty())
        box->setItemData(index, kept, kKeptTextRole);
    // A combo box selects nothing until the program or the user chooses: Qt would select the
    // first item added.
    if (box->count() == 1) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
    }
    return index;
}

int ComboBox::GetCount() const
{
    const auto* box = combo(widget());
    return box ? box->count() : 0;
}

int ComboBox::GetCurSel() const
{
    const auto* box = combo(widget());
    return box && box->currentIndex() >= 0 ? box->currentIndex() : CB_ERR;
}

int ComboBox::SetCurSel(int index)
{
    auto* box = combo(widget());
    if (box == nullptr)
        return CB_ERR;
    if (index < 0 || index >= box->count()) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
        return CB_ERR;
    }
    box->setCurrentIndex(index);
    return index;
}

int ComboBox::SetItemData(int index, DWORD_PTR data)
{
    auto* box = combo(widget());
    if (box == nullptr || index < 0 || index >= box->count())
        return CB_ERR;
    box->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR ComboBox::GetItemData(int index) const
{
    const auto* box = combo(widget());
    if (box == nullptr || index < 0 || index >= box->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(box->itemData(index).toULongLong());
}

std::string ComboBox::GetLBText(int index) const
{
    const auto* box = combo(widget());
    if (box == nullptr || index < 0 || index >= box->count())
        return {};
    return detail::fromQtText(box->itemText(index), box->itemData(index, kKeptTextRole).toByteArray());
}

int ComboBox::GetItemHeight(int index) const
{
    const auto* box = combo(widget());
    if (box == nullptr)
        return CB_ERR;
    return index < 0 ? box->height() : box->itemHeight();
}

void ComboBox::ResetContent()
{
    if (auto* box = combo(widget()))
        box->clear();
}

Rect ComboBox::GetDroppedControlRect() const
{
    const auto* box = combo(widget());
    if (box == nullptr)
        return {};
    const QPoint origin = box->mapToGlobal(QPoint(0, 0));
    return Rect{origin.x(), origin.y(), origin.x() + box->width(), origin.y() + box->fullHeight()};
}

BOOL ComboBox::GetDroppedState() const
{
    const auto* box = combo(widget());
    return box && box->view()->isVisible() ? TRUE : FALSE;
}

void ComboBox::ShowDropDown(BOOL show)
{
    auto* box = combo(widget());
    if (box == nullptr)
        return;
    if (show)
        box->showPopup();
    else
        box->hidePopup();
}

} // namespace ui
