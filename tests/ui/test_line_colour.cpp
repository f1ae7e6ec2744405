// SPDX-License-Identifier: GPL-2.0-or-later
// The colour of a tree's lines against the palettes it meets: the light one it was made for and
// dark desktop themes, whose dark shade lies next to their background.

#include "ui/detail/line_colour.h"

#include <gtest/gtest.h>

namespace {

using ui::detail::ContrastRatio;
using ui::detail::Rgb;
using ui::detail::TreeLineColour;

struct PaletteCase {
    const char* name;
    Rgb background;
    Rgb dark;
    Rgb text;
    Rgb expected;
};

TEST(TreeLineColour, StandsOutFromTheBackgroundOfEveryPalette)
{
    const PaletteCase cases[] = {
        // A classic light palette: its dark shade (128, 128, 128) on white reaches 3.95:1.
        {"classic", 0xFFFFFF, 0x808080, 0x000000, 0x808080},
        // Qt's light default: (160, 160, 160) on white is 2.6:1, so the grey between white and
        // black.
        {"Qt light", 0xFFFFFF, 0xA0A0A0, 0x000000, 0x808080},
        // A dark desktop theme, as Qt's GTK theme gives it: dark (33, 33, 33) on (36, 36, 36).
        {"GTK dark", 0x242424, 0x212121, 0xEEEEEE, 0x898989},
        // Qt's dark Fusion palette.
        {"Fusion dark", 0x2A2A2A, 0x232323, 0xFFFFFF, 0x959595},
        // Text too close to its background for a grey between them: the text colour itself.
        {"washed out", 0x808080, 0x7A7A7A, 0x202020, 0x202020},
    };
    for (const PaletteCase& c : cases) {
        const Rgb colour = TreeLineColour(c.background, c.dark, c.text);
        EXPECT_EQ(colour, c.expected) << c.name << ": " << std::hex << colour;
        if (c.expected != c.text) {
            EXPECT_GE(ContrastRatio(colour, c.background), 3.0) << c.name;
        }
    }
}

TEST(TreeLineColour, ContrastRatioRunsFromOneToTwentyOne)
{
    EXPECT_DOUBLE_EQ(ContrastRatio(0x123456, 0x123456), 1.0);
    EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(ContrastRatio(0x808080, 0xFFFFFF), ContrastRatio(0xFFFFFF, 0x808080));
    EXPECT_NEAR(ContrastRatio(0x808080, 0xFFFFFF), 3.95, 0.01);
}

} // namespace
