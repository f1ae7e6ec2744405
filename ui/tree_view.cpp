// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/tree_view.h"

#include "ui/detail/tree_widget.h"

#include <vector>

namespace ui {
namespace {

using detail::TreeNodes;
using Id = TreeNodes::Id;

detail::TreeWidget* tree(QWidget* widget)
{
    return dynamic_cast<detail::TreeWidget*>(widget);
}

// The node a handle names in `view`, kNone without a view or for a stale handle.
Id nodeOf(const detail::TreeWidget* view, HTREEITEM handle)
{
    return view != nullptr ? view->nodes().node(handle) : TreeNodes::kNone;
}

template <typename Insert>
HTREEITEM insertItem(QWidget* widget, HTREEITEM parent, HTREEITEM insertAfter, const Insert& insert)
{
    auto* view = tree(widget);
    if (view == nullptr)
        return nullptr;
    detail::TreeModel& model = view->nodes();
    Id above = TreeNodes::kRoot;
    if (parent != nullptr && parent != TVI_ROOT) {
        above = model.node(parent);
        if (above == TreeNodes::kNone)
            return nullptr;
    }
    std::size_t position = model.nodes().childCount(above);
    if (insertAfter == TVI_FIRST) {
        position = 0;
    } else if (insertAfter != TVI_LAST && insertAfter != nullptr) {
        const Id after = model.node(insertAfter);
        if (after == TreeNodes::kNone || model.nodes().parent(after) != above)
            return nullptr;
        position = model.nodes().position(after) + 1;
    }
    return model.handle(insert(model, above, position));
}

} // namespace

bool TreeView::canAttach(const QWidget& widget) const
{
    return dynamic_cast<const detail::TreeWidget*>(&widget) != nullptr;
}

HTREEITEM TreeView::InsertItem(std::string_view text, HTREEITEM parent, HTREEITEM insertAfter)
{
    return insertItem(widget(), parent, insertAfter, [&](detail::TreeModel& model, Id above, std::size_t position) {
        return model.insert(above, position, text);
    });
}

HTREEITEM TreeView::InsertItem(TextCallbackTag, HTREEITEM parent, HTREEITEM insertAfter)
{
    return insertItem(widget(), parent, insertAfter, [](detail::TreeModel& model, Id above, std::size_t position) {
        return model.insertByCallback(above, position);
    });
}

void TreeView::SetItemTextCallback(std::function<std::string(HTREEITEM item)> callback)
{
    if (auto* view = tree(widget()))
        view->nodes().setTextCallback(std::move(callback));
}

void TreeView::RedrawItemTexts()
{
    if (auto* view = tree(widget()))
        view->callbackTextsChanged();
}

HTREEITEM TreeView::GetNextItem(HTREEITEM handle, UINT code) const
{
    auto* view = tree(widget());
    if (view == nullptr)
        return nullptr;
    const detail::TreeModel& model = view->nodes();
    const TreeNodes& nodes = model.nodes();
    if (code == TVGN_ROOT || (code == TVGN_CHILD && (handle == nullptr || handle == TVI_ROOT)))
        return model.handle(nodes.child(TreeNodes::kRoot, 0));
    if (code == TVGN_CARET)
        return model.handle(model.node(view->currentIndex()));
    const Id id = model.node(handle);
    if (id == TreeNodes::kNone)
        return nullptr;
    const Id parent = nodes.parent(id);
    switch (code) {
    case TVGN_CHILD:
        return model.handle(nodes.child(id, 0));
    case TVGN_NEXT:
        return model.handle(nodes.child(parent, nodes.position(id) + 1));
    case TVGN_PREVIOUS:
        return nodes.position(id) > 0 ? model.handle(nodes.child(parent, nodes.position(id) - 1)) : nullptr;
    case TVGN_PARENT:
        return model.handle(parent); // none for the invisible root
    default:
        return nullptr;
    }
}

std::string TreeView::GetItemText(HTREEITEM handle) const
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    return id != TreeNodes::kNone ? view->nodes().text(id) : std::string();
}

BOOL TreeView::SetItemText(HTREEITEM handle, std::string_view text)
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    if (id == TreeNodes::kNone)
        return FALSE;
    view->nodes().setText(id, text);
    return TRUE;
}

