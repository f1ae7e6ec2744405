// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The widget of an owner-drawn list box: a list view over item data, each item painted by the
// bound ListBox object's DrawItem.

#include "ui/constants.h"
#include "ui/geometry.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <vector>

namespace ui::detail {

class ItemDataModel : public QAbstractListModel {
public:
    explicit ItemDataModel(QObject* parent) : QAbstractListModel(parent) {}

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] DWORD_PTR at(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    void set(int row, DWORD_PTR value);
    void insert(int row, DWORD_PTR value);
    void remove(int row);
    void clear();

private:
    std::vector<DWORD_PTR> m_items;
};

class OwnerDrawList : public QListView {
public:
    using Sink = std::function<void(int code)>;

    OwnerDrawList(QWidget* parent, bool selectable, bool notify);
    void setSink(Sink sink) { m_sink = std::move(sink); }

    [[nodiscard]] ItemDataModel& items() const { return *m_model; }
    [[nodiscard]] int itemHeight() const;
    // The rectangle a line is drawn in, from the rectangle the view gives its item.
    [[nodiscard]] Rect lineRect(const QRect& itemRect) const;
    [[nodiscard]] bool selectable() const { return m_selectable; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ItemDataModel* m_model;
    bool m_selectable;
    Sink m_sink;
};

} // namespace ui::detail
