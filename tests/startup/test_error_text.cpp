// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/error_text.h"
#include "startup/pci_startup.h"

#include "platform/win32_errors.h"

#include <gtest/gtest.h>

namespace {

struct OneLineCase {
    const char* name;
    const char* systemText;
    const char* expected;
};

class MakeSingleLineTest : public ::testing::TestWithParam<OneLineCase> {};

TEST_P(MakeSingleLineTest, ReplacesLineFeedsAndDropsCarriageReturns)
{
    EXPECT_EQ(startup::MakeSingleLine(GetParam().systemText), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, MakeSingleLineTest,
                         ::testing::Values(OneLineCase{"TwoLinesWithPairs", "A.\r\nB.\r\n", "A. B. "},
                                           OneLineCase{"LoneLineFeed", "first\nsecond", "first second"},
                                           OneLineCase{"LoneCarriageReturn", "first\rsecond", "firstsecond"},
                                           OneLineCase{"ReversedPair", "a\n\rb", "a b"},
                                           OneLineCase{"NoBreak", "plain", "plain"}, OneLineCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FallbackErrorText, DecimalIsSignedAndHexHasEightDigits)
{
    EXPECT_EQ(startup::FallbackErrorText(123456), "Error 123456 (0x0001e240)");
    EXPECT_EQ(startup::FallbackErrorText(0xE0000001), "Error -536870911 (0xe0000001)");
    EXPECT_EQ(startup::FallbackErrorText(0), "Error 0 (0x00000000)");
}

TEST(ErrorText, CodesWithoutSystemTextUseTheFallback)
{
    EXPECT_EQ(CPCIStartup::ErrorText(123456), "Error 123456 (0x0001e240)");
    EXPECT_EQ(CPCIStartup::ErrorText(0xE0000001), "Error -536870911 (0xe0000001)");
}

TEST(ErrorText, SystemTextsBecomeOneLineEndingInTheBlankOfTheirBreak)
{
    for (win32::DWORD code : {win32::ERROR_FILE_NOT_FOUND, win32::ERROR_SERVICE_EXISTS, win32::ERROR_BAD_EXE_FORMAT}) {
        const std::string line = CPCIStartup::ErrorText(code);
        SCOPED_TRACE(code);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), ' ');
        EXPECT_EQ(line.rfind("Error ", 0), std::string::npos) << "a listed code must have a system text";
    }
}

} // namespace
