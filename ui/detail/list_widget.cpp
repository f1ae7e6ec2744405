// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/list_widget.h"

#include "ui/detail/widget_text.h"
#include "ui/list_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ui::detail {
namespace {

ListBox* ownerOf(const QWidget* list)
{
    return dynamic_cast<ListBox*>(Window::FromWidget(list));
}

// Hands every item to the bound object's DrawItem.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(OwnerDrawList& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ListBox* owner = ownerOf(&m_list);
        if (owner == nullptr)
            return;
        DeviceContext dc(*painter, *m_list.viewport());
        DrawItemStruct item;
        item.CtlID = static_cast<UINT>(owner->GetDlgCtrlID());
        item.itemID = index.row();
        item.itemAction = ODA_DRAWENTIRE;
        if (option.state & QStyle::State_Selected)
            item.itemState |= ODS_SELECTED;
        if ((option.state & QStyle::State_HasFocus) && m_list.hasFocus())
            item.itemState |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            item.itemState |= ODS_DISABLED;
        item.hwndItem = owner;
        item.hDC = &dc;
        item.rcItem = m_list.lineRect(option.rect);
        item.itemData = m_list.items().at(index.row());
        owner->DrawItem(item);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(1, m_list.itemHeight());
    }

private:
    OwnerDrawList& m_list;
};

} // namespace

int ItemDataModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ItemDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::AccessibleTextRole) {
        const auto* list = qobject_cast<const QWidget*>(QObject::parent());
        if (const ListBox* owner = ownerOf(list))
            return toQtText(owner->GetItemAccessibleText(index.row()));
    }
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        const auto* list = qobject_cast<const QWidget*>(QObject::parent());
        if (const ListBox* owner = ownerOf(list)) {
            const std::string explanation = owner->GetItemExplanation(index.row());
            if (!explanation.empty())
                return toQtText(explanation);
        }
    }
    return {};
}

void ItemDataModel::set(int row, DWORD_PTR value)
{
    m_items[static_cast<std::size_t>(row)] = value;
    const QModelIndex changed = this->index(row);
    emit dataChanged(changed, changed);
}

void ItemDataModel::insert(int row, DWORD_PTR value)
{
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(m_items.begin() + row, value);
    endInsertRows();
}

void ItemDataModel::remove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void ItemDataModel::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

OwnerDrawList::OwnerDrawList(QWidget* parent, bool selectable, bool notify)
    : QListView(parent), m_model(new ItemDataModel(this)), m_selectable(selectable)
{
    setModel(m_model);
    setItemDelegate(new OwnerDrawDelegate(*this));
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(selectable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (notify) {
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
            if (m_sink)
                m_sink(LBN_SELCHANGE);
        });
        connect(this, &QAbstractItemView::doubleClicked, this, [this] {
            if (m_sink)
                m_sink(LBN_DBLCLK);
        });
    }
}

Rect OwnerDrawList::lineRect(const QRect& itemRect) const
{
    // A line runs across the whole client area, whatever width the view gave its item.
    return Rect{0, itemRect.top(), viewport()->width(), itemRect.top() + itemHeight()};
}

int OwnerDrawList::itemHeight() const
{
    return fontMetrics().height();
}

void OwnerDrawList::paintEvent(QPaintEvent* event)
{
    // Items added since the last pass of the event loop are laid out before they are drawn,
    // so that a list filled and painted at once (rendered, or repainted at once) shows them.
    executeDelayedItemsLayout();
    QListView::paintEvent(event);
    if (m_model->count() != 0)
        return;
    // An empty list still draws its first line, so that the focus shows.
    ListBox* owner = ownerOf(this);
    if (owner == nullptr)
        return;
    QPainter painter(viewport());
    DeviceContext dc(painter, *viewport());
    DrawItemStruct item;
    item.CtlID = static_cast<UINT>(owner->GetDlgCtrlID());
    item.itemID = -1;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = hasFocus() ? ODS_FOCUS : 0;
    item.hwndItem = owner;
    item.hDC = &dc;
    item.rcItem = Rect{0, 0, viewport()->width(), itemHeight()};
    owner->DrawItem(item);
}

void OwnerDrawList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    if (m_model->count() == 0)
        viewport()->update();
}

void OwnerDrawList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    if (m_model->count() == 0)
        viewport()->update();
}

} // namespace ui::detail
