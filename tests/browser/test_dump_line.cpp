// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/dump_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// Bytes at region offsets 0 to 3 read as the list's little-endian item value.
std::uint32_t valueOf(std::array<std::uint8_t, 4> bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

struct LineCase {
    std::uint32_t value;
    int format;
    std::string expected;
};

class DumpDataTextTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(DumpDataTextTest, ShowsMostSignificantPartFirst)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(browser::DumpDataText(c.value, c.format), c.expected) << "format " << c.format;
}

const std::uint32_t kABCD = valueOf({0x41, 0x42, 0x43, 0x44});

INSTANTIATE_TEST_SUITE_P(Bytes41424344, DumpDataTextTest,
                         ::testing::Values(LineCase{kABCD, 0, "44  43  42  41"}, LineCase{kABCD, 1, "4443  4241"},
                                           LineCase{kABCD, 2, "44434241"}, LineCase{kABCD, 3, "68  67  66  65"},
                                           LineCase{kABCD, 4, "17475 16961"}, LineCase{kABCD, 5, "1145258561"},
                                           LineCase{kABCD, 6, "44  43  42  41  |DCBA|"},
                                           LineCase{kABCD, 7, "4443  4241 |CA|"}));

INSTANTIATE_TEST_SUITE_P(ZeroBytes, DumpDataTextTest,
                         ::testing::Values(LineCase{0, 0, "00  00  00  00"}, LineCase{0, 1, "0000  0000"},
                                           LineCase{0, 2, "00000000"}, LineCase{0, 3, "0  0  0  0"},
                                           LineCase{0, 4, "0 0"}, LineCase{0, 5, "0"},
                                           LineCase{0, 6, "00  00  00  00  |....|"},
                                           LineCase{0, 7, "0000  0000 |..|"}));

INSTANTIATE_TEST_SUITE_P(Others, DumpDataTextTest,
                         ::testing::Values(LineCase{valueOf({0x01, 0xff, 0x00, 0x00}), 6, "00  00  ff  01  |....|"},
                                           // Each 16-bit unit is narrowed to its low byte: 0x0141 is "A".
                                           LineCase{0x00000141, 7, "0000  0141 |.A|"},
                                           LineCase{0x7f200141, 7, "7f20  0141 | A|"},
                                           LineCase{0xFFFFFFFF, 4, "65535 65535"},
                                           LineCase{0xFFFFFFFF, 5, "4294967295"},
                                           LineCase{valueOf({0x7f, 0x80, 0x20, 0x1f}), 6, "1f  20  80  7f  |. .\x7f|"},
                                           // Codes outside 0 to 7 show nothing.
                                           LineCase{kABCD, -1, ""}, LineCase{kABCD, 8, ""}, LineCase{kABCD, 1000, ""}));

TEST(DumpCharacterTest, ShowsPrintableBytesAndDotsOtherwise)
{
    const struct {
        std::uint8_t byte;
        char expected;
    } cases[] = {{0x00, '.'},    {0x1F, '.'}, {0x20, ' '}, {0x41, 'A'}, {0x7E, '~'},
                 {0x7F, '\x7f'}, {0x80, '.'}, {0xC4, '.'}, {0xFF, '.'}};
    for (const auto& c : cases)
        EXPECT_EQ(browser::DumpCharacter(c.byte), c.expected) << int{c.byte};
}

TEST(DumpOffsetTextTest, ShowsFourBytesPerItemInThreeColumns)
{
    const struct {
        int item;
        std::string expected;
    } cases[] = {{0, "  0:  "}, {1, "  4:  "}, {25, "100:  "}, {47, "188:  "}, {250, "1000:  "}};
    for (const auto& c : cases)
        EXPECT_EQ(browser::DumpOffsetText(c.item), c.expected) << c.item;
}

TEST(ReadDumpLineCountTest, CountsTheLinesWhoseFourBytesTheDriverReported)
{
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0}, {67, 0}, {68, 0}, {71, 0}, {72, 1}, {75, 1}, {132, 16}, {259, 47}, {260, 48}, {264, 48}, {100000, 48},
    };
    for (const auto& [bytes, lines] : cases)
        EXPECT_EQ(browser::ReadDumpLineCount(bytes), lines) << bytes;
}

} // namespace
