// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/tree_widget.h"

#include "ui/detail/line_colour.h"
#include "ui/detail/widget_text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace ui::detail {

QVariant TreeWidgetItem::data(int column, int role) const
{
    if (column == 0 && (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)) {
        if (const auto* tree = dynamic_cast<const TreeWidget*>(treeWidget())) {
            const std::string explanation = tree->explain(this);
            if (!explanation.empty())
                return toQtText(explanation);
        }
    }
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_text;
    if (column == 0 && role == kItemDataRole)
        return QVariant::fromValue<qulonglong>(m_itemData);
    return QTreeWidgetItem::data(column, role);
}

void TreeWidgetItem::setData(int column, int role, const QVariant& value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        m_text = value.toString();
        // The views hear of a new text, as from a plain item.
        emitDataChanged();
        return;
    }
    if (column == 0 && role == kItemDataRole) {
        // Not shown: no view needs to hear of it.
        m_itemData = value.toULongLong();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

std::string TreeWidget::explain(const QTreeWidgetItem* item) const
{
    if (!m_explainer || !m_items.contains(const_cast<QTreeWidgetItem*>(item)))
        return {};
    return m_explainer(handle(const_cast<QTreeWidgetItem*>(item)));
}

TreeWidget::TreeWidget(QWidget* parent, bool lines, bool linesAtRoot, bool buttons)
    : QTreeWidget(parent), m_lines(lines), m_buttons(buttons)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(linesAtRoot);
    setItemsExpandable(buttons || linesAtRoot);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* expanded) {
        if (!m_behind.remove(expanded))
            return;
        const QModelIndex parent = indexFromItem(expanded);
        for (int row = 0; row < expanded->childCount(); ++row) {
            QTreeWidgetItem* child = expanded->child(row);
            if (child->type() == QTreeWidgetItem::UserType) {
                auto& item = *static_cast<TreeWidgetItem*>(child);
                setItemHidden(item, expanded, row, parent, true, item.hidden);
            }
        }
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
        if (!m_sink)
            return;
        TreeNotify notify;
        notify.code = TVN_SELCHANGED;
        notify.action = m_cause;
        notify.itemOld = handle(previous);
        notify.itemNew = handle(current);
        m_sink(notify);
    });
}

void TreeWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (!m_lines && !m_buttons) {
        QTreeWidget::drawBranches(painter, rect, index);
        return;
    }
    // The item and its ancestors, the item last; each has one column of the branch area, the
    // top level only when the root is decorated.
    std::vector<QModelIndex> chain;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        chain.insert(chain.begin(), at);
    if (!rootIsDecorated())
        chain.erase(chain.begin());
    const int indent = indentation();
    const int columns = static_cast<int>(chain.size());
    const int left = rect.right() + 1 - columns * indent;
    const int middleY = rect.top() + rect.height() / 2;
    // A sibling below that is shown: a hidden one draws no line.
    const auto hasNext = [this](const QModelIndex& at) { return at.row() < lastShownRow(at.parent()); };

    const QPalette& colours = palette();
    const QColor lineColour = QColor::fromRgb(TreeLineColour(colours.color(QPalette::Base).rgb() & 0xFFFFFFu,
                                                             colours.color(QPalette::Dark).rgb() & 0xFFFFFFu,
                                                             colours.color(QPalette::Text).rgb() & 0xFFFFFFu));
    painter->save();
    if (m_lines) {
        // Dotted, one pixel on and one off, as a tree view's lines are.
        QPen dots(lineColour);
        dots.setCosmetic(true);
        dots.setDashPattern({1.0, 1.0});
        painter->setPen(dots);
        for (int column = 0; column < columns; ++column) {
            const QModelIndex& at = chain[static_cast<std::size_t>(column)];
            const int middleX = left + column * indent + indent / 2;
            if (column + 1 < columns) {
                // An ancestor's line runs on through this row to its next sibling.
                if (hasNext(at))
                    painter->drawLine(middleX, rect.top(), middleX, rect.bottom());
                continue;
            }
            // The item's own column: down from the item above (none above the tree's first item),
            // on to the next sibling if there is one, and across to the item.
            const bool first = !at.parent().isValid() && at.row() == 0;
            painter->drawLine(middleX, first ? middleY : rect.top(), middleX, hasNext(at) ? rect.bottom() : middleY);
            painter->drawLine(middleX, middleY, left + (column + 1) * indent - 1, middleY);
        }
    }
    if (m_buttons && model()->hasChildren(index) && columns > 0) {
        const int middleX = left + (columns - 1) * indent + indent / 2;
        const int half = std::max(4, fontMetrics().height() / 3);
        const QRect box(middleX - half, middleY - half, 2 * half, 2 * half);
        painter->setPen(QPen(lineColour, 0));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(QPen(palette().color(QPalette::Text), 0));
        const int arm = half - 2;
        painter->drawLine(middleX - arm, middleY, middleX + arm, middleY);
        if (!isExpanded(index))
            painter->drawLine(middleX, middleY - arm, middleX, middleY + arm);
    }
    painter->restore();
}

