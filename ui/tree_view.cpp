// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/tree_view.h"

#include "ui/detail/tree_widget.h"
#include "ui/detail/widget_text.h"

namespace ui {
namespace {

detail::TreeWidget* tree(QWidget* widget)
{
    return dynamic_cast<detail::TreeWidget*>(widget);
}

constexpr int kDataRole = detail::TreeWidgetItem::kItemDataRole;
// The bytes of an item's text where they do not read back by themselves (detail::keptBytes).
constexpr int kKeptTextRole = Qt::UserRole + 1;

void setItemText(QTreeWidgetItem& item, std::string_view text)
{
    const QByteArray kept = detail::keptBytes(text);
    if (!kept.isEmpty() || item.data(0, kKeptTextRole).isValid())
        item.setData(0, kKeptTextRole, kept.isEmpty() ? QVariant() : QVariant(kept));
    item.setText(0, detail::toQtText(text));
}

} // namespace

bool TreeView::canAttach(const QWidget& widget) const
{
    return dynamic_cast<const detail::TreeWidget*>(&widget) != nullptr;
}

HTREEITEM TreeView::InsertItem(std::string_view text, HTREEITEM parent, HTREEITEM insertAfter)
{
    auto* view = tree(widget());
    if (view == nullptr)
        return nullptr;
    QTreeWidgetItem* parentItem = nullptr;
    if (parent != nullptr && parent != TVI_ROOT) {
        parentItem = view->item(parent);
        if (parentItem == nullptr)
            return nullptr;
    }
    const int siblings = parentItem ? parentItem->childCount() : view->topLevelItemCount();
    int position = siblings;
    if (insertAfter == TVI_FIRST) {
        position = 0;
    } else if (insertAfter != TVI_LAST && insertAfter != nullptr) {
        QTreeWidgetItem* after = view->item(insertAfter);
        if (after == nullptr || after->parent() != parentItem)
            return nullptr;
        position = (parentItem ? parentItem->indexOfChild(after) : view->indexOfTopLevelItem(after)) + 1;
    }
    // An item's data reads 0 until it is set, so a new item stores none.
    auto* item = new detail::TreeWidgetItem(QString());
    setItemText(*item, text);
    // The tree owns its items.
    if (parentItem)
        parentItem->insertChild(position, item);
    else
        view->insertTopLevelItem(position, item);
    view->adopt(item);
    return detail::TreeWidget::handle(item);
}

HTREEITEM TreeView::GetNextItem(HTREEITEM handle, UINT code) const
{
    auto* view = tree(widget());
    if (view == nullptr)
        return nullptr;
    const auto result = [](QTreeWidgetItem* item) { return detail::TreeWidget::handle(item); };
    if (code == TVGN_ROOT || (code == TVGN_CHILD && (handle == nullptr || handle == TVI_ROOT)))
        return result(view->topLevelItem(0));
    if (code == TVGN_CARET)
        return result(view->currentItem());
    QTreeWidgetItem* item = view->item(handle);
    if (item == nullptr)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = code == TVGN_NEXT || code == TVGN_PREVIOUS ? positionOf(*view, parent, item) : -1;
    const auto sibling = [&](int at) { return parent ? parent->child(at) : view->topLevelItem(at); };
    const auto step = [&](int at) {
        QTreeWidgetItem* found = at >= 0 ? sibling(at) : nullptr;
        if (found != nullptr)
            rememberPosition(found, at);
        return result(found);
    };
    switch (code) {
    case TVGN_CHILD:
        if (item->child(0) != nullptr)
            rememberPosition(item->child(0), 0);
        return result(item->child(0));
    case TVGN_NEXT:
        return step(index + 1);
    case TVGN_PREVIOUS:
        return index > 0 ? step(index - 1) : nullptr;
    case TVGN_PARENT:
        return result(parent);
    default:
        return nullptr;
    }
}

int TreeView::positionOf(const QTreeWidget& view, const QTreeWidgetItem* parent, const QTreeWidgetItem* item) const
{
    const auto at = [&](int index) { return parent ? parent->child(index) : view.topLevelItem(index); };
    // A remembered position counts only while the item is still found there.
    for (const Position& known : m_positions) {
        if (known.item == item && known.index >= 0 && at(known.index) == item)
            return known.index;
    }
    const int index = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                             : view.indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    rememberPosition(item, index);
    return index;
}

void TreeView::rememberPosition(const QTreeWidgetItem* item, int position) const
{
    // One position per level, so that a walk along a level and walks below it do not push
    // each other out.
    std::size_t depth = 0;
    for (const QTreeWidgetItem* above = item->parent(); above != nullptr && depth + 1 < m_positions.size();
         above = above->parent())
        ++depth;
    m_positions[depth] = {item, position};
}

std::string TreeView::GetItemText(HTREEITEM handle) const
{
    auto* view = tree(widget());
    QTreeWidgetItem* item = view ? view->item(handle) : nullptr;
    return item ? detail::fromQtText(item->text(0), item->data(0, kKeptTextRole).toByteArray()) : std::string();
}

BOOL TreeView::SetItemText(HTREEITEM handle, std::string_view text)
{
    auto* view = tree(widget());
    QTreeWidgetItem* item = view ? view->item(handle) : nullptr;
    if (item == nullptr)
        return FALSE;
    setItemText(*item, text);
    return TRUE;
}

void TreeView::SetItemExplainer(std::function<std::string(HTREEITEM item)> explainer)
{
    if (auto* view = tree(widget()))
        view->setExplainer(std::move(explainer));
}

std::string TreeView::GetItemExplanation(HTREEITEM handle) const
{
    auto* view = tree(widget());
    QTreeWidgetItem* item = view ? view->item(handle) : nullptr;
    return item ? detail::fromQtText(item->data(0, Qt::ToolTipRole).toString()) : std::string();
}

DWORD_PTR TreeView::GetItemData(HTREEITEM handle) const
{
    auto* view = tree(widget());
    QTreeWidgetItem* item = view ? view->item(handle) : nullptr;
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL TreeView::SetItemData(HTREEITEM handle, DWORD_PTR data)
{
    auto* view = tree(widget());
    QTreeWidgetItem* item = view ? view->item(handle) : nullptr;
    if (item == nullptr)
        return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

BOOL TreeView::SetItemHidden(HTREEITEM handle, bool hidden)
{
    auto* view = tree(widget());
    auto* item = dynamic_cast<detail::TreeWidgetItem*>(view ? view->item(handle) : nullptr);
    if (item == nullptr)
        return FALSE;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : view->invisibleRootItem();
    const int row = parent->indexOfChild(item);
    const QModelIndex parentIndex = view->indexOf(parent);
    view->setItemHidden(*item, parent, row, parentIndex, view->isOpen(parent), hidden);
    return TRUE;
}

bool TreeView::IsItemHidden(HTREEITEM handle) const
{
    auto* view = tree(widget());
    const auto* item = dynamic_cast<const detail::TreeWidgetItem*>(view ? view->item(handle) : nullptr);
    return item != nullptr && item->hidden;
}

void TreeView::SetVisibility(const std::function<ItemVisibility(HTREEITEM item, DWORD_PTR data)>& visibility)
{
    if (auto* view = tree(widget())) {
        view->setVisibility([&](QTreeWidgetItem* item, quint64 data) {
            return visibility(detail::TreeWidget::handle(item), static_cast<DWORD_PTR>(data));
        });
    }
}

BOOL TreeView::SelectItem(HTREEITEM handle)
{
    auto* view = tree(widget());
    if (view == nullptr)
        return FALSE;
    if (handle == nullptr) {
        view->setCurrentItem(nullptr);
        return TRUE;
    }
    QTreeWidgetItem* item = view->item(handle);
    if (item == nullptr)
        return FALSE;
    view->setCurrentItem(item);
    return TRUE;
}

BOOL TreeView::Expand(HTREEITEM handle, UINT code)
{
    auto* view = tree(widget());
    QTreeWidgetItem* item = view ? view->item(handle) : nullptr;
    if (item == nullptr)
        return FALSE;
    if (code == TVE_EXPAND)
        item->setExpanded(true);
    else if (code == TVE_COLLAPSE)
        item->setExpanded(false);
    else if (code == TVE_TOGGLE)
        item->setExpanded(!item->isExpanded());
    else
        return FALSE;
    return TRUE;
}

BOOL TreeView::DeleteAllItems()
{
    auto* view = tree(widget());
    if (view == nullptr)
        return FALSE;
    view->forgetAll();
    view->clear();
    return TRUE;
}

UINT TreeView::GetCount() const
{
    auto* view = tree(widget());
    return view ? static_cast<UINT>(view->count()) : 0;
}

} // namespace ui
