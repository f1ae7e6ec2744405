// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/tree_widget.h"

#include "ui/detail/line_colour.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace ui::detail {

namespace {

// Qt's resize precision that measures only the rows in view.
constexpr int kMeasureRowsInViewOnly = 0;

} // namespace

TreeWidget::TreeWidget(QWidget* parent, bool lines, bool linesAtRoot, bool buttons)
    : QTreeView(parent), m_model(new TreeModel(this)), m_lines(lines), m_buttons(buttons)
{
    // The view does not own a model it is given; the model is this widget's child.
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(linesAtRoot);
    setItemsExpandable(buttons || linesAtRoot);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // The column is as wide as the widest row in view: measuring the rows out of view too would
    // cost a text layout each, and a filter of a large tree lays them out on every keystroke.
    // A scroll brings new rows in view, so it measures them again.
    header()->setResizeContentsPrecision(kMeasureRowsInViewOnly);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateGeometries(); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const Id id = m_model->node(index); id != TreeNodes::kNone)
            m_expanded.insert(id);
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_expanded.erase(m_model->node(index)); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (!m_sink)
                    return;
                TreeNotify notify;
                notify.code = TVN_SELCHANGED;
                notify.action = m_cause;
                notify.itemOld = m_model->handle(m_model->node(previous));
                notify.itemNew = m_model->handle(m_model->node(current));
                m_sink(notify);
            });
}

void TreeWidget::clear()
{
    m_expanded.clear();
    m_model->clear();
}

void TreeWidget::changeVisibility(const std::function<bool(TreeNodes& nodes)>& change)
{
    bool changed = false;
    const Id selected = m_model->node(currentIndex());
    m_model->changeVisibility([&](TreeNodes& nodes) { return changed = change(nodes); });
    if (!changed)
        return;
    // A selected node that went out of view leaves nothing selected, which the parent hears of
    // as of any other change of the selection.
    if (selected != TreeNodes::kNone && !currentIndex().isValid() && m_sink) {
        TreeNotify notify;
        notify.code = TVN_SELCHANGED;
        notify.action = TVC_UNKNOWN;
        notify.itemOld = m_model->handle(selected);
        notify.itemNew = nullptr;
        m_sink(notify);
    }
    for (const Id id : m_expanded) {
        const QModelIndex at = m_model->indexOf(id);
        if (at.isValid() && !isExpanded(at))
            expand(at);
    }
}

void TreeWidget::setNodeExpanded(Id id, bool open)
{
    const QModelIndex at = m_model->indexOf(id);
    if (at.isValid()) {
        // The view's signals keep the set.
        setExpanded(at, open);
        return;
    }
    if (open)
        m_expanded.insert(id);
    else
        m_expanded.erase(id);
}

void TreeWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (!m_lines && !m_buttons) {
        QTreeView::drawBranches(painter, rect, index);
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
    // A sibling below that is shown: the rows are the shown nodes, so a hidden one draws no line.
    const auto hasNext = [this](const QModelIndex& at) { return at.row() + 1 < model()->rowCount(at.parent()); };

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

void TreeWidget::callbackTextsChanged()
{
    m_model->callbackTextsChanged();
    // A change of one top-level row alone would repaint only that row.
    viewport()->update();
    updateGeometries();
}

void TreeWidget::updateGeometries()
{
    // The one column fills the view and grows past it for a wider item; Qt's header would
    // otherwise fit the column to the view and elide what does not fit. Qt measures at most
    // the rows in view, so a large tree costs no more.
    QHeaderView* columns = header();
    const int needed = std::max(sizeHintForColumn(0), 0);
    if (needed != columns->minimumSectionSize())
        columns->setMinimumSectionSize(needed);
    QTreeView::updateGeometries();
}

void TreeWidget::mousePressEvent(QMouseEvent* event)
{
    m_cause = TVC_BYMOUSE;
    QTreeView::mousePressEvent(event);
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
    QTreeView::keyPressEvent(event);
    m_cause = TVC_UNKNOWN;
    if (sideways && currentIndex() == before && (!before.isValid() || isExpanded(before) == wasExpanded))
        horizontalScrollBar()->setValue(scrolled);
}

void TreeWidget::focusInEvent(QFocusEvent* event)
{
    m_focusEntering = true;
    QTreeView::focusInEvent(event);
    m_focusEntering = false;
}

QModelIndex TreeWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Qt asks for the first item to make current while the focus enters a tree without one.
    if (m_focusEntering && !currentIndex().isValid())
        return {};
    return QTreeView::moveCursor(action, modifiers);
}

} // namespace ui::detail