void TreeWidget::updateGeometries()
{
    // The one column fills the view and grows past it for a wider item; Qt's header would
    // otherwise fit the column to the view and elide what does not fit. Qt measures at most
    // the header's resize precision of rows (the shown ones first), so a large tree costs no more.
    QHeaderView* columns = header();
    const int needed = std::max(sizeHintForColumn(0), 0);
    if (needed != columns->minimumSectionSize())
        columns->setMinimumSectionSize(needed);
    QTreeWidget::updateGeometries();
}

int TreeWidget::lastShownRow(const QModelIndex& parent) const
{
    QTreeWidgetItem* parentItem = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
    if (parentItem == nullptr)
        return -1;
    const auto known = m_lastShownRows.constFind(parentItem);
    if (known != m_lastShownRows.constEnd())
        return *known;
    int row = parentItem->childCount() - 1;
    while (row >= 0 && parentItem->child(row)->type() == QTreeWidgetItem::UserType &&
           static_cast<const TreeWidgetItem*>(parentItem->child(row))->hiddenInView)
        --row;
    m_lastShownRows.insert(parentItem, row);
    return row;
}

void TreeWidget::setItemHidden(TreeWidgetItem& item, QTreeWidgetItem* parentItem, int row, const QModelIndex& parent,
                               bool parentOpen, bool hidden)
{
    item.hidden = hidden;
    if (item.hiddenInView == hidden)
        return;
    if (!parentOpen) {
        m_behind.insert(parentItem);
        return;
    }
    item.hiddenInView = hidden;
    m_lastShownRows.remove(parentItem);
    setRowHidden(row, parent, hidden);
}

void TreeWidget::setVisibility(const std::function<ItemVisibility(QTreeWidgetItem* item, quint64 data)>& visibility)
{
    std::vector<QTreeWidgetItem*> parents{invisibleRootItem()};
    while (!parents.empty()) {
        QTreeWidgetItem* parent = parents.back();
        parents.pop_back();
        const QModelIndex parentIndex = parent == invisibleRootItem() ? QModelIndex() : indexFromItem(parent);
        const bool open = isOpen(parent);
        const int rows = parent->childCount();
        for (int row = 0; row < rows; ++row) {
            // Every item a tree view inserts is one of these.
            QTreeWidgetItem* item = parent->child(row);
            if (item->type() != QTreeWidgetItem::UserType)
                continue;
            auto* child = static_cast<TreeWidgetItem*>(item);
            const ItemVisibility wanted = visibility(child, child->itemData());
            if (wanted == ItemVisibility::Leave)
                continue;
            setItemHidden(*child, parent, row, parentIndex, open, wanted == ItemVisibility::Hide);
            if (wanted == ItemVisibility::ShowWithChildren)
                parents.push_back(child);
        }
    }
}

QTreeWidgetItem* TreeWidget::item(HTREEITEM handle) const
{
    auto* candidate = reinterpret_cast<QTreeWidgetItem*>(handle);
    return m_items.contains(candidate) ? candidate : nullptr;
}

void TreeWidget::mousePressEvent(QMouseEvent* event)
{
    m_cause = TVC_BYMOUSE;
    QTreeWidget::mousePressEvent(event);
    m_cause = TVC_UNKNOWN;
}

void TreeWidget::keyPressEvent(QKeyEvent* event)
{
    // Left on a collapsed top item and Right on a leaf do nothing in a tree view; Qt scrolls the
    // view sideways a step instead, which only shows once a long label makes it scrollable.
    const bool sideways = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    const QModelIndex before = currentIndex();
    const bool wasExpanded = before.isValid() && isExpanded(before);
    const int scrolled = horizontalScrollBar()->value();
    m_cause = TVC_BYKEYBOARD;
    QTreeWidget::keyPressEvent(event);
    m_cause = TVC_UNKNOWN;
    if (sideways && currentIndex() == before && (!before.isValid() || isExpanded(before) == wasExpanded))
        horizontalScrollBar()->setValue(scrolled);
}

void TreeWidget::focusInEvent(QFocusEvent* event)
{
    m_focusEntering = true;
    QTreeWidget::focusInEvent(event);
    m_focusEntering = false;
}

QModelIndex TreeWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Qt asks for the first item to make current while the focus enters a tree without one.
    if (m_focusEntering && !currentIndex().isValid())
        return {};
    return QTreeWidget::moveCursor(action, modifiers);
}

} // namespace ui::detail
