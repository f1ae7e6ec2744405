// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/list_box.h"

#include "ui/detail/list_widget.h"

#include <QAccessible>

namespace ui {
namespace {

detail::OwnerDrawList* list(QWidget* widget)
{
    return dynamic_cast<detail::OwnerDrawList*>(widget);
}

bool inRange(const detail::OwnerDrawList& box, int index)
{
    return index >= 0 && index < box.items().count();
}

} // namespace

bool ListBox::canAttach(const QWidget& widget) const
{
    return dynamic_cast<const detail::OwnerDrawList*>(&widget) != nullptr;
}

int ListBox::AddString(DWORD_PTR itemData)
{
    auto* box = list(widget());
    if (box == nullptr)
        return LB_ERR;
    const int index = box->items().count();
    box->items().insert(index, itemData);
    return index;
}

int ListBox::InsertString(int index, DWORD_PTR itemData)
{
    auto* box = list(widget());
    if (box == nullptr || index > box->items().count())
        return LB_ERR;
    if (index < 0)
        index = box->items().count();
    box->items().insert(index, itemData);
    return index;
}

int ListBox::DeleteString(int index)
{
    auto* box = list(widget());
    if (box == nullptr || !inRange(*box, index))
        return LB_ERR;
    box->items().remove(index);
    return box->items().count();
}

void ListBox::ResetContent()
{
    if (auto* box = list(widget()))
        box->items().clear();
}

int ListBox::GetCount() const
{
    const auto* box = list(widget());
    return box ? box->items().count() : 0;
}

DWORD_PTR ListBox::GetItemData(int index) const
{
    const auto* box = list(widget());
    if (box == nullptr || !inRange(*box, index))
        return static_cast<DWORD_PTR>(LB_ERR);
    return box->items().at(index);
}

int ListBox::SetItemData(int index, DWORD_PTR itemData)
{
    auto* box = list(widget());
    if (box == nullptr || !inRange(*box, index))
        return LB_ERR;
    box->items().set(index, itemData);
    return 0;
}

int ListBox::GetItemHeight(int) const
{
    const auto* box = list(widget());
    return box ? box->itemHeight() : LB_ERR;
}

Rect ListBox::GetItemRect(int index) const
{
    const auto* box = list(widget());
    if (box == nullptr || !inRange(*box, index))
        return {};
    return box->lineRect(box->visualRect(box->items().index(index)));
}

int ListBox::GetCurSel() const
{
    const auto* box = list(widget());
    if (box == nullptr || !box->selectable())
        return LB_ERR;
    const QModelIndexList selected = box->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? LB_ERR : selected.front().row();
}

int ListBox::SetCurSel(int index)
{
    auto* box = list(widget());
    if (box == nullptr || !box->selectable())
        return LB_ERR;
    if (!inRange(*box, index)) {
        box->selectionModel()->clearSelection();
        return index == -1 ? 0 : LB_ERR;
    }
    box->selectionModel()->setCurrentIndex(box->items().index(index), QItemSelectionModel::ClearAndSelect);
    return index;
}

int ListBox::GetCaretIndex() const
{
    const auto* box = list(widget());
    if (box == nullptr)
        return LB_ERR;
    const QModelIndex current = box->currentIndex();
    return current.isValid() ? current.row() : 0;
}

int ListBox::SetCaretIndex(int index)
{
    auto* box = list(widget());
    if (box == nullptr || !inRange(*box, index))
        return LB_ERR;
    box->selectionModel()->setCurrentIndex(box->items().index(index), QItemSelectionModel::NoUpdate);
    return 0;
}

int ListBox::GetTopIndex() const
{
    const auto* box = list(widget());
    if (box == nullptr)
        return LB_ERR;
    const QModelIndex top = box->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void ListBox::DrawItem(const DrawItemStruct&) {}

std::string ListBox::GetItemExplanation(int) const
{
    return {};
}

std::string ListBox::GetItemAccessibleText(int) const
{
    return {};
}

void ListBox::NotifyItemTextsChanged()
{
    auto* box = list(widget());
    if (box == nullptr || box->items().count() == 0)
        return;
    // An accessibility event only: the texts are read from the class when asked, and the
    // drawing has its own update, so nothing is repainted for this.
    QAccessibleTableModelChangeEvent event(box, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    event.setLastRow(box->items().count() - 1);
    event.setFirstColumn(0);
    event.setLastColumn(0);
    QAccessible::updateAccessibility(&event);
}

} // namespace ui
