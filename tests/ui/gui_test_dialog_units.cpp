// SPDX-License-Identifier: GPL-2.0-or-later
// Dialog units to pixels, on their own.

#include "ui/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, ConvertAQuarterOfTheBaseAcrossAndAnEighthDownRoundedToNearest)
{
    struct Case {
        int units;
        ui::BaseUnits base;
        int across;
        int down;
    };
    const Case cases[] = {
        {0, {6, 13}, 0, 0},       {4, {6, 13}, 6, 7}, // 6.5 rounds up
        {8, {6, 13}, 12, 13},     {1, {6, 13}, 2, 2}, // 1.5 and 1.625 round up
        {9, {6, 13}, 14, 15},                         // 13.5 and 14.625
        {187, {6, 13}, 281, 304},                     // 280.5 and 303.875
        {10, {7, 16}, 18, 20},                        // 17.5 and 20
        {3, {5, 12}, 4, 5},                           // 3.75 and 4.5
        {-9, {6, 13}, -14, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " du at " << c.base.x << "x" << c.base.y);
        EXPECT_EQ(ui::horizontalPixels(c.units, c.base), c.across);
        EXPECT_EQ(ui::verticalPixels(c.units, c.base), c.down);
    }
    EXPECT_EQ(ui::dialogRectToPixels(QRect(134, 3, 50, 14), {6, 13}), QRect(201, 5, 75, 23));
}

TEST(DialogUnits, BaseUnitsOfAFixedPitchFontAreItsCharacterCell)
{
    // Every letter of a fixed-pitch font is as wide as any other, so the average the window
    // system takes over the 52 letters is that width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const int points : {8, 10, 13}) {
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        ASSERT_EQ(metrics.horizontalAdvance(QLatin1Char('W')), metrics.horizontalAdvance(QLatin1Char('i')));
        const ui::BaseUnits base = ui::baseUnitsOf(metrics);
        EXPECT_EQ(base.x, metrics.horizontalAdvance(QLatin1Char('A')));
        EXPECT_EQ(base.y, metrics.height());
    }
}

TEST(DialogUnits, TemplateFontMsSansSerifIsTheDesktopSansSerifAtItsSize)
{
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont font = ui::templateFont("MS Sans Serif", 8);
    EXPECT_EQ(font.family(), general.family());
    EXPECT_EQ(font.pointSize(), 8);
    EXPECT_EQ(ui::templateFont("DejaVu Serif", 10).family(), QStringLiteral("DejaVu Serif"));
}

} // namespace
