#include "ui/detail/tree_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ui::detail {

TreeWidget::TreeWidget(QWidget* parent, bool linesAtRoot, bool buttons) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(linesAtRoot);
    setItemsExpandable(buttons || linesAtRoot);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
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

QTreeWidgetItem* TreeWidget::item(HTREEITEM handle) const
{
    auto* candidate = reinterpret_cast<QTreeWidgetItem*>(handle);
    return m_items.count(candidate) != 0 ? candidate : nullptr;
}

void TreeWidget::mousePressEvent(QMouseEvent* event)
{
    m_cause = TVC_BYMOUSE;
    QTreeWidget::mousePressEvent(event);
    m_cause = TVC_UNKNOWN;
}

void TreeWidget::keyPressEvent(QKeyEvent* event)
{
    m_cause = TVC_BYKEYBOARD;
    QTreeWidget::keyPressEvent(event);
    m_cause = TVC_UNKNOWN;
}

} // namespace ui::detail
