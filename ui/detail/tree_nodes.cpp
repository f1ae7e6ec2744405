// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/tree_nodes.h"

#include <algorithm>

namespace ui::detail {

namespace {

// Large enough that a tree of a large bus needs a few hundred blocks, small enough that the
// last one's unused room does not count.
constexpr std::size_t kTextBlockBytes = 64 * 1024;

} // namespace

TreeNodes::TreeNodes()
{
    m_nodes.push_back(Node{});
}

const std::vector<TreeNodes::Id>& TreeNodes::children(Id parent) const
{
    static const std::vector<Id> kNoChildren;
    const std::uint32_t family = m_nodes[parent].family;
    return family != kNoFamily ? m_families[family].children : kNoChildren;
}

const std::vector<TreeNodes::Id>* TreeNodes::shownChildren(Id parent) const
{
    const std::uint32_t family = m_nodes[parent].family;
    return family != kNoFamily ? m_families[family].shown.get() : nullptr;
}

TreeNodes::Family& TreeNodes::familyOf(Id parent)
{
    Node& node = m_nodes[parent];
    if (node.family == kNoFamily) {
        node.family = static_cast<std::uint32_t>(m_families.size());
        m_families.push_back(Family{});
    }
    return m_families[node.family];
}

TreeNodes::Id TreeNodes::insert(Id parent, std::size_t position, std::string_view text)
{
    if (parent != kRoot && !contains(parent))
        return kNone;
    return insert(parent, position, keep(text));
}

TreeNodes::Id TreeNodes::insertByCallback(Id parent, std::size_t position)
{
    if (parent != kRoot && !contains(parent))
        return kNone;
    return insert(parent, position, TextRef{kCallbackBlock, 0, 0});
}

TreeNodes::Id TreeNodes::insert(Id parent, std::size_t position, TextRef text)
{
    const auto id = static_cast<Id>(m_nodes.size());
    Node node;
    node.text = text;
    node.parent = parent;
    m_nodes.push_back(std::move(node));
    Family& family = familyOf(parent);
    std::vector<Id>& siblings = family.children;
    position = std::min(position, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), id);
    renumber(parent, position);
    if (family.shown) {
        // Its shown rows are in use; the new node is shown among them.
        m_nodes[parent].stale = true;
        m_stale.push_back(parent);
        settle(parent);
    } else {
        // Appending, the usual case, leaves every other row as it was.
        for (std::size_t at = position; at < siblings.size(); ++at)
            m_nodes[siblings[at]].row = static_cast<std::uint32_t>(at);
    }
    return id;
}

void TreeNodes::renumber(Id parent, std::size_t from)
{
    const std::vector<Id>& siblings = children(parent);
    for (std::size_t at = from; at < siblings.size(); ++at)
        m_nodes[siblings[at]].position = static_cast<std::uint32_t>(at);
}

void TreeNodes::clear()
{
    m_nodes.clear();
    m_families.clear();
    m_nodes.push_back(Node{});
    m_stale.clear();
    m_textBlocks.clear();
}

TreeNodes::TextRef TreeNodes::keep(std::string_view text)
{
    if (text.empty())
        return {};
    if (m_textBlocks.empty() || m_textBlocks.back().size() + text.size() > m_textBlocks.back().capacity()) {
        // A text longer than a block has a block of its own.
        m_textBlocks.emplace_back();
        m_textBlocks.back().reserve(std::max(kTextBlockBytes, text.size()));
    }
    std::string& block = m_textBlocks.back();
    const TextRef ref{static_cast<std::uint32_t>(m_textBlocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                      static_cast<std::uint32_t>(text.size())};
    block.append(text);
    return ref;
}

std::string_view TreeNodes::text(Id id) const
{
    const TextRef& ref = m_nodes[id].text;
    if (ref.length == 0 || ref.block == kCallbackBlock)
        return {};
    return std::string_view(m_textBlocks[ref.block]).substr(ref.offset, ref.length);
}

void TreeNodes::setText(Id id, std::string_view text)
{
    m_nodes[id].text = keep(text);
}

TreeNodes::Id TreeNodes::child(Id parent, std::size_t position) const
{
    const std::vector<Id>& all = children(parent);
    return position < all.size() ? all[position] : kNone;
}

bool TreeNodes::setHidden(Id id, bool hidden)
{
    Node& node = m_nodes[id];
    if (node.hidden == hidden)
        return false;
    node.hidden = hidden;
    Node& parent = m_nodes[node.parent];
    if (!parent.stale) {
        parent.stale = true;
        m_stale.push_back(node.parent);
    }
    return true;
}

void TreeNodes::settle()
{
    for (const Id parent : m_stale)
        settle(parent);
    m_stale.clear();
}

void TreeNodes::settle(Id id)
{
    Node& parent = m_nodes[id];
    if (!parent.stale)
        return;
    parent.stale = false;
    if (parent.family == kNoFamily)
        return;
    Family& family = m_families[parent.family];
    const std::vector<Id>& all = family.children;
    const bool anyHidden = std::any_of(all.begin(), all.end(), [this](Id child) { return m_nodes[child].hidden; });
    if (!anyHidden) {
        family.shown.reset();
        for (std::size_t at = 0; at < all.size(); ++at)
            m_nodes[all[at]].row = static_cast<std::uint32_t>(at);
        return;
    }
    if (!family.shown)
        family.shown = std::make_unique<std::vector<Id>>();
    std::vector<Id>& shown = *family.shown;
    shown.clear();
    for (const Id child : all) {
        if (m_nodes[child].hidden)
            continue;
        m_nodes[child].row = static_cast<std::uint32_t>(shown.size());
        shown.push_back(child);
    }
}

std::size_t TreeNodes::rowCount(Id parent) const
{
    const std::vector<Id>* shown = shownChildren(parent);
    return shown != nullptr ? shown->size() : children(parent).size();
}

TreeNodes::Id TreeNodes::rowNode(Id parent, std::size_t row) const
{
    const std::vector<Id>* shown = shownChildren(parent);
    const std::vector<Id>& rows = shown != nullptr ? *shown : children(parent);
    return row < rows.size() ? rows[row] : kNone;
}

std::size_t TreeNodes::rowAt(Id parent, std::size_t position) const
{
    const std::vector<Id>& all = children(parent);
    position = std::min(position, all.size());
    if (shownChildren(parent) == nullptr)
        return position;
    return static_cast<std::size_t>(std::count_if(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(position),
                                                  [this](Id id) { return !m_nodes[id].hidden; }));
}

bool TreeNodes::inView(Id id) const
{
    for (Id at = id; at != kRoot; at = m_nodes[at].parent) {
        if (m_nodes[at].hidden)
            return false;
    }
    return true;
}

} // namespace ui::detail
