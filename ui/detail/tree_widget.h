// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The widget of a tree view control: a one-column tree whose items the TreeView object reaches
// by handle. It knows which items exist, so that a stale handle is refused rather than followed.

#include "ui/tree_view.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace ui::detail {

// An item whose tooltip and description for assistive technology its tree's explainer gives
// when they are asked for.
class TreeWidgetItem : public QTreeWidgetItem {
public:
    explicit TreeWidgetItem(QString text) : QTreeWidgetItem(UserType), m_text(std::move(text)) {}
    [[nodiscard]] QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    // The role of the item data a tree view keeps for each item.
    static constexpr int kItemDataRole = Qt::UserRole;
    [[nodiscard]] quint64 itemData() const { return m_itemData; }

private:
    // The index tree of a large bus holds tens of thousands of items; a plain item keeps each
    // value in lists of variants, several allocations an item. The text and the item data,
    // which every item has, live here instead; any other value goes the plain way.
    QString m_text;
    quint64 m_itemData = 0;

public:
    // Whether the item is hidden, as set through its tree view: asking Qt makes and drops a
    // persistent index each time, which costs as much as hiding the item.
    bool hidden = false;
    // Whether Qt hides its row. Qt hides a row by a persistent index each, a cost a filter of
    // thousands of items feels; the rows below a collapsed item cannot be seen, so they are
    // brought in line only when it is expanded.
    bool hiddenInView = false;
};

class TreeWidget : public QTreeWidget {
public:
    using Sink = std::function<void(TreeNotify& notify)>;
    using Explainer = std::function<std::string(HTREEITEM item)>;

    // `lines`: dotted lines join each item to its parent and its siblings (at the root level too
    // with `linesAtRoot`); `buttons`: a box with + or - beside each item that has children.
    TreeWidget(QWidget* parent, bool lines, bool linesAtRoot, bool buttons);
    void setSink(Sink sink) { m_sink = std::move(sink); }
    void setExplainer(Explainer explainer) { m_explainer = std::move(explainer); }
    // The explainer's text for `item`, empty without one.
    [[nodiscard]] std::string explain(const QTreeWidgetItem* item) const;

    [[nodiscard]] static HTREEITEM handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }
    // The item behind a handle, or nullptr for a handle that names no item of this tree.
    [[nodiscard]] QTreeWidgetItem* item(HTREEITEM handle) const;
    void adopt(QTreeWidgetItem* item)
    {
        m_items.insert(item);
        if (!m_lastShownRows.isEmpty())
            m_lastShownRows.remove(item->parent() != nullptr ? item->parent() : invisibleRootItem());
    }
    void forgetAll()
    {
        m_items.clear();
        m_behind.clear();
        m_lastShownRows.clear();
    }
    [[nodiscard]] std::size_t count() const { return static_cast<std::size_t>(m_items.size()); }
    // Hides or shows `item`, row `row` of `parentItem` whose index is `parent` (invalid: the top
    // level); `parentOpen`: the parent is expanded (or the top level).
    void setItemHidden(TreeWidgetItem& item, QTreeWidgetItem* parentItem, int row, const QModelIndex& parent,
                       bool parentOpen, bool hidden);
    [[nodiscard]] bool isOpen(QTreeWidgetItem* parent) const
    {
        return parent == invisibleRootItem() || parent->isExpanded();
    }
    [[nodiscard]] QModelIndex indexOf(const QTreeWidgetItem* item) const { return indexFromItem(item); }
    void setVisibility(const std::function<ItemVisibility(QTreeWidgetItem* item, quint64 data)>& visibility);

protected:
    // The row of the last child of `parent` (invalid: the top level) that is in view, -1 for none.
    [[nodiscard]] int lastShownRow(const QModelIndex& parent) const;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    // The column is at least as wide as the widest item shown, so that a long label scrolls
    // sideways, as in a tree view, rather than being cut short with an ellipsis.
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The focus entering a tree without a selected item selects nothing, as in a tree view: Qt
    // would make the first item current, which is the selection here. The first arrow key then
    // selects as usual.
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    Sink m_sink;
    Explainer m_explainer;
    // The items alive, to tell a handle from a stale one. A tree of a large bus holds tens of
    // thousands; Qt's set keeps them in blocks rather than one allocation each.
    QSet<QTreeWidgetItem*> m_items;
    // Collapsed items some of whose children's rows Qt has yet to hide or show.
    QSet<QTreeWidgetItem*> m_behind;
    // Of each item painted, its last child in view, found when the lines are drawn (-1: none).
    mutable QHash<const QTreeWidgetItem*, int> m_lastShownRows;
    UINT m_cause = TVC_UNKNOWN;
    bool m_focusEntering = false;
    bool m_lines;
    bool m_buttons;
};

} // namespace ui::detail
