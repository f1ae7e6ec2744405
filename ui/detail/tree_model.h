// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a tree view widget shows: the nodes (tree_nodes.h) as a Qt item model, one column, the
// shown nodes as its rows. A node is reached from outside by a handle that also names the
// tree's generation, so that a handle kept from before the tree was emptied is refused.

#include "ui/detail/tree_nodes.h"
#include "ui/tree_view.h"

#include <QAbstractItemModel>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::detail {

class TreeModel : public QAbstractItemModel {
public:
    using Id = TreeNodes::Id;
    using Explainer = std::function<std::string(HTREEITEM item)>;
    using TextCallback = std::function<std::string(HTREEITEM item)>;
    // The role of the item data a tree view keeps for each node.
    static constexpr int kItemDataRole = Qt::UserRole;

    explicit TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

    [[nodiscard]] const TreeNodes& nodes() const { return m_nodes; }
    [[nodiscard]] HTREEITEM handle(Id id) const;
    // The node behind a handle; TreeNodes::kNone for one that names no node of this tree now.
    [[nodiscard]] Id node(HTREEITEM handle) const;
    [[nodiscard]] Id node(const QModelIndex& index) const;
    // The row of a node in view; invalid for the root and for a node not in view.
    [[nodiscard]] QModelIndex indexOf(Id id) const;

    Id insert(Id parent, std::size_t position, std::string_view text);
    // A node whose text the text callback makes whenever a view, or anyone, wants it.
    Id insertByCallback(Id parent, std::size_t position);
    void setText(Id id, std::string_view text);
    // Texts of many nodes; the views hear of each parent's changed rows once.
    void setTexts(const std::vector<std::pair<Id, std::string_view>>& texts);
    void setData(Id id, std::uint64_t data) { m_nodes.setData(id, data); }
    // Empties the tree at once; every handle given out so far goes stale.
    void clear();

    void setTextCallback(TextCallback callback) { m_textCallback = std::move(callback); }
    // The node's text: the one it keeps, or the callback's (empty without one).
    [[nodiscard]] std::string text(Id id) const;
    // The texts the callback makes have changed: the views ask for them again.
    void callbackTextsChanged();

    void setExplainer(Explainer explainer) { m_explainer = std::move(explainer); }
    // The explainer's text for a node, empty without one.
    [[nodiscard]] std::string explain(Id id) const;

    // Hides and shows nodes: `change` marks them (TreeNodes::setHidden), and the views hear of
    // the new rows once, afterwards, however many changed.
    void changeVisibility(const std::function<bool(TreeNodes& nodes)>& change);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    template <typename Insert> Id insertRow(Id parent, std::size_t position, const Insert& insert);

    TreeNodes m_nodes;
    TextCallback m_textCallback;
    Explainer m_explainer;
    std::uint32_t m_generation = 1;
};

} // namespace ui::detail
