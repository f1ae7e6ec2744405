// SPDX-License-Identifier: GPL-2.0-or-later
// Strings through the framework: present, empty and missing are three different answers.

#include "ui/resources.h"

#include "res/string_table.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadString, GivesTheTableTextNothingForAMissingIdAndAnEmptyStringAsSuch)
{
    EXPECT_EQ(ui::LoadString(101), std::optional<std::string>("&About Slotweave..."));
    EXPECT_EQ(ui::LoadString(207), std::optional<std::string>("Unicode Characters"));
    EXPECT_EQ(ui::LoadString(4711), std::nullopt);
    {
        const res::ScopedStringOverride empty(101, std::string());
        EXPECT_EQ(ui::LoadString(101), std::optional<std::string>(""));
    }
    {
        const res::ScopedStringOverride missing(101, std::nullopt);
        EXPECT_EQ(ui::LoadString(101), std::nullopt);
    }
    EXPECT_EQ(ui::LoadString(101), std::optional<std::string>("&About Slotweave..."));
}

} // namespace
