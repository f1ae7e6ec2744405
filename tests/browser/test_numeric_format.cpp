// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/numeric_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct FormatCase {
    std::uint32_t value;
    const char* format;
    std::string expected;
};

class FormatValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, FormatsByPrintfRules)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(browser::FormatValue(c.value, c.format), c.expected) << c.format;
}

INSTANTIATE_TEST_SUITE_P(Values, FormatValueTest,
                         ::testing::Values(FormatCase{0x1234, "%04x", "1234"}, FormatCase{0xAB, "%02x", "ab"},
                                           FormatCase{5, "%02x", "05"},
                                           // A value wider than the format's width is not cut.
                                           FormatCase{0x100, "%02x", "100"}, FormatCase{0x12345, "%04x", "12345"},
                                           FormatCase{0xFFFFFFFF, "%u", "4294967295"},
                                           FormatCase{0xFFFFFFFF, "%08x", "ffffffff"}, FormatCase{10, "%u", "10"},
                                           FormatCase{10, "%02x", "0a"},
                                           // The value is one plain 32-bit argument: %d reads it as signed.
                                           FormatCase{0xFFFFFFFF, "%d", "-1"}, FormatCase{0x1FF, "%hhx", "ff"},
                                           FormatCase{7, "[%#x] 100%%", "[0x7] 100%"}, FormatCase{0x41, "%c", "A"},
                                           // No fixed buffer: a long result comes out whole.
                                           FormatCase{1, "%300u", std::string(299, ' ') + "1"}));

class RejectedFormatTest : public ::testing::TestWithParam<const char*> {};

// Formats that would read an argument that is not there, or one of another size.
TEST_P(RejectedFormatTest, GivesNothing)
{
    EXPECT_FALSE(browser::IsSingleIntegerFormat(GetParam()));
    EXPECT_EQ(browser::FormatValue(1, GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Formats, RejectedFormatTest,
                         ::testing::Values("", "plain", "%%", "%", "%0", "%s", "%n", "%p", "%f", "%d %d", "%ld", "%llx",
                                           "%zu", "%*d", "%.*d", "%1$d", "%hhhd"));

TEST(FormatValueTest, NullFormatGivesNothing)
{
    EXPECT_EQ(browser::FormatValue(1, nullptr), std::nullopt);
}

} // namespace