void TreeView::SetItemTexts(const std::vector<std::pair<HTREEITEM, std::string>>& texts)
{
    auto* view = tree(widget());
    if (view == nullptr)
        return;
    std::vector<std::pair<Id, std::string_view>> nodes;
    nodes.reserve(texts.size());
    for (const auto& [handle, text] : texts) {
        if (const Id id = nodeOf(view, handle); id != TreeNodes::kNone)
            nodes.emplace_back(id, text);
    }
    view->nodes().setTexts(nodes);
}

void TreeView::SetItemExplainer(std::function<std::string(HTREEITEM item)> explainer)
{
    if (auto* view = tree(widget()))
        view->nodes().setExplainer(std::move(explainer));
}

std::string TreeView::GetItemExplanation(HTREEITEM handle) const
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    return id != TreeNodes::kNone ? view->nodes().explain(id) : std::string();
}

DWORD_PTR TreeView::GetItemData(HTREEITEM handle) const
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    return id != TreeNodes::kNone ? static_cast<DWORD_PTR>(view->nodes().nodes().data(id)) : 0;
}

BOOL TreeView::SetItemData(HTREEITEM handle, DWORD_PTR data)
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    if (id == TreeNodes::kNone)
        return FALSE;
    view->nodes().setData(id, data);
    return TRUE;
}

BOOL TreeView::SetItemHidden(HTREEITEM handle, bool hidden)
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    if (id == TreeNodes::kNone)
        return FALSE;
    view->changeVisibility([&](TreeNodes& nodes) { return nodes.setHidden(id, hidden); });
    return TRUE;
}

bool TreeView::IsItemHidden(HTREEITEM handle) const
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    return id != TreeNodes::kNone && view->nodes().nodes().hidden(id);
}

void TreeView::SetVisibility(const std::function<ItemVisibility(HTREEITEM item, DWORD_PTR data)>& visibility)
{
    auto* view = tree(widget());
    if (view == nullptr)
        return;
    const detail::TreeModel& model = view->nodes();
    view->changeVisibility([&](TreeNodes& nodes) {
        bool changed = false;
        std::vector<Id> parents{TreeNodes::kRoot};
        while (!parents.empty()) {
            const Id parent = parents.back();
            parents.pop_back();
            const std::size_t children = nodes.childCount(parent);
            for (std::size_t at = 0; at < children; ++at) {
                const Id child = nodes.child(parent, at);
                const ItemVisibility wanted =
                    visibility(model.handle(child), static_cast<DWORD_PTR>(nodes.data(child)));
                if (wanted == ItemVisibility::Leave)
                    continue;
                changed |= nodes.setHidden(child, wanted == ItemVisibility::Hide);
                if (wanted == ItemVisibility::ShowWithChildren)
                    parents.push_back(child);
            }
        }
        return changed;
    });
}

BOOL TreeView::SelectItem(HTREEITEM handle)
{
    auto* view = tree(widget());
    if (view == nullptr)
        return FALSE;
    if (handle == nullptr) {
        view->setCurrentIndex(QModelIndex());
        return TRUE;
    }
    const QModelIndex at = view->nodes().indexOf(nodeOf(view, handle));
    // A hidden node has no row to select.
    if (!at.isValid())
        return FALSE;
    view->setCurrentIndex(at);
    return TRUE;
}

BOOL TreeView::Expand(HTREEITEM handle, UINT code)
{
    auto* view = tree(widget());
    const Id id = nodeOf(view, handle);
    if (id == TreeNodes::kNone)
        return FALSE;
    if (code == TVE_EXPAND)
        view->setNodeExpanded(id, true);
    else if (code == TVE_COLLAPSE)
        view->setNodeExpanded(id, false);
    else if (code == TVE_TOGGLE)
        view->setNodeExpanded(id, !view->isNodeExpanded(id));
    else
        return FALSE;
    return TRUE;
}

BOOL TreeView::DeleteAllItems()
{
    auto* view = tree(widget());
    if (view == nullptr)
        return FALSE;
    view->clear();
    return TRUE;
}

UINT TreeView::GetCount() const
{
    auto* view = tree(widget());
    return view ? static_cast<UINT>(view->nodes().nodes().count()) : 0;
}

} // namespace ui
