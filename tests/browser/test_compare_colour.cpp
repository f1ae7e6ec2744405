// SPDX-License-Identifier: GPL-2.0-or-later
// The changed colour reaches 4.5:1 against window colours light and dark, stays red enough to be
// told from the text around it, and is the plain red wherever that red reaches it already.

#include "browser/compare_colour.h"

#include <gtest/gtest.h>

namespace {

constexpr browser::PackedColour Pack(int red, int green, int blue)
{
    return static_cast<browser::PackedColour>(red | (green << 8) | (blue << 16));
}

TEST(ChangedColour, ReachesTheContrastOfTextOnAnyWindowColour)
{
    struct Case {
        const char* name;
        browser::PackedColour window;
    };
    const Case cases[] = {
        {"white", Pack(255, 255, 255)},         {"light grey", Pack(240, 240, 240)},
        {"mid grey", Pack(128, 128, 128)},      {"dark grey", Pack(0x2d, 0x2d, 0x2d)},
        {"near black", Pack(0x1e, 0x1e, 0x1e)}, {"black", Pack(0, 0, 0)},
        {"dark red", Pack(0x40, 0, 0)},         {"dark blue", Pack(0, 0, 0x50)},
        {"pale yellow", Pack(255, 255, 0xe0)},
    };
    for (const Case& c : cases) {
        const browser::PackedColour colour = browser::ChangedColour(c.window);
        EXPECT_GE(browser::ContrastRatio(colour, c.window), browser::kTextContrast) << c.name;
        const int red = static_cast<int>(colour & 0xFF);
        const int green = static_cast<int>((colour >> 8) & 0xFF);
        const int blue = static_cast<int>((colour >> 16) & 0xFF);
        EXPECT_TRUE(red > green && red > blue) << c.name << ": not red";
    }
    EXPECT_EQ(browser::ChangedColour(Pack(255, 255, 255)), Pack(0xc8, 0, 0));
}

} // namespace
