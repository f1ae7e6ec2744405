// SPDX-License-Identifier: GPL-2.0-or-later
// The tab row of a sheet's tab strip: edges kept as tabs come and go, the tabs a view shows, and
// where a scroll arrow or a chosen tab moves the view.

#include "ui/detail/sheet_tabs_layout.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using ui::detail::TabRow;

// Tabs of widths 30, 40, 50, 60: edges 0, 30, 70, 120, 180.
TabRow fourTabs()
{
    TabRow row;
    for (const int width : {30, 40, 50, 60})
        row.append(width);
    return row;
}

TEST(TabRow, KeepsEdgesAsTabsAreAddedRemovedAndResized)
{
    TabRow row = fourTabs();
    EXPECT_EQ(row.count(), 4);
    EXPECT_EQ(row.left(2), 70);
    EXPECT_EQ(row.totalWidth(), 180);

    row.setWidth(1, 10); // 30, 10, 50, 60
    EXPECT_EQ(row.left(2), 40);
    EXPECT_EQ(row.right(3), 150);
    row.insert(0, 5); // 5, 30, 10, 50, 60
    EXPECT_EQ(row.left(1), 5);
    EXPECT_EQ(row.left(4), 95);
    row.insert(9, 7); // past the end: appended
    EXPECT_EQ(row.width(5), 7);
    row.remove(2); // 5, 30, 50, 60, 7
    EXPECT_EQ(row.count(), 5);
    EXPECT_EQ(row.left(2), 35);
    EXPECT_EQ(row.totalWidth(), 152);
    row.remove(7); // out of range: nothing
    EXPECT_EQ(row.count(), 5);
    row.clear();
    EXPECT_EQ(row.count(), 0);
    EXPECT_EQ(row.totalWidth(), 0);
}

TEST(TabRow, FindsTheTabUnderAPositionAndTheTabsAViewShows)
{
    const TabRow row = fourTabs();
    struct Case {
        int x;
        int index;
    };
    for (const Case& c :
         {Case{-1, -1}, Case{0, 0}, Case{29, 0}, Case{30, 1}, Case{119, 2}, Case{120, 3}, Case{179, 3}, Case{180, -1}})
        EXPECT_EQ(row.indexAt(c.x), c.index) << c.x;

    struct View {
        int offset;
        int width;
        std::pair<int, int> shown;
    };
    for (const View& v : {View{0, 30, {0, 1}}, View{0, 31, {0, 2}}, View{29, 2, {0, 2}}, View{30, 40, {1, 2}},
                          View{100, 500, {2, 4}}, View{180, 10, {0, 0}}, View{0, 0, {0, 0}}})
        EXPECT_EQ(row.visibleRange(v.offset, v.width), v.shown) << v.offset << "+" << v.width;
    EXPECT_EQ(TabRow().visibleRange(0, 100), (std::pair{0, 0}));
}

TEST(TabRow, ScrollArrowsShowTheNextCutOffTabWhole)
{
    const TabRow row = fourTabs();
    // A view of 100: from 0 it shows tabs 0 and 1 whole and 2 in part.
    struct Step {
        int offset;
        int right;
        int left;
    };
    for (const Step& s : {Step{0, 20, 0}, Step{20, 80, 0}, Step{80, 80, 70}, Step{70, 80, 30}, Step{35, 80, 30}}) {
        EXPECT_EQ(row.stepRight(s.offset, 100), s.right) << s.offset;
        EXPECT_EQ(row.stepLeft(s.offset, 100), s.left) << s.offset;
    }
    // A view narrower than a tab shows the tab's start first, then its end.
    EXPECT_EQ(row.stepRight(0, 45), 25);
    EXPECT_EQ(row.stepRight(25, 45), 70);
    EXPECT_EQ(row.stepRight(70, 45), 75);
    EXPECT_EQ(row.stepRight(135, 45), 135);
    // A row that fits its view never scrolls.
    EXPECT_EQ(row.stepRight(0, 500), 0);
    EXPECT_EQ(row.stepLeft(0, 500), 0);
}

TEST(TabRow, AChosenTabIsBroughtIntoViewMovingAsLittleAsPossible)
{
    const TabRow row = fourTabs();
    struct Case {
        int index;
        int offset;
        int width;
        int shown;
    };
    for (const Case& c : {Case{3, 0, 100, 80}, Case{0, 80, 100, 0}, Case{1, 20, 100, 20}, Case{2, 0, 100, 20},
                          Case{3, 0, 40, 120}, Case{9, 500, 100, 80}, Case{0, 0, 500, 0}})
        EXPECT_EQ(row.offsetToShow(c.index, c.offset, c.width), c.shown) << c.index << " at " << c.offset;
    EXPECT_EQ(row.maxOffset(100), 80);
    EXPECT_EQ(row.maxOffset(500), 0);
}

} // namespace
