// SPDX-License-Identifier: GPL-2.0-or-later
// The tree's node store: positions among all siblings against rows among the shown ones, as
// nodes are hidden, shown and inserted between them.

#include "ui/detail/tree_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::detail::TreeNodes;

// The texts of the shown rows under `parent`, each checked against the row it claims.
std::vector<std::string> shownRows(const TreeNodes& nodes, TreeNodes::Id parent)
{
    std::vector<std::string> texts;
    for (std::size_t row = 0; row < nodes.rowCount(parent); ++row) {
        const TreeNodes::Id id = nodes.rowNode(parent, row);
        EXPECT_EQ(nodes.row(id), row) << nodes.text(id);
        texts.emplace_back(nodes.text(id));
    }
    return texts;
}

TEST(TreeNodes, HiddenNodesKeepTheirPositionAndLeaveTheRows)
{
    TreeNodes nodes;
    const TreeNodes::Id vendor = nodes.insert(TreeNodes::kRoot, 0, "vendor");
    std::vector<TreeNodes::Id> devices;
    for (const char* text : {"a", "b", "c", "d"})
        devices.push_back(nodes.insert(vendor, SIZE_MAX, text));
    const TreeNodes::Id line = nodes.insert(devices[1], 0, "line");
    EXPECT_EQ(nodes.count(), 6u);

    EXPECT_TRUE(nodes.setHidden(devices[1], true));
    EXPECT_FALSE(nodes.setHidden(devices[1], true)); // no change
    EXPECT_TRUE(nodes.setHidden(devices[3], true));
    // Marked, the rows follow only when settled.
    EXPECT_EQ(nodes.rowCount(vendor), 4u);
    nodes.settle();
    EXPECT_EQ(shownRows(nodes, vendor), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(nodes.position(devices[2]), 2u);
    EXPECT_EQ(nodes.child(vendor, 1), devices[1]);
    EXPECT_FALSE(nodes.inView(line)); // under a hidden node
    EXPECT_TRUE(nodes.inView(devices[2]));

    // A node put between hidden ones lands among the shown rows where its position says.
    const TreeNodes::Id between = nodes.insert(vendor, 2, "between");
    EXPECT_EQ(nodes.position(between), 2u);
    EXPECT_EQ(nodes.position(devices[3]), 4u);
    EXPECT_EQ(nodes.rowAt(vendor, 3), 2u); // before c: a and between
    EXPECT_EQ(shownRows(nodes, vendor), (std::vector<std::string>{"a", "between", "c"}));

    // All shown again: rows and positions agree once more.
    nodes.setHidden(devices[1], false);
    nodes.setHidden(devices[3], false);
    nodes.settle();
    EXPECT_EQ(shownRows(nodes, vendor), (std::vector<std::string>{"a", "b", "between", "c", "d"}));
    EXPECT_TRUE(nodes.inView(line));
}

TEST(TreeNodes, AnUnknownParentIsRefusedAndClearingLeavesOnlyTheRoot)
{
    TreeNodes nodes;
    EXPECT_EQ(nodes.insert(5, 0, "orphan"), TreeNodes::kNone);
    const TreeNodes::Id first = nodes.insert(TreeNodes::kRoot, 0, "first");
    const TreeNodes::Id front = nodes.insert(TreeNodes::kRoot, 0, "front");
    EXPECT_EQ(shownRows(nodes, TreeNodes::kRoot), (std::vector<std::string>{"front", "first"}));
    EXPECT_EQ(nodes.position(first), 1u);
    EXPECT_EQ(nodes.position(front), 0u);
    nodes.clear();
    EXPECT_EQ(nodes.count(), 0u);
    EXPECT_FALSE(nodes.contains(first));
    EXPECT_EQ(nodes.rowCount(TreeNodes::kRoot), 0u);
    EXPECT_EQ(nodes.insert(first, 0, "stale parent"), TreeNodes::kNone);
}

TEST(TreeNodes, TextsReadBackAsSetWhateverTheirLength)
{
    TreeNodes nodes;
    // Enough texts to fill several of the blocks they are kept in, one longer than a block.
    const std::string longText(200 * 1024, 'x');
    std::vector<TreeNodes::Id> ids;
    for (int i = 0; i < 20000; ++i)
        ids.push_back(nodes.insert(TreeNodes::kRoot, SIZE_MAX, "node " + std::to_string(i)));
    const TreeNodes::Id empty = nodes.insert(TreeNodes::kRoot, SIZE_MAX, "");
    const TreeNodes::Id huge = nodes.insert(TreeNodes::kRoot, SIZE_MAX, longText);
    nodes.setText(ids[7], "renamed");
    nodes.setText(ids[19999], "renamed last");
    EXPECT_EQ(nodes.text(ids[0]), "node 0");
    EXPECT_EQ(nodes.text(ids[7]), "renamed");
    EXPECT_EQ(nodes.text(ids[12345]), "node 12345");
    EXPECT_EQ(nodes.text(ids[19999]), "renamed last");
    EXPECT_EQ(nodes.text(empty), "");
    EXPECT_EQ(nodes.text(huge), longText);
    nodes.clear();
    const TreeNodes::Id again = nodes.insert(TreeNodes::kRoot, 0, "after clearing");
    EXPECT_EQ(nodes.text(again), "after clearing");
}

TEST(TreeNodes, ATreeOfManyNodesKeepsEachOnesParentDataAndText)
{
    // Enough nodes to fill several of the blocks they are kept in.
    constexpr std::uint64_t kParents = 5000;
    TreeNodes nodes;
    std::vector<TreeNodes::Id> parents;
    std::vector<TreeNodes::Id> lines;
    for (std::uint64_t i = 0; i < kParents; ++i) {
        const TreeNodes::Id parent = nodes.insertByCallback(TreeNodes::kRoot, SIZE_MAX);
        nodes.setData(parent, i + 1);
        parents.push_back(parent);
        lines.push_back(nodes.insert(parent, SIZE_MAX, "line " + std::to_string(i)));
        nodes.insertByCallback(parent, SIZE_MAX);
    }
    ASSERT_EQ(nodes.count(), 3 * kParents);
    for (std::uint64_t i = 0; i < kParents; ++i) {
        const TreeNodes::Id parent = parents[i];
        EXPECT_EQ(nodes.data(parent), i + 1);
        EXPECT_EQ(nodes.position(parent), i);
        EXPECT_TRUE(nodes.textByCallback(parent));
        EXPECT_EQ(nodes.text(parent), "");
        ASSERT_EQ(nodes.childCount(parent), 2u);
        EXPECT_EQ(nodes.child(parent, 0), lines[i]);
        EXPECT_EQ(nodes.parent(lines[i]), parent);
        EXPECT_FALSE(nodes.textByCallback(lines[i]));
        EXPECT_EQ(nodes.text(lines[i]), "line " + std::to_string(i));
        EXPECT_TRUE(nodes.textByCallback(nodes.child(parent, 1)));
    }
    // A text set on a node whose owner made its text is kept.
    nodes.setText(parents[4321], "kept");
    EXPECT_FALSE(nodes.textByCallback(parents[4321]));
    EXPECT_EQ(nodes.text(parents[4321]), "kept");
}

} // namespace
