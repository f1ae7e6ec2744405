// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/tree_model.h"

#include "ui/detail/widget_text.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace ui::detail {
namespace {

// A handle is the node's number in its low half and the tree's generation in its high half.
static_assert(sizeof(HTREEITEM) >= sizeof(std::uint64_t), "a handle holds a node and a generation");
constexpr unsigned kGenerationShift = 32;

} // namespace

HTREEITEM TreeModel::handle(Id id) const
{
    if (!m_nodes.contains(id))
        return nullptr;
    const std::uint64_t value = (static_cast<std::uint64_t>(m_generation) << kGenerationShift) | id;
    return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(value));
}

TreeModel::Id TreeModel::node(HTREEITEM handle) const
{
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    const auto id = static_cast<Id>(value & UINT32_MAX);
    if ((value >> kGenerationShift) != m_generation || !m_nodes.contains(id))
        return TreeNodes::kNone;
    return id;
}

TreeModel::Id TreeModel::node(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return TreeNodes::kNone;
    return static_cast<Id>(index.internalId());
}

QModelIndex TreeModel::indexOf(Id id) const
{
    if (!m_nodes.contains(id) || !m_nodes.inView(id))
        return {};
    return createIndex(static_cast<int>(m_nodes.row(id)), 0, static_cast<quintptr>(id));
}

template <typename Insert> TreeModel::Id TreeModel::insertRow(Id parent, std::size_t position, const Insert& insert)
{
    if (parent != TreeNodes::kRoot && !m_nodes.contains(parent))
        return TreeNodes::kNone;
    // Views hear only of rows they can have: none below a node out of view.
    const bool seen = parent == TreeNodes::kRoot || m_nodes.inView(parent);
    if (!seen)
        return insert();
    const int row = static_cast<int>(m_nodes.rowAt(parent, position));
    beginInsertRows(indexOf(parent), row, row);
    const Id id = insert();
    endInsertRows();
    return id;
}

TreeModel::Id TreeModel::insert(Id parent, std::size_t position, std::string_view text)
{
    return insertRow(parent, position, [&] { return m_nodes.insert(parent, position, text); });
}

TreeModel::Id TreeModel::insertByCallback(Id parent, std::size_t position)
{
    return insertRow(parent, position, [&] { return m_nodes.insertByCallback(parent, position); });
}

std::string TreeModel::text(Id id) const
{
    if (!m_nodes.contains(id))
        return {};
    if (!m_nodes.textByCallback(id))
        return std::string(m_nodes.text(id));
    return m_textCallback ? m_textCallback(handle(id)) : std::string();
}

void TreeModel::callbackTextsChanged()
{
    // Views repaint all they show for a change over more than one row, and the rows below the
    // top level are asked again as they are laid out; no node is walked here.
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {Qt::DisplayRole, Qt::EditRole});
}

void TreeModel::setText(Id id, std::string_view text)
{
    m_nodes.setText(id, text);
    if (const QModelIndex at = indexOf(id); at.isValid())
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void TreeModel::setTexts(const std::vector<std::pair<Id, std::string_view>>& texts)
{
    // Of each parent, the first and last of its rows in view that changed.
    std::unordered_map<Id, std::pair<std::size_t, std::size_t>> changed;
    for (const auto& [id, text] : texts) {
        m_nodes.setText(id, text);
        if (!m_nodes.inView(id))
            continue;
        const std::size_t row = m_nodes.row(id);
        const auto [at, added] = changed.try_emplace(m_nodes.parent(id), row, row);
        if (!added) {
            at->second.first = std::min(at->second.first, row);
            at->second.second = std::max(at->second.second, row);
        }
    }
    for (const auto& [parent, rows] : changed) {
        const QModelIndex above = indexOf(parent);
        emit dataChanged(index(static_cast<int>(rows.first), 0, above), index(static_cast<int>(rows.second), 0, above),
                         {Qt::DisplayRole, Qt::EditRole});
    }
}

void TreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    ++m_generation;
    endResetModel();
}

std::string TreeModel::explain(Id id) const
{
    if (!m_explainer || !m_nodes.contains(id))
        return {};
    return m_explainer(handle(id));
}

void TreeModel::changeVisibility(const std::function<bool(TreeNodes& nodes)>& change)
{
    if (!change(m_nodes))
        return;
    emit layoutAboutToBeChanged();
    m_nodes.settle();
    // The rows views hold on to (the expanded, the current, the selected) move with their
    // nodes; one now out of view is gone for them.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& at : before)
        after.push_back(indexOf(static_cast<Id>(at.internalId())));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    const Id above = parent.isValid() ? node(parent) : TreeNodes::kRoot;
    if (above == TreeNodes::kNone)
        return {};
    const Id id = m_nodes.rowNode(above, static_cast<std::size_t>(row));
    return id == TreeNodes::kNone ? QModelIndex() : createIndex(row, 0, static_cast<quintptr>(id));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    const Id id = node(child);
    if (id == TreeNodes::kNone)
        return {};
    const Id above = m_nodes.parent(id);
    if (above == TreeNodes::kRoot)
        return {};
    return createIndex(static_cast<int>(m_nodes.row(above)), 0, static_cast<quintptr>(above));
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Id above = parent.isValid() ? node(parent) : TreeNodes::kRoot;
    return above == TreeNodes::kNone ? 0 : static_cast<int>(m_nodes.rowCount(above));
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const Id id = node(index);
    if (id == TreeNodes::kNone)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return toQtText(text(id));
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // Worked out when asked for, so that no node keeps a text it may never show.
        const std::string explanation = explain(id);
        return explanation.empty() ? QVariant() : QVariant(toQtText(explanation));
    }
    case kItemDataRole:
        return QVariant::fromValue<qulonglong>(m_nodes.data(id));
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace ui::detail
