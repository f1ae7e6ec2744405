// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The widget of a tree view control: a one-column tree over the tree's own model
// (tree_model.h), whose nodes the TreeView object reaches by handle.

#include "ui/detail/tree_model.h"
#include "ui/tree_view.h"

#include <QTreeView>

#include <functional>
#include <unordered_set>
#include <utility>

namespace ui::detail {

class TreeWidget : public QTreeView {
public:
    using Sink = std::function<void(TreeNotify& notify)>;
    using Id = TreeNodes::Id;

    // `lines`: dotted lines join each item to its parent and its siblings (at the root level too
    // with `linesAtRoot`); `buttons`: a box with + or - beside each item that has children.
    TreeWidget(QWidget* parent, bool lines, bool linesAtRoot, bool buttons);
    void setSink(Sink sink) { m_sink = std::move(sink); }

    [[nodiscard]] TreeModel& nodes() { return *m_model; }
    [[nodiscard]] const TreeModel& nodes() const { return *m_model; }

    // Empties the tree at once.
    void clear();
    // The texts the model's callback makes have changed: the rows in view are drawn and
    // measured again.
    void callbackTextsChanged();
    // Hides and shows nodes in one pass (TreeModel::changeVisibility); a node shown again opens
    // as it was before it was hidden.
    void changeVisibility(const std::function<bool(TreeNodes& nodes)>& change);
    [[nodiscard]] bool isNodeExpanded(Id id) const { return m_expanded.count(id) != 0; }
    void setNodeExpanded(Id id, bool expanded);

protected:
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
    TreeModel* m_model;
    Sink m_sink;
    // The nodes open, by the user or the program, whether in view or not: a view forgets a row
    // that leaves it.
    std::unordered_set<Id> m_expanded;
    UINT m_cause = TVC_UNKNOWN;
    bool m_focusEntering = false;
    bool m_lines;
    bool m_buttons;
};

} // namespace ui::detail
