// SPDX-License-Identifier: GPL-2.0-or-later
// The words of the PCI Express fields at the ends of their ranges, where lspci's readings of
// the saved buses do not reach: the largest power limits, the newest link speeds, reserved codes.

#include "decode/express_words.h"

#include <gtest/gtest.h>

namespace {

using namespace decode::express;

TEST(ExpressWords, PowerLimitsScaleAndTopOutAt300W)
{
    EXPECT_EQ(PowerLimitText(25, 0), "25W");
    EXPECT_EQ(PowerLimitText(128, 1), "12.8W");
    EXPECT_EQ(PowerLimitText(145, 3), "0.145W");
    // At scale 1x, 0xF0 to 0xF2 stand for 250, 275 and 300 W; the rest above is reserved (> 300 W).
    EXPECT_EQ(PowerLimitText(0xEF, 0), "239W");
    EXPECT_EQ(PowerLimitText(0xF0, 0), "250W");
    EXPECT_EQ(PowerLimitText(0xF2, 0), "300W");
    EXPECT_EQ(PowerLimitText(0xF0, 1), "24W");
}

TEST(ExpressWords, LinkSpeedsUpTo64GTs)
{
    const std::pair<unsigned, const char*> speeds[] = {{0, "unknown"}, {1, "2.5GT/s"}, {2, "5GT/s"},  {3, "8GT/s"},
                                                       {4, "16GT/s"},  {5, "32GT/s"},  {6, "64GT/s"}, {7, "unknown"}};
    for (const auto& [code, text] : speeds)
        EXPECT_EQ(LinkSpeedText(code), text) << code;
    // A target speed of 0 is what a 2.5GT/s-only port may leave there.
    EXPECT_EQ(TargetSpeedText(0), "2.5GT/s");
    EXPECT_EQ(TargetSpeedText(9), "Unknown");
}

TEST(ExpressWords, SupportedSpeedsNameTheHighest)
{
    EXPECT_EQ(SupportedSpeedsText(0x01), "2.5GT/s");
    EXPECT_EQ(SupportedSpeedsText(0x07), "2.5-8GT/s");
    EXPECT_EQ(SupportedSpeedsText(0x1F), "2.5-32GT/s");
    EXPECT_EQ(SupportedSpeedsText(0x7F), "2.5-64GT/s");
    EXPECT_EQ(SupportedSpeedsText(0x00), "Unknown");
}

TEST(ExpressWords, LinksCompareWithTheirCapability)
{
    EXPECT_EQ(LinkCompareText(1, 3), " (downgraded)");
    EXPECT_EQ(LinkCompareText(16, 4), " (overdriven)");
    EXPECT_EQ(LinkCompareText(4, 4), "");
}

TEST(ExpressWords, ReservedCodesAreNotGuessed)
{
    EXPECT_EQ(PortTypeText(2), "Unknown type 2");
    EXPECT_EQ(TimeoutRangeText(4), "Unknown");
    EXPECT_EQ(TimeoutValueText(15), "Unknown");
    EXPECT_EQ(CompliancePresetText(12), "Reserved");
    EXPECT_EQ(ComponentText(3), "Reserved");
    EXPECT_EQ(PayloadText(5), "4096 bytes");
}

} // namespace
