// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The nodes of a tree view, kept compactly: one entry per node, each with its text, its item
// data, its parent and its children by number. A tree of a large bus holds hundreds of
// thousands of nodes, so a node costs a few dozen bytes and no allocation of its own, and a
// node with children a list of them: the texts are kept one after another in large blocks, or not at all for a
// node whose owner makes its text when it is wanted. Hidden nodes keep their place among their
// siblings; the rows a view sees are the shown ones, so a view never has to hide rows one by one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui::detail {

class TreeNodes {
public:
    using Id = std::uint32_t;
    // The invisible node every top-level node hangs under.
    static constexpr Id kRoot = 0;
    static constexpr Id kNone = UINT32_MAX;

    TreeNodes();

    // A new node as child `position` of `parent` (clamped to its children's count); kNone for
    // a parent that is no node.
    Id insert(Id parent, std::size_t position, std::string_view text);
    // A new node that keeps no text: its owner makes its text each time it is wanted.
    Id insertByCallback(Id parent, std::size_t position);
    // Drops every node but the root.
    void clear();

    [[nodiscard]] bool contains(Id id) const { return id != kRoot && id < m_nodes.size(); }
    [[nodiscard]] std::size_t count() const { return m_nodes.size() - 1; }

    [[nodiscard]] Id parent(Id id) const { return m_nodes[id].parent; }
    // Positions count all the children, hidden ones included.
    [[nodiscard]] std::size_t position(Id id) const { return m_nodes[id].position; }
    // kNone past the last child.
    [[nodiscard]] Id child(Id parent, std::size_t position) const;
    [[nodiscard]] std::size_t childCount(Id parent) const { return children(parent).size(); }

    // Empty for a node whose text is made by its owner.
    [[nodiscard]] std::string_view text(Id id) const;
    [[nodiscard]] bool textByCallback(Id id) const { return m_nodes[id].text.block == kCallbackBlock; }
    // A text set again takes new room; the old one's is given back when the tree is cleared. A
    // node whose text was made by its owner keeps the text set from then on.
    void setText(Id id, std::string_view text);
    [[nodiscard]] std::uint64_t data(Id id) const { return m_nodes[id].data; }
    void setData(Id id, std::uint64_t data) { m_nodes[id].data = data; }

    [[nodiscard]] bool hidden(Id id) const { return m_nodes[id].hidden; }
    // Marks a node hidden or shown; the rows of its parent follow at the next `settle`. True
    // when it changed.
    bool setHidden(Id id, bool hidden);
    // Brings the shown rows of every parent whose children changed in line.
    void settle();

    // The shown rows: what a view lists under `parent`, in order.
    [[nodiscard]] std::size_t rowCount(Id parent) const;
    [[nodiscard]] Id rowNode(Id parent, std::size_t row) const;
    // The row a node put at `position` of `parent` would have among the shown rows.
    [[nodiscard]] std::size_t rowAt(Id parent, std::size_t position) const;
    // The row of a shown node among its parent's shown rows.
    [[nodiscard]] std::size_t row(Id id) const { return m_nodes[id].row; }
    // Whether the node and all above it are shown, so that a view has a row for it.
    [[nodiscard]] bool inView(Id id) const;

private:
    // The block of a node that keeps no text.
    static constexpr std::uint32_t kCallbackBlock = UINT32_MAX;
    // Where a text is kept: its block, its start in it and its length.
    struct TextRef {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // The children of a node that has any; most nodes of a tree are leaves, which need none.
    struct Family {
        std::vector<Id> children;
        // The shown children, kept only while some child is hidden.
        std::unique_ptr<std::vector<Id>> shown;
    };
    static constexpr std::uint32_t kNoFamily = UINT32_MAX;
    struct Node {
        std::uint64_t data = 0;
        TextRef text;
        Id parent = kNone;
        std::uint32_t position = 0;
        std::uint32_t family = kNoFamily;
        // The two flags share the row's word.
        std::uint32_t row : 30 = 0;
        std::uint32_t hidden : 1 = 0;
        std::uint32_t stale : 1 = 0; // its children's shown rows are to be worked out again
    };
    static_assert(sizeof(Node) <= 40, "a node stays small");
    // Entries in blocks of a fixed count: a growing tree never moves them, so it never holds
    // them twice over as a doubling vector does while it grows, and the unused end of the last
    // block is never touched.
    template <typename Entry> class Blocks {
    public:
        [[nodiscard]] Entry& operator[](std::uint32_t at) { return m_blocks[at / kBlockEntries][at % kBlockEntries]; }
        [[nodiscard]] const Entry& operator[](std::uint32_t at) const
        {
            return m_blocks[at / kBlockEntries][at % kBlockEntries];
        }
        [[nodiscard]] std::size_t size() const { return m_size; }
        void push_back(Entry entry)
        {
            if (m_size % kBlockEntries == 0) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(kBlockEntries);
            }
            m_blocks.back().push_back(std::move(entry));
            ++m_size;
        }
        void clear()
        {
            m_blocks.clear();
            m_size = 0;
        }

    private:
        static constexpr std::size_t kBlockEntries = 4096;
        std::vector<std::vector<Entry>> m_blocks;
        std::size_t m_size = 0;
    };

    [[nodiscard]] const std::vector<Id>& children(Id parent) const;
    // The shown children while some are hidden, else nullptr: all are shown.
    [[nodiscard]] const std::vector<Id>* shownChildren(Id parent) const;
    [[nodiscard]] Family& familyOf(Id parent);
    Id insert(Id parent, std::size_t position, TextRef text);
    void renumber(Id parent, std::size_t from);
    void settle(Id parent);

    [[nodiscard]] TextRef keep(std::string_view text);

    Blocks<Node> m_nodes;
    Blocks<Family> m_families;
    std::vector<Id> m_stale;
    // Texts, one after another; a block is never moved once made, so a full one is left as it
    // is and a new one begun.
    std::vector<std::string> m_textBlocks;
};

} // namespace ui::detail
