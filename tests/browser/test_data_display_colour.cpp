// SPDX-License-Identifier: GPL-2.0-or-later
// The offset column's colour: pure blue where it can be read, else the nearest blue that can.

#include "browser/data_display_colour.h"

#include <gtest/gtest.h>

namespace {

using browser::ContrastRatio;
using browser::OffsetColour;
using browser::PackedColour;

constexpr PackedColour rgb(int red, int green, int blue)
{
    return static_cast<PackedColour>(red | (green << 8) | (blue << 16));
}

constexpr PackedColour kBlue = rgb(0, 0, 255);

TEST(OffsetColour, ContrastRatiosOfKnownPairs)
{
    EXPECT_NEAR(ContrastRatio(rgb(255, 255, 255), rgb(0, 0, 0)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(kBlue, rgb(255, 255, 255)), 8.59, 0.01);
    EXPECT_NEAR(ContrastRatio(rgb(255, 255, 255), kBlue), 8.59, 0.01); // order does not matter
    EXPECT_DOUBLE_EQ(ContrastRatio(rgb(12, 34, 56), rgb(12, 34, 56)), 1.0);
}

TEST(OffsetColour, PureBlueOnLightWindowsAReadableBlueOnAnyOther)
{
    struct Case {
        const char* what;
        PackedColour window;
        bool pureBlue;
    };
    const Case cases[] = {
        {"white", rgb(255, 255, 255), true},
        {"light grey", rgb(192, 192, 192), true},
        {"cream", rgb(255, 250, 230), true},
        {"dark grey", rgb(53, 53, 53), false},
        {"near black", rgb(30, 30, 30), false},
        {"black", rgb(0, 0, 0), false},
        {"navy", rgb(0, 0, 128), false},
        {"mid grey", rgb(128, 128, 128), false},
        {"dark blue-grey", rgb(35, 38, 41), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedColour offset = OffsetColour(c.window);
        EXPECT_GE(ContrastRatio(offset, c.window), browser::kTextContrast);
        if (c.pureBlue) {
            EXPECT_EQ(offset, kBlue);
            continue;
        }
        // Still a blue: full blue with equal red and green (lighter) or less blue alone (darker).
        const int red = offset & 0xFF;
        const int green = (offset >> 8) & 0xFF;
        const int blue = (offset >> 16) & 0xFF;
        EXPECT_EQ(red, green);
        EXPECT_TRUE(blue == 255 || red == 0) << red << "," << green << "," << blue;
        EXPECT_GT(blue, red);
        // Just enough: one step nearer pure blue no longer reaches the contrast.
        const PackedColour nearer = blue == 255 ? rgb(red - 1, green - 1, 255) : rgb(0, 0, blue + 1);
        EXPECT_LT(ContrastRatio(nearer, c.window), browser::kTextContrast);
    }
}

} // namespace
