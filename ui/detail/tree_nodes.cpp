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

void TreeNodes::NodeBlocks::push_back(Node node)
{
    if (m_size % kBlockNodes == 0) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockNodes);
    }
    m_blocks.back().push_back(std::move(node));
    ++m_size;
}

void TreeNodes::NodeBlocks::clear()
{
    m_blocks.clear();
    m_size = 0;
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
    std::vector<Id>& siblings = m_nodes[parent].children;
    position = std::min(position, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), id);
    renumber(parent, position);
    Node& above = m_nodes[parent];
    if (above.shown) {
        // Its shown rows are in use; the new node is shown among them.
        above.stale = true;
        m_stale.push_back(parent);
        settle(above);
    } else {
        // Appending, the usual case, leaves every other row as it was.
        for (std::size_t at = position; at < siblings.size(); ++at)
            m_nodes[siblings[at]].row = static_cast<std::uint32_t>(at);
    }
    return id;
}

void TreeNodes::renumber(Id parent, std::size_t from)
{
    const std::vector<Id>& siblings = m_nodes[parent].children;
    for (std::size_t at = from; at < siblings.size(); ++at)
        m_nodes[siblings[at]].position = static_cast<std::uint32_t>(at);
}

void TreeNodes::clear()
{
    m_nodes.clear();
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
    const std::vector<Id>& children = m_nodes[parent].children;
    return position < children.size() ? children[position] : kNone;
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
        settle(m_nodes[parent]);
    m_stale.clear();
}

void TreeNodes::settle(Node& parent)
{
    if (!parent.stale)
        return;
    parent.stale = false;
    const bool anyHidden =
        std::any_of(parent.children.begin(), parent.children.end(), [this](Id id) { return m_nodes[id].hidden; });
    if (!anyHidden) {
        parent.shown.reset();
        for (std::size_t at = 0; at < parent.children.size(); ++at)
            m_nodes[parent.children[at]].row = static_cast<std::uint32_t>(at);
        return;
    }
    if (!parent.shown)
        parent.shown = std::make_unique<std::vector<Id>>();
    std::vector<Id>& shown = *parent.shown;
    shown.clear();
    for (const Id id : parent.children) {
        if (m_nodes[id].hidden)
            continue;
        m_nodes[id].row = static_cast<std::uint32_t>(shown.size());
        shown.push_back(id);
    }
}

std::size_t TreeNodes::rowCount(Id parent) const
{
    const Node& node = m_nodes[parent];
    return node.shown ? node.shown->size() : node.children.size();
}

TreeNodes::Id TreeNodes::rowNode(Id parent, std::size_t row) const
{
    const Node& node = m_nodes[parent];
    const std::vector<Id>& rows = node.shown ? *node.shown : node.children;
    return row < rows.size() ? rows[row] : kNone;
}

std::size_t TreeNodes::rowAt(Id parent, std::size_t position) const
{
    const Node& node = m_nodes[parent];
    position = std::min(position, node.children.size());
    if (!node.shown)
        return position;
    return static_cast<std::size_t>(std::count_if(node.children.begin(),
                                                  node.children.begin() + static_cast<std::ptrdiff_t>(position),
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
