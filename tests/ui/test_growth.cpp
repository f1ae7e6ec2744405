// SPDX-License-Identifier: GPL-2.0-or-later
// How controls share a window's extra room, and how large a window opens on a screen.

#include "ui/growth.h"

#include <gtest/gtest.h>

namespace {

TEST(Growth, EachRuleMovesOrStretchesOnlyTheEdgesItNames)
{
    const ui::Placement opening{10, 20, 100, 50};
    struct Case {
        unsigned growth;
        ui::Extent extra;
        ui::Placement placed;
    };
    const Case cases[] = {
        {ui::kStays, {30, 40}, {10, 20, 100, 50}},
        {ui::kMovesRight, {30, 40}, {40, 20, 100, 50}},
        {ui::kMovesDown, {30, 40}, {10, 60, 100, 50}},
        {ui::kMoves, {30, 40}, {40, 60, 100, 50}},
        {ui::kGrowsRight, {30, 40}, {10, 20, 130, 50}},
        {ui::kGrowsDown, {30, 40}, {10, 20, 100, 90}},
        {ui::kGrows, {30, 40}, {10, 20, 130, 90}},
        {ui::kMovesRight | ui::kGrowsDown, {30, 40}, {40, 20, 100, 90}},
        // Smaller than the layout (a window fitted to a small screen): the edges come back.
        {ui::kMoves, {-5, -8}, {5, 12, 100, 50}},
        {ui::kGrows, {-30, -20}, {10, 20, 70, 30}},
        // Never a negative size, however small the window.
        {ui::kGrows, {-300, -200}, {10, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.growth);
        EXPECT_EQ(ui::FollowGrowth(opening, c.growth, c.extra), c.placed);
    }
}

TEST(Growth, AWindowThatFitsOpensAtItsSizeAndOneThatDoesNotFitsTheScreenAndScrolls)
{
    struct Case {
        ui::Extent wanted;
        ui::Extent frame;
        ui::Extent available;
        ui::ScreenFit fit;
    };
    const Case cases[] = {
        {{400, 500}, {10, 40}, {1024, 768}, {{400, 500}, {400, 500}, false}},
        // Exactly as large as the screen less the decoration: it still fits.
        {{400, 500}, {10, 40}, {410, 540}, {{400, 500}, {400, 500}, false}},
        // The decoration counts: one pixel short.
        {{400, 500}, {10, 40}, {410, 539}, {{400, 499}, {400, 499}, true}},
        {{400, 500}, {10, 40}, {300, 240}, {{290, 200}, {290, 200}, true}},
        {{400, 500}, {0, 0}, {800, 300}, {{400, 300}, {400, 300}, true}},
        // A screen smaller than the decoration still leaves the window something.
        {{400, 500}, {10, 40}, {5, 20}, {{1, 1}, {1, 1}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.available.width) + "x" + std::to_string(c.available.height));
        EXPECT_EQ(ui::FitToScreen(c.wanted, c.frame, c.available), c.fit);
    }
}

} // namespace
