// SPDX-License-Identifier: GPL-2.0-or-later
// Tab widths by title: titles that only differ in their digits are measured once when the font
// gives every digit the same width, and every width is what measuring the title itself gives,
// whatever the font does with its digits.

#include "ui/detail/sheet_tabs_widths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui::detail::TabWidths;

// A font of whole-pixel advances with kerning between pairs of neighbours, and a tab's padding.
struct FakeFont {
    std::map<char16_t, int> advances;
    std::map<std::pair<char16_t, char16_t>, int> kerning;
    int padding = 12;
    int measured = 0;

    int measure(std::u16string_view title)
    {
        ++measured;
        int width = padding;
        for (std::size_t i = 0; i < title.size(); ++i) {
            const auto advance = advances.find(title[i]);
            width += advance != advances.end() ? advance->second : 9;
            if (i > 0) {
                const auto kern = kerning.find({title[i - 1], title[i]});
                width += kern != kerning.end() ? kern->second : 0;
            }
        }
        return width;
    }
};

FakeFont tabularDigits()
{
    FakeFont font;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        font.advances[digit] = 7;
    font.advances[u':'] = 3;
    return font;
}

const std::vector<std::u16string> kTitles = {u"&Index",   u"0:0:0", u"0:1:1", u"0:31:1", u"12:7:0",
                                             u"255:31:7", u"3:4:1", u"9:9:9", u"Bus 1",  u"0:0:0"};

struct Case {
    const char* what;
    FakeFont font;
};

std::vector<Case> fonts()
{
    std::vector<Case> cases = {{"tabular digits", tabularDigits()}};
    FakeFont narrowOne = tabularDigits();
    narrowOne.advances[u'1'] = 4;
    cases.push_back({"a narrower 1", narrowOne});
    FakeFont kernedSeven = tabularDigits();
    kernedSeven.kerning[{u'7', u':'}] = -2;
    cases.push_back({"7 kerned before a colon", kernedSeven});
    FakeFont kernedPair = tabularDigits();
    kernedPair.kerning[{u'1', u'1'}] = -1;
    cases.push_back({"two 1s kerned", kernedPair});
    return cases;
}

TEST(TabWidths, EveryWidthIsTheTitlesOwnWhateverTheFont)
{
    for (Case& font : fonts()) {
        FakeFont direct = font.font;
        TabWidths widths([&](std::u16string_view title) { return font.font.measure(title); });
        for (const std::u16string& title : kTitles)
            EXPECT_EQ(widths.width(title), direct.measure(title))
                << font.what << ": " << std::string(title.begin(), title.end());
    }
}

TEST(TabWidths, TitlesThatDifferOnlyInDigitsAreMeasuredOnceWhenTheDigitsAreAlike)
{
    FakeFont font = tabularDigits();
    TabWidths widths([&](std::u16string_view title) { return font.measure(title); });
    EXPECT_EQ(widths.width(u"0:0:0"), font.padding + 3 * 7 + 2 * 3);
    const int probes = font.measured;
    // Buses of one to three digits, devices of one or two, functions of one.
    std::vector<std::u16string> titles;
    for (int bus = 0; bus < 256; ++bus)
        for (int device = 0; device < 32; device += 3)
            for (int function = 0; function < 8; function += 5) {
                const std::string text =
                    std::to_string(bus) + ":" + std::to_string(device) + ":" + std::to_string(function);
                titles.emplace_back(text.begin(), text.end());
            }
    FakeFont direct = tabularDigits();
    for (const std::u16string& title : titles)
        ASSERT_EQ(widths.width(title), direct.measure(title));
    EXPECT_EQ(font.measured - probes, 5) << "one for each shape not seen yet: 0:00:0, 00:0:0, 00:00:0, 000:0:0, "
                                            "000:00:0";
    // Titles with other characters are measured each time.
    const int before = font.measured;
    EXPECT_EQ(widths.width(u"&Index"), widths.width(u"&Index"));
    EXPECT_EQ(font.measured - before, 2);
}

TEST(TabWidths, AfterForgettingTheFontChangeIsMeasured)
{
    FakeFont font = tabularDigits();
    TabWidths widths([&](std::u16string_view title) { return font.measure(title); });
    const int before = widths.width(u"10:2:0");
    font.advances[u'1'] = 4;
    EXPECT_EQ(widths.width(u"11:2:0"), before) << "the same font as far as the widths know";
    widths.forget();
    FakeFont direct = font;
    EXPECT_EQ(widths.width(u"11:2:0"), direct.measure(u"11:2:0"));
    EXPECT_EQ(widths.width(u"20:2:0"), direct.measure(u"20:2:0"));
}

} // namespace
